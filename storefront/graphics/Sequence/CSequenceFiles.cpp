// Sequence files: the sheet file (frame records, then one sheet of every frame) and the compiled file
// (the binary object form with the frames in compiled frame form).
#include <cstdlib>
#include <cstring>
#include <string>

#include "storefront/blit/NormalRegistry.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/CFileList.h"
#include "storefront/core/files/CMemoryStream.h"
#include "storefront/core/files/CompressedBlock.h"
#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/files/FileTimes.h"
#include "storefront/graphics/CFrame.h"
#include "storefront/graphics/Filters/FilterKinds.h"
#include "storefront/graphics/Filters/LoadFilter.h"
#include "storefront/graphics/ImageFormats/CacheFileWrite.h"
#include "storefront/graphics/ImageFormats/SafeFileWrite.h"
#include "storefront/graphics/ResourcePaths.h"
#include "storefront/graphics/Sequence/CFrameInfo.h"
#include "storefront/graphics/Sequence/CSequence.h"
#include "storefront/object/CObjectFileStream.h"
#include "storefront/object/ObjectFatal.h"
#include "storefront/object/ObjectSaving.h"

namespace {

// Sheets wrap to a new row past this width, so that a long animation never outgrows a frame's
// 16-bit width; readers take every frame's rectangle from its record, whatever the layout.
constexpr int32_t kSheetRowWidth = 4096;
// WriteTextSheet refuses a sheet wider or taller than this limit. The check runs only after every
// frame has been laid out, so one frame wider than kSheetRowWidth still gets a row of its own and
// is rejected only here.
constexpr int32_t kMaxSheetSide = 0xFFFF;

// Set when a frame of the compiled form could not be written; the compiled file is then not made.
bool s_frameWriteFailed = false;
// Guards the post-load reload against loading itself again.
bool s_reloading = false;

// Opens the file with the whole of it in memory and copies every byte into out. The result is
// false when the open fails, when the size is negative or when fewer bytes than the size come
// back; out may already be resized when a read fails.
bool ReadWholeFile(const char* path, std::string& out)
{
    CFileBuf file;
    if (!file.Open(path, kFileRead | kFileWholeInMemory))
        return false;
    const int32_t size = file.GetSize();
    if (size < 0)
        return false;
    out.resize(static_cast<size_t>(size));
    return file.Read(out.data(), static_cast<uint32_t>(size)) == static_cast<uint32_t>(size);
}

// A frame is empty when it is null or has zero width or height. Both file forms keep such frames
// as placeholders rather than image data, so frame indices still match after a load.
bool HasPixels(const CFrame* frame) { return frame != nullptr && frame->GetWidth() != 0 && frame->GetHeight() != 0; }

}  // namespace

// Writes the four bounds as 32-bit words, then one presence byte per frame. An empty frame is
// written as 0. Any other frame is written as 1 followed by its frame-file bytes, which are first
// rendered into a memory file. A frame that fails to render is written as 0 and sets
// s_frameWriteFailed. The stream stays well formed, but CompiledBytes then rejects the result.
void CSequence::WriteCustomBinary(CObjectFileStream& stream)
{
    for (int32_t bound : m_Bounds)
        stream.WriteU32(static_cast<uint32_t>(bound));
    for (uint32_t i = 0; i < m_FrameCount; ++i) {
        const CFrame* frame = GetFrame(i);
        if (!HasPixels(frame)) {
            stream.WriteU8(0);
            continue;
        }
        CFileBuf memory;
        if (!OpenMemoryFile(memory) || !frame->WriteFrameFile(memory)) {
            s_frameWriteFailed = true;
            stream.WriteU8(0);
            continue;
        }
        stream.WriteU8(1);
        auto* image = static_cast<CMemoryStream*>(memory.GetStream());
        // The frame bytes follow the presence byte with no length in front of them. The reader
        // depends on ReadFrameFile stopping exactly at each frame's end.
        stream.WriteBytes(image->GetData(), static_cast<uint32_t>(image->Size()));
    }
}

// Reads the layout that WriteCustomBinary produced. The number of frames is the m_FrameCount in
// effect on entry. It is saved before FreeFrames and is set back only on success.
bool CSequence::ReadCustomBinary(CObjectFileStream& stream)
{
    const uint32_t count = m_FrameCount;
    FreeFrames();
    uint8_t bounds[16];
    // Every frame entry takes at least its one presence byte.
    if (!stream.ReadBytes(bounds, sizeof bounds) || count > stream.BytesLeft())
        return false;
    // The bounds are copied bytewise, in the order the writer put them.
    for (int i = 0; i < 4; ++i)
        std::memcpy(&m_Bounds[i], bounds + 4 * i, 4);
    // Every byte left in the stream is copied into a block that the sequence can keep after the
    // stream is gone. A remainder of zero still gets a one-byte allocation, so malloc is never
    // asked for zero bytes.
    const uint32_t left = stream.BytesLeft();
    auto* block = static_cast<uint8_t*>(std::malloc(left == 0 ? 1 : left));
    if (block == nullptr)
        return false;
    std::memcpy(block, stream.GetBytes().data() + stream.Tell(), left);
    CFileBuf image;
    // The frames may borrow their planes from this block, which the sequence then keeps.
    if (!image.Attach(new CMemoryStream(block, left), kFileRead)) {
        // If Attach fails, the block is freed here. Once Attach succeeds, the memory stream holds
        // the block until DetachData hands it over.
        std::free(block);
        return false;
    }
    image.SetFlag();
    m_Frames.reserve(count);
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        uint8_t present = 0;
        // A presence byte greater than 1 counts as damage and ends the whole read.
        if (image.Read(&present, 1) != 1 || present > 1) {
            ok = false;
            break;
        }
        CFrame* frame = nullptr;
        if (present == 1) {
            frame = new CFrame;
            if (!frame->ReadFrameFile(image)) {
                delete frame;
                ok = false;
                break;
            }
        }
        // Empty frames stay as null entries, so frame i matches record i of the writer.
        m_Frames.push_back(frame);
    }
    if (!ok) {
        FreeFrames();  // frames first: they may point into the block the file still owns
        return false;
    }
    // Only on success does the sequence take the block. The outer stream then moves forward by
    // exactly the bytes the frames used, so any fields after this section are read from the right
    // place. For example, with 10 bytes left and 6 used by frames, the outer stream skips 6 bytes.
    m_FrameCount = count;
    const int32_t consumed = image.Tell();
    m_FileBlock = image.DetachData();
    stream.Seek(stream.Tell() + static_cast<uint32_t>(consumed));
    return true;
}

// An empty compiled path counts as a failed load. The sequence is still left without frames in
// that case.
bool CSequence::LoadCompiled(const char* folder, const char* name)
{
    const CRefString path = CompiledSequencePath(folder, name, GetDisplayBitDepth());
    if (path.IsEmpty()) {
        FreeFrames();
        return false;
    }
    return LoadCompiledFile(path.c_str());
}

// Reads the whole file into a string, attaches the string as a read stream and runs ReadBinary.
// While it reads, the scope holds the path as the current object file.
bool CSequence::LoadCompiledFile(const char* path)
{
    FreeFrames();
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    CObjectFileStream stream;
    if (!stream.Attach(bytes, CObjectFileStream::kRead, true))
        return false;
    CCurrentObjectFileScope scope{CRefString(path)};
    if (!ReadBinary(stream)) {
        // Frames read before the failure are released, so a failed load never leaves a partial
        // sequence.
        FreeFrames();
        return false;
    }
    return true;
}

namespace {

// The binary object form's bytes; false when any part of it could not be made.
bool CompiledBytes(CSequence& sequence, std::string& bytes)
{
    CObjectFileStream stream;
    stream.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    // The flag is cleared before each write because WriteCustomBinary only ever sets it.
    s_frameWriteFailed = false;
    const bool written = sequence.WriteBinary(stream);
    stream.Finish();
    if (!written || s_frameWriteFailed)
        return false;
    bytes = stream.GetBytes();
    return true;
}

// The result is true only when the whole string was written; a short write counts as a failure.
bool WriteBytes(CFileBuf& out, const std::string& bytes)
{
    return out.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

}  // namespace

// The const_cast is needed because WriteBinary takes a non-const sequence. All bytes are built in
// memory before the destination is opened, so a failed build never touches an existing file.
bool CSequence::WriteCompiledFile(const char* path) const
{
    std::string bytes;
    if (!CompiledBytes(const_cast<CSequence&>(*this), bytes))
        return false;
    return WriteFileSafely(path, kFileMakeFolders, [&bytes](CFileBuf& out) { return WriteBytes(out, bytes); });
}

// Tries to hand the bytes to CacheFileWrite as a background write stamped with time. If the memory
// file can't be made, or the background write doesn't start, it falls back to a direct write and
// then sets the file time. A failure to set the time is ignored.
bool CSequence::WriteCompiledFileBehind(const char* path, uint64_t time) const
{
    std::string bytes;
    if (!CompiledBytes(const_cast<CSequence&>(*this), bytes))
        return false;
    CFileBuf memory;
    if (OpenMemoryFile(memory) && WriteBytes(memory, bytes)) {
        // Nobody waits for it: the next load finds the file stamped, or compiles it again.
        if (CacheFileWrite::Start(path, kFileMakeFolders, memory, time) != nullptr)
            return true;
    }
    // The time is set only after a successful write, so a file that failed to write never carries
    // the sheet's time.
    if (!WriteFileSafely(path, kFileMakeFolders, [&bytes](CFileBuf& out) { return WriteBytes(out, bytes); }))
        return false;
    (void)VfsSetFileTime(path, time, 0, kFileTimeWrite);
    return true;
}

// Writes through WriteFileSafely to the sheet path built from folder and name, with WriteSheetTo
// supplying the content.
bool CSequence::SaveSheetFile(const char* folder, const char* name, bool wasRle, int32_t quality, bool lossless)
{
    const CRefString path = SequenceSheetPath(folder, name);
    return WriteFileSafely(path.c_str(), kFileMakeFolders,
                           [&](CFileBuf& out) { return WriteSheetTo(out, wasRle, quality, lossless); });
}

// Produces a compressed text block of frame records, followed by a single 32-bit image with each
// frame that has pixels drawn into its record's rectangle. Frames are packed left to right in
// rows, and each row is as tall as its tallest frame.
bool CSequence::WriteSheetTo(CFileBuf& out, bool wasRle, int32_t quality, bool lossless) const
{
    CSequenceFrameInfoList list;
    list.SetWasRle(wasRle);
    list.SetFlags(m_LoadFlags);
    list.SetBlitType(m_BlitType);
    list.SetFps(m_FramesPerSecond);
    int32_t x = 0, y = 0, rowHeight = 0, sheetWidth = 0;
    for (uint32_t i = 0; i < m_FrameCount; ++i) {
        const CFrame* frame = GetFrame(i);
        // Empty frames get a null record, so record i always belongs to frame i.
        if (!HasPixels(frame)) {
            if (!list.Append(nullptr))
                return false;
            continue;
        }
        const int32_t w = static_cast<int32_t>(frame->GetWidth()), h = static_cast<int32_t>(frame->GetHeight());
        // A frame that would push a row that is not empty past kSheetRowWidth starts a new row
        // under the current one. For example, take frames 3000×100 and 2000×50. The first goes to
        // (0,0)-(3000,100). For the second, 3000+2000 > 4096, so it goes to (0,100)-(2000,150).
        // That gives a sheet 3000 wide and 150 tall.
        if (x != 0 && x + w > kSheetRowWidth) {
            y += rowHeight;
            x = rowHeight = 0;
        }
        auto* info = new CFrameInfo;
        // The record keeps the frame's own x/y offset beside its sheet rectangle, so ReadSheetFrom
        // can restore the position.
        info->Set(x, y, x + w, y + h, frame->GetX(), frame->GetY());
        if (!list.Append(info))
            return false;
        x += w;
        if (h > rowHeight)
            rowHeight = h;
        if (x > sheetWidth)
            sheetWidth = x;
    }
    const int32_t sheetHeight = y + rowHeight;
    if (sheetWidth > kMaxSheetSide || sheetHeight > kMaxSheetSide)
        return false;

    // The records are written as text into memory first, so they can go out as one compressed
    // block.
    CObjectFileStream text;
    text.Attach(std::string(), CObjectFileStream::kWrite | CObjectFileStream::kCreate, true);
    list.WriteText(text, true);
    text.Finish();
    const std::string records = text.GetBytes();

    CFrame sheet;
    // With no frames that have pixels, the sheet never gets pixels and only the records are
    // written.
    if (sheetWidth > 0 && sheetHeight > 0) {
        sheet.Create(static_cast<uint32_t>(sheetWidth), static_cast<uint32_t>(sheetHeight), 32);
        if (sheet.GetPixels() == nullptr)
            return false;
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            const CFrameInfo* info = list.GetAt(i);
            const CFrame* frame = GetFrame(i);
            // The frame's own offset is taken off the record corner when drawing. DrawFrame's
            // result is ignored, so a frame that fails to draw leaves its rectangle blank.
            if (info != nullptr && frame != nullptr)
                (void)sheet.DrawFrame(frame, info->GetLeft() - frame->GetX(), info->GetTop() - frame->GetY(),
                                      &NormalRegistry::Instance());
        }
    }
    // Records come first and the image second, the order in which ReadSheetFrom reads them.
    if (out.GetStream() == nullptr ||
        !WriteCompressedBlock(*out.GetStream(), records.data(), static_cast<uint32_t>(records.size()), 6))
        return false;
    // A sheet without pixels counts as success with only the records written.
    return sheet.GetPixels() == nullptr || sheet.WriteFrameSheet(out, quality, lossless);
}

// The sequence is emptied before the file is opened, so a missing file still leaves it empty.
bool CSequence::ReadSheetFile(const char* path, uint32_t depth)
{
    FreeFrames();
    CalculateBounds();
    CFileBuf file;
    if (!file.Open(path, kFileRead | kFileWholeInMemory))
        return false;
    CCurrentObjectFileScope scope{CRefString(path)};
    return ReadSheetFrom(file, depth);
}

// Decompresses the records block and takes flags, blit type and frame rate from it. It then reads
// the sheet image and cuts each record's rectangle out into its own frame. Each frame goes through
// a depth filter and, when the sheet came from run-length frames, a run-length filter.
bool CSequence::ReadSheetFrom(CFileBuf& file, uint32_t depth)
{
    FreeFrames();
    CalculateBounds();
    if (file.GetStream() == nullptr)
        return false;
    uint32_t size = 0;
    uint8_t* block = ReadCompressedBlock(*file.GetStream(), size);
    if (block == nullptr)
        return false;
    // The decompressed block is copied into a string and freed at once, so none of the early
    // returns below can leak it.
    const std::string records(reinterpret_cast<const char*>(block), size);
    std::free(block);
    CObjectFileStream text;
    CSequenceFrameInfoList list;
    if (!text.Attach(records, CObjectFileStream::kRead, true) || !list.ReadFromStream(text))
        return false;
    m_LoadFlags = list.GetFlags();
    m_BlitType = list.GetBlitType();
    m_FramesPerSecond = list.GetFps();

    // If no record has a rectangle, or the image can't be read, the sequence still gets one empty
    // frame per record and the load succeeds.
    bool anyRecord = false;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        anyRecord = anyRecord || list.GetAt(i) != nullptr;
    CFrame sheet;
    if (!anyRecord || !sheet.ReadFrameSheet(file)) {
        for (uint32_t i = 0; i < list.GetCount(); ++i)
            AddFrame(nullptr, false, false);
        return true;
    }
    const Rect sheetRect{0, 0, static_cast<int32_t>(sheet.GetWidth()), static_cast<int32_t>(sheet.GetHeight())};
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const CFrameInfo* info = list.GetAt(i);
        Rect cut = info != nullptr ? Rect{info->GetLeft(), info->GetTop(), info->GetRight(), info->GetBottom()} : Rect{};
        // A record outside the sheet (or empty) stands for a frame without pixels.
        if (info == nullptr || cut.IsEmpty() || cut.x1 < 0 || cut.y1 < 0 || cut.x2 > sheetRect.x2 ||
            cut.y2 > sheetRect.y2) {
            AddFrame(nullptr, false, false);
            continue;
        }
        auto* frame = new CFrame;
        frame->CopyFrom(sheet, cut);
        // A new chain is made for each frame. If the chain refuses the depth filter, the filter is
        // deleted here; otherwise the chain keeps it. NewDepthFilter may also return null, in
        // which case only the run-length step can apply.
        LoadFilterChain convert;
        LoadFilter* depthFilter = NewDepthFilter(depth, (m_LoadFlags & kDoDither) != 0);
        if (depthFilter != nullptr && !convert.Insert(depthFilter))
            delete depthFilter;
        if (list.GetWasRle())
            (void)convert.Add(kFilterRunLength);
        (void)convert.Apply(*frame);
        frame->SetPosition(info->GetXOffset(), info->GetYOffset());
        AddFrame(frame, false, false);
    }
    return true;
}

// Loads from the sheet at the display depth. It writes the compiled form in the foreground only
// when a compiled path exists and no file is there yet. A failure of that write does not fail the
// load.
bool CSequence::BuildFromSheetFile(const char* folder, const char* name)
{
    const uint32_t depth = GetDisplayBitDepth();
    if (!ReadSheetFile(SequenceSheetPath(folder, name).c_str(), depth))
        return false;
    const CRefString compiled = CompiledSequencePath(folder, name, depth);
    if (!compiled.IsEmpty() && !CFileBuf::Exists(compiled.c_str(), 0))
        (void)WriteCompiledFile(compiled.c_str());
    return true;
}

// Uses the compiled file when its write time matches the sheet's. Otherwise, or when that load
// fails, it reads the sheet and has the compiled file rewritten in the background.
bool CSequence::LoadByName(const char* folder, const char* name, LoadFilterChain* chain)
{
    // The depth is the chain's target when a chain is given and its target is positive; in every
    // other case it is the display depth.
    const int32_t target = chain != nullptr ? chain->GetTargetDepth() : static_cast<int32_t>(GetDisplayBitDepth());
    const uint32_t depth = target > 0 ? static_cast<uint32_t>(target) : GetDisplayBitDepth();
    const CRefString compiled = CompiledSequencePath(folder, name, depth);
    const CRefString sheet = SequenceSheetPath(folder, name);
    const uint64_t sheetTime = VfsGetFileTime(sheet.c_str(), 0, kFileTimeWrite);
    // With a sheet time of 0 the compiled file is not tried at all, and the load rests on reading
    // the sheet.
    if (!compiled.IsEmpty() && sheetTime != 0) {
        const uint64_t compiledTime = VfsGetFileTime(compiled.c_str(), 0, kFileTimeWrite);
        if (SameFileTime(compiledTime, sheetTime) && LoadCompiledFile(compiled.c_str()))
            return true;
    }
    if (!ReadSheetFile(sheet.c_str(), depth))
        return false;
    // A stale or damaged compiled file is rewritten, and stamped with the sheet's time only once the
    // whole of it was written.
    if (!compiled.IsEmpty())
        (void)WriteCompiledFileBehind(compiled.c_str(), sheetTime);
    return true;
}

// Saves the object, then splits the text file's path twice to get a parent folder and a last part.
// The name is that last part without its first character, and a last part of one character or less
// gives an empty name. The frames are then reloaded through LoadByName, whose result is ignored.
void CSequence::LoadFromObjectFileFolder(const char* textPath)
{
    // s_reloading is shared by every sequence, so while one reload runs no sequence reloads. This
    // keeps SaveObject and LoadByName from coming back in here.
    if (m_ResetGuard || s_reloading || textPath == nullptr)
        return;
    s_reloading = true;
    (void)SaveObject(this);
    CRefString folder, parent, own;
    SplitPath(textPath, &folder, nullptr);
    SplitPath(folder, &parent, &own);
    CRefString name;
    if (own.Length() > 1)
        own.Mid(1, name);
    FreeFrames();
    (void)LoadByName(parent.c_str(), name.c_str(), nullptr);
    s_reloading = false;
}
