// Scaled copies of frames loaded from sheets are kept beside their compiled files, and only reused
// while the sheet, the size and the file itself still match; what is planted among those files is
// neither waited on nor written through. Compiled files and scaled copies made in steps are those
// made at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/core/pack/CPackCrc32.h"
#include "storefront/graphics/CColour.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/FrameCompileSteps.h"
#include "storefront/graphics/ImageFormats/FrameSheetFile.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/Proxy/CScaledProxyFrame.h"

namespace {

namespace fs = std::filesystem;

struct DisplayDepth {
    explicit DisplayDepth(uint32_t bits) : saved(GetDisplayBitDepth()) { SetDisplayBitDepth(bits); }
    ~DisplayDepth() { SetDisplayBitDepth(saved); }
    uint32_t saved;
};

// An opaque picture with detail in both directions, so that any scaling shows in its pixels.
void WriteSheet(const char* path, uint32_t w, uint32_t h, uint8_t tint)
{
    CFrame picture;
    picture.Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = picture.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(i * 7 + tint);
        p[1] = static_cast<uint8_t>((i / w) * 11);
        p[2] = static_cast<uint8_t>(200 - i % w * 9);
        p[3] = 255;
    }
    CFileBuf sheet;
    ASSERT_TRUE(sheet.Open(path, kFileCreate | kFileWrite | kFileVerbatim));
    sheet.WriteU32(0);
    sheet.WriteU32(0);
    ASSERT_TRUE(picture.WriteFrameSheet(sheet, 100, true));
}

// A sheet as the cache writes it, sealed.
void WriteSealedSheet(const char* path, uint32_t w, uint32_t h)
{
    CFrame picture;
    picture.Create(w, h, 32);
    for (uint32_t i = 0; i < w * h; ++i) {
        uint8_t* p = picture.GetPixels() + i * 4;
        p[0] = static_cast<uint8_t>(i * 5);
        p[1] = static_cast<uint8_t>((i / w) * 13);
        p[2] = static_cast<uint8_t>(i % w * 3);
        p[3] = 255;
    }
    CFileBuf memory;
    ASSERT_TRUE(OpenMemoryFile(memory));
    ASSERT_TRUE(MakeFrameSheetFile(picture, 100, true, memory));
    ASSERT_TRUE(CopyMemoryFileToPath(memory, path, kFileVerbatim));
}

std::vector<uint32_t> Pixels(const CFrame* frame)
{
    std::vector<uint32_t> pixels;
    if (frame == nullptr) return pixels;
    for (uint32_t y = 0; y < frame->GetHeight(); ++y)
        for (uint32_t x = 0; x < frame->GetWidth(); ++x)
            pixels.push_back(frame->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    return pixels;
}

// The frame as a visit loads it, and its copy at (w, h) as the scaled proxy draws it.
struct Visit {
    std::unique_ptr<CFrame> frame = std::make_unique<CFrame>();
    std::vector<uint32_t> scaled;
    std::vector<uint32_t> scaledInMemory;
    Visit(LoadFilterChain* chain, uint32_t w, uint32_t h)
    {
        EXPECT_TRUE(frame->LoadByName("Res", "Back", chain, true, 0));
        scaled = Pixels(GetScaledFrame(frame.get(), w, h));
        std::unique_ptr<CFrame> fresh(ScaleFrame(frame.get(), w, h));
        scaledInMemory = Pixels(fresh.get());
    }
};

const char* kSheet = "Cache/Res/Back.Frame";
const char* kCopy = "Cache/Res/Back.frm16.20x15";

const char* kCompiled = "Cache/Res/Back.frm16";

std::string ReadBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutU32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
}

uint32_t GetU32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

std::string FrameFileOf(const CFrame& frame)
{
    const char* image = "Cache/frame-image";
    {
        CFileBuf out;
        EXPECT_TRUE(out.Open(image, kFileCreate | kFileWrite | kFileVerbatim));
        EXPECT_TRUE(frame.WriteFrameFile(out));
    }
    const std::string body = ReadBytes(image);
    fs::remove(image);
    return body;
}

// A saved copy as the cache keeps it: its marker, the length and the CRC-32 of the frame file,
// the frame file.
void WriteCopyFile(const CFrame& frame)
{
    const std::string body = FrameFileOf(frame);
    std::string head("OSC\x02" "12345678", 12);
    PutU32(head, 4, static_cast<uint32_t>(body.size()));
    PutU32(head, 8, Crc32(body.data(), static_cast<uint32_t>(body.size())));
    std::ofstream(kCopy, std::ios::binary | std::ios::trunc) << head << body;
}

// The saved copy carries its marker, its frame file's length and a CRC that matches that file.
bool CopyFileIsWhole()
{
    const std::string bytes = ReadBytes(kCopy);
    if (bytes.size() < 12 || bytes.compare(0, 4, std::string("OSC\x02", 4)) != 0)
        return false;
    return GetU32(bytes, 4) == bytes.size() - 12 && GetU32(bytes, 8) == Crc32(bytes.data() + 12, static_cast<uint32_t>(bytes.size() - 12));
}

// The pixels of the frame the saved copy holds, read as the cache reads it after its header.
std::vector<uint32_t> SavedCopyPixels()
{
    const std::string bytes = ReadBytes(kCopy);
    if (bytes.size() < 12)
        return {};
    const std::string body = bytes.substr(12);
    const char* image = "Cache/frame-image";
    std::ofstream(image, std::ios::binary | std::ios::trunc) << body;
    CFrame frame;
    CFileBuf in;
    if (!in.Open(image, kFileRead | kFileVerbatim) || !frame.ReadFrameFile(in))
        return {};
    in.Close();
    fs::remove(image);
    return Pixels(&frame);
}

// Bytes the process has read from files so far.
uint64_t BytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// Overwrites the saved copy with other pixels of the same size, keeping its time: a later visit
// that shows these pixels has read the file.
void MarkSavedCopy()
{
    const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
    CFrame other;
    other.Create(20, 15, 16);
    CColour mark(0x5A, 0x5A, 0x5A, 255);
    other.FillRect(Rect{0, 0, 20, 15}, mark);
    WriteCopyFile(other);
    ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
}

bool ShowsMark(const std::vector<uint32_t>& pixels)
{
    CFrame other;
    other.Create(1, 1, 16);
    CColour mark(0x5A, 0x5A, 0x5A, 255);
    other.FillRect(Rect{0, 0, 1, 1}, mark);
    const uint32_t want = other.GetPixel(0, 0);
    return !pixels.empty() && pixels[0] == want && pixels[pixels.size() / 2] == want;
}

}  // namespace

TEST(ScaledCopyFile, SavedWithTheSheetTimeAndReadByTheNextVisit)
{
    DisplayDepth depth(16);
    fs::create_directories("Cache/Res");
    WriteSheet(kSheet, 32, 24, 0);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    {
        Visit first(chain, 20, 15);
        ASSERT_FALSE(first.scaled.empty());
        EXPECT_EQ(first.scaled, first.scaledInMemory);
    }
    ASSERT_TRUE(fs::exists(kCopy));
    EXPECT_EQ(GetDiskFileTime(kCopy, kFileTimeWrite) / 10000000, GetDiskFileTime(kSheet, kFileTimeWrite) / 10000000);
    // The copy saved is whole and is the scaling itself, so the next visit can be served from it.
    EXPECT_TRUE(CopyFileIsWhole());
    {
        Visit fresh(chain, 20, 15);
        EXPECT_EQ(SavedCopyPixels(), fresh.scaledInMemory);
    }
    {
        // Untouched, the saved copy gives the very pixels of a scaling.
        Visit again(chain, 20, 15);
        EXPECT_EQ(again.scaled, again.scaledInMemory);
    }
    MarkSavedCopy();
    Visit marked(chain, 20, 15);
    EXPECT_TRUE(ShowsMark(marked.scaled));
}

// What must still scale afresh, however a saved copy stands.
TEST(ScaledCopyFile, StaleOrMismatchedCopiesAreNotReused)
{
    DisplayDepth depth(16);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    struct Case {
        const char* name;
        void (*spoil)();
        uint32_t w, h;
    } cases[] = {
        {"a changed sheet",
         [] {
             const uint64_t time = GetDiskFileTime(kSheet, kFileTimeWrite);
             WriteSheet(kSheet, 32, 24, 90);
             ASSERT_TRUE(SetDiskFileTime(kSheet, kFileTimeWrite, time + 50000000ull));
         },
         20, 15},
        {"another size", [] {}, 24, 18},
        {"a copy of another size under the name",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             CFrame other;
             other.Create(21, 15, 16);
             WriteCopyFile(other);
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
        {"pixel bytes overwritten, the layout whole",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             std::string bytes = ReadBytes(kCopy);
             // Past the marker, the length, the CRC and the frame header: the first rows' pixels.
             ASSERT_GT(bytes.size(), 12u + 36u + 80u);
             for (size_t i = 12 + 36; i < 12 + 36 + 80; ++i)
                 bytes[i] = static_cast<char>(0xFF);
             std::ofstream(kCopy, std::ios::binary | std::ios::trunc) << bytes;
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
        {"a copy of the older layout, without marker or CRC",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             CFrame other;
             other.Create(20, 15, 16);
             CColour mark(0x5A, 0x5A, 0x5A, 255);
             other.FillRect(Rect{0, 0, 20, 15}, mark);
             CFileBuf out;
             ASSERT_TRUE(out.Open(kCopy, kFileCreate | kFileWrite | kFileVerbatim));
             ASSERT_TRUE(other.WriteFrameFile(out));
             out.Close();
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
        {"a copy of the layout without its length",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             CFrame other;
             other.Create(20, 15, 16);
             CColour mark(0x5A, 0x5A, 0x5A, 255);
             other.FillRect(Rect{0, 0, 20, 15}, mark);
             const std::string body = FrameFileOf(other);
             std::string head("OSC\x01" "1234", 8);
             PutU32(head, 4, Crc32(body.data(), static_cast<uint32_t>(body.size())));
             std::ofstream(kCopy, std::ios::binary | std::ios::trunc) << head << body;
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
        {"a length that is not a copy's",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             std::string bytes = ReadBytes(kCopy);
             PutU32(bytes, 4, GetU32(bytes, 4) + 4);
             bytes += std::string(4, '\0');
             PutU32(bytes, 8, Crc32(bytes.data() + 12, static_cast<uint32_t>(bytes.size() - 12)));
             std::ofstream(kCopy, std::ios::binary | std::ios::trunc) << bytes;
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
        {"a damaged copy",
         [] {
             const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
             std::ofstream(kCopy, std::ios::binary | std::ios::trunc) << "junk";
             ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
         },
         20, 15},
    };
    for (const Case& c : cases) {
        fs::remove_all("Cache");
        fs::create_directories("Cache/Res");
        WriteSheet(kSheet, 32, 24, 0);
        { Visit first(chain, 20, 15); }
        MarkSavedCopy();
        c.spoil();
        Visit next(chain, c.w, c.h);
        ASSERT_FALSE(next.scaled.empty()) << c.name;
        EXPECT_FALSE(ShowsMark(next.scaled)) << c.name;
        EXPECT_EQ(next.scaled, next.scaledInMemory) << c.name;
        // What was not reused is saved afresh.
        if (c.w == 20 && c.h == 15) {
            EXPECT_TRUE(CopyFileIsWhole()) << c.name;
        }
    }
}

// A huge file at the copy's name (here 1.5 GB, sparse) is never read whole: the header is looked at
// first, and the file's length is not a copy's. The bytes the process reads are counted.
TEST(ScaledCopyFile, AHugeFileAtTheCopysNameIsReadNoFurtherThanItsHeader)
{
    DisplayDepth depth(16);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    fs::remove_all("Cache");
    fs::create_directories("Cache/Res");
    WriteSheet(kSheet, 32, 24, 0);
    { Visit first(chain, 20, 15); }
    const struct {
        const char* name;
        bool rightLength;  // the header gives a copy's length; the file is far longer
    } cases[] = {{"a header with a copy's length", true}, {"a header claiming the whole file", false}};
    for (const auto& c : cases) {
        const uint64_t time = GetDiskFileTime(kCopy, kFileTimeWrite);
        std::string head = ReadBytes(kCopy).substr(0, 12);
        const uint64_t huge = 1'500'000'000ull;
        if (!c.rightLength)
            PutU32(head, 4, static_cast<uint32_t>(huge - 12));
        {
            std::ofstream out(kCopy, std::ios::binary | std::ios::trunc);
            out << head;
        }
        fs::resize_file(kCopy, huge);
        ASSERT_TRUE(SetDiskFileTime(kCopy, kFileTimeWrite, time));
        const uint64_t before = BytesRead();
        Visit next(chain, 20, 15);
        const uint64_t read = BytesRead() - before;
        EXPECT_EQ(next.scaled, next.scaledInMemory) << c.name;
        EXPECT_LT(read, 1u << 20) << c.name << ": " << read << " bytes read";
        EXPECT_TRUE(CopyFileIsWhole()) << c.name << ": saved afresh";
    }
}

// A frame made in memory has no file to keep a copy beside.
TEST(ScaledCopyFile, FramesWithoutASheetScaleInMemoryOnly)
{
    DisplayDepth depth(16);
    fs::remove_all("Cache");
    CFrame made;
    made.Create(32, 24, 16);
    CColour grey(0x33, 0x33, 0x33, 255);
    made.FillRect(Rect{0, 0, 32, 24}, grey);
    ASSERT_NE(GetScaledFrame(&made, 20, 15), nullptr);
    EXPECT_FALSE(fs::exists("Cache"));
}

// A sheet's copy whose file no worker may write (its place is outside the cache) is written in the
// step itself, and the copy is still kept: the build ends, and the next asks are answered at once.
TEST(ScaledCopyFile, ACopyWrittenWithoutAWorkerIsKeptAndItsBuildEnds)
{
    DisplayDepth depth(16);
    CFrame made;
    made.Create(32, 24, 16);
    CColour blue(0x33, 0x66, 0x99, 255);
    CColour red(0xEE, 0x22, 0x11, 255);
    made.FillRect(Rect{0, 0, 32, 24}, blue);
    made.FillRect(Rect{3, 5, 17, 11}, red);
    RememberFrameSource(&made, "Own/Made.frm16", 1, 0);
    std::unique_ptr<CFrame> fresh(ScaleFrame(&made, 20, 15));
    ASSERT_NE(fresh, nullptr);
    ScaledFrameBuild build(&made, 20, 15);
    bool done = false;
    for (int steps = 0; steps < 1000 && !done; ++steps)
        done = build.Step();
    ASSERT_TRUE(done) << "the build never ended";
    EXPECT_FALSE(build.IsWaitingOnDisk());
    CFrame* kept = GetScaledFrame(&made, 20, 15);
    EXPECT_EQ(Pixels(kept), Pixels(fresh.get()));
    ScaledFrameBuild again(&made, 20, 15);
    EXPECT_TRUE(again.Step()) << "the copy was not kept";
    fs::remove_all("Own");
}

namespace {

// Opens the writing end of a pipe whenever anyone holds its reading end, so a reader that opened
// it goes on (and reads nothing) instead of waiting for ever; counts those openings.
class PipeReaderWatch {
public:
    explicit PipeReaderWatch(std::string path) : m_path(std::move(path)), m_thread([this] { Run(); }) {}
    ~PipeReaderWatch() { Stop(); }
    int Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_openings;
    }

private:
    void Run()
    {
        while (!m_done) {
            // Once the cache has put its own file in the pipe's place, that file opens as well.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                ++m_openings;
            if (fd >= 0)
                ::close(fd);
            std::this_thread::yield();
        }
    }

    std::string m_path;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_openings{0};
    std::thread m_thread;
};

enum class Planted { Pipe, LinkOutside, Folder, StaleFile };

const char* kOutside = "Outside/kept.bin";
const char* kOutsideText = "not the library's to write";

bool IsRegularFile(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// A pipe, a link to a file elsewhere or a folder where the cache keeps a compiled frame, a scaled
// copy or the temporary file of either: every visit still shows the scaled picture, nothing waits
// on a pipe, nothing outside is written, and a name taken by leftovers never stops a save.
TEST(ScaledCopyFile, PlantedFilesAreNeitherWaitedOnNorWrittenThrough)
{
    DisplayDepth depth(16);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    const std::string compiledTemp = std::string(kCompiled) + "~tmp";
    const std::string copyTemp = std::string(kCopy) + "~tmp";
    struct Place {
        const char* name;
        std::string path;
        const char* saved;  // the file a temporary name stands for; null for the files read
    } places[] = {
        {"the compiled frame", kCompiled, nullptr},
        {"the scaled copy", kCopy, nullptr},
        {"the compiled frame's temporary", compiledTemp, kCompiled},
        {"the scaled copy's temporary", copyTemp, kCopy},
    };
    struct Kind {
        const char* name;
        Planted what;
    } kinds[] = {
        {"a pipe", Planted::Pipe},
        {"a link to a file outside", Planted::LinkOutside},
        {"a folder", Planted::Folder},
        {"a stale regular file", Planted::StaleFile},
    };
    for (const Place& place : places) {
        for (const Kind& kind : kinds) {
            const std::string name = std::string(kind.name) + " at " + place.name;
            const char* at = place.path.c_str();
            fs::remove_all("Cache");
            fs::remove_all("Outside");
            fs::create_directories("Cache/Res");
            fs::create_directories("Outside");
            WriteSheet(kSheet, 32, 24, 0);
            std::ofstream(kOutside, std::ios::binary) << kOutsideText;
            switch (kind.what) {
            case Planted::Pipe: ASSERT_EQ(::mkfifo(at, 0600), 0) << name; break;
            case Planted::LinkOutside: fs::create_symlink(fs::absolute(kOutside), at); break;
            case Planted::Folder: fs::create_directories(at); break;
            case Planted::StaleFile: std::ofstream(at, std::ios::binary) << "left by a crash"; break;
            }
            // Dated as the sheet, so what stands at a file's name is taken for the cache's own.
            ASSERT_TRUE(SetDiskFileTime(at, kFileTimeWrite, GetDiskFileTime(kSheet, kFileTimeWrite))) << name;
            // The reading end is held where a pipe stands for a temporary file: whatever is written
            // into it stays there to be seen.
            const int pipeReader =
                kind.what == Planted::Pipe && place.saved ? ::open(at, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
            int readerOpenings = 0;
            {
                PipeReaderWatch watch(kind.what == Planted::Pipe && !place.saved ? at : "Cache/no-pipe");
                Visit visit(chain, 20, 15);
                readerOpenings = watch.Stop();
                ASSERT_FALSE(visit.scaled.empty()) << name;
                EXPECT_EQ(visit.scaled, visit.scaledInMemory) << name;
            }
            EXPECT_EQ(readerOpenings, 0) << name;
            if (pipeReader >= 0) {
                int waiting = -1;
                EXPECT_EQ(::ioctl(pipeReader, FIONREAD, &waiting), 0) << name;
                EXPECT_EQ(waiting, 0) << name;
                ::close(pipeReader);
            }
            EXPECT_TRUE(ReadBytes(kOutside) == kOutsideText) << name << ": the file outside was written";
            if (place.saved) {
                EXPECT_TRUE(IsRegularFile(place.saved)) << name;
                EXPECT_TRUE(IsRegularFile(kCompiled)) << name;
                EXPECT_TRUE(IsRegularFile(kCopy)) << name;
            } else if (kind.what != Planted::Folder) {
                // The planted thing gave way to the cache's own file.
                EXPECT_TRUE(IsRegularFile(at)) << name;
            }
        }
    }
}

// A frame's compiled file made in steps is the very file its own load writes, and its scaled copy
// built in steps (the resampling a few lines a step) is the copy made at once, kept and saved as that
// one is; each takes several steps rather than one.
TEST(ScaledCopyFile, CompiledFilesAndCopiesMadeInStepsAreThoseMadeAtOnce)
{
    DisplayDepth depth(16);
    fs::create_directories("Cache/Res");
    WriteSealedSheet(kSheet, 40, 200);
    LoadFilterChain* chain = BuildFrameLoadFilterChain();  // the library's own chain, not ours to free
    {
        CFrame loaded;
        ASSERT_TRUE(loaded.LoadByName("Res", "Back", chain, true, 0));
    }
    const std::string atOnce = ReadBytes(kCompiled);
    ASSERT_FALSE(atOnce.empty());
    fs::remove(kCompiled);
    FrameCompileSteps compile("Res", "Back", chain, true, 0);
    int compileSteps = 1;
    // Steps that only look at the worker writing the file are not counted; a worker that never
    // ends is.
    for (int waits = 0; !compile.Step(); ++waits) {
        ASSERT_LT(waits, 600000);
        if (compile.IsWaitingOnDisk())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        else
            ASSERT_LT(++compileSteps, 100);
    }
    // The look, the read, the decoding, the run-length coding's dither and coding (96 rows a step
    // each, then the planes handed over), the depth filter, the encoding and the write.
    EXPECT_GE(compileSteps, 10);
    EXPECT_EQ(ReadBytes(kCompiled), atOnce);
    EXPECT_EQ(GetDiskFileTime(kCompiled, kFileTimeWrite) / 10000000, GetDiskFileTime(kSheet, kFileTimeWrite) / 10000000);
    FrameCompileSteps again("Res", "Back", chain, true, 0);
    EXPECT_TRUE(again.Step()) << "a compiled file of the sheet's time is left to the load";
    // Steps dropped while the worker writes (a visit left) leave it to end alone with the same file.
    fs::remove(kCompiled);
    {
        FrameCompileSteps dropped("Res", "Back", chain, true, 0);
        for (int i = 0; i < 100 && !dropped.IsWaitingOnDisk(); ++i)
            ASSERT_FALSE(dropped.Step());
        EXPECT_TRUE(dropped.IsWaitingOnDisk());
    }
    for (int i = 0; i < 600000 && IsCacheFileWriteRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_EQ(ReadBytes(kCompiled), atOnce);

    CFrame frame;
    ASSERT_TRUE(frame.LoadByName("Res", "Back", chain, true, 0));
    std::unique_ptr<CFrame> fresh(ScaleFrame(&frame, 40, 30));
    ScaledFrameBuild build(&frame, 40, 30);
    // Steps that only look at the worker writing the copy's file are not counted; a worker that
    // never ends is.
    uint32_t looks = 0;
    for (int waits = 0; !build.Step(); ++waits) {
        ASSERT_LT(waits, 600000);
        if (build.IsWaitingOnDisk()) {
            ++looks;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        } else {
            ASSERT_LT(build.GetStepCount() - looks, 1000u);
        }
    }
    // Each resampling step takes its lines of the source across, its unpacked rows and the copy's.
    const uint32_t lines = 200 + 200 + 30;
    EXPECT_GE(build.GetStepCount(), (lines + ScaledFrameBuild::kLinesPerStep - 1) / ScaledFrameBuild::kLinesPerStep);
    CFrame* kept = GetScaledFrame(&frame, 40, 30);
    EXPECT_EQ(Pixels(kept), Pixels(fresh.get()));
    EXPECT_EQ(GetScaledFrame(&frame, 40, 30), kept) << "kept, not scaled again";
    EXPECT_TRUE(fs::exists("Cache/Res/Back.frm16.40x30"));
    // Built again with the copy kept, it is done at its first step.
    ScaledFrameBuild kept2(&frame, 40, 30);
    EXPECT_TRUE(kept2.Step());
}
