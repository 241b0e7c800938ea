// File-layer test helpers.
#include "tests/storefront/core/files/FileTests_helpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/pack/PackDirectory.h"

namespace {

// The low byte is appended first (little-endian), as the ZIP format requires.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

// The folder is named after the suite and test and lies under the working directory. '/' from
// parameterised names is replaced so the name stays one path part, and the folder is wiped and
// recreated so every run starts empty.
std::string ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::remove_all(name);
    std::filesystem::create_directories(name);
    return name;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::path p(path);
    // Missing parent folders are created, and an existing file is truncated.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// Entries are written as given: the method field comes from the item, but both size fields hold
// the raw length. Each item's local header offset is recorded for its central entry, and the
// central directory and end record follow the last item's data.
std::string BuildZip(const std::vector<ZipItem>& items, const ZipLayout& layout) {
    std::string out, central;
    for (const ZipItem& item : items) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size())));
        auto header = [&](std::string& s, bool isCentral) {
            Put16(s, item.method);
            Put16(s, 0x6000);  // 12:00:00
            Put16(s, (40 << 9) | (6 << 5) | 15);  // 2020-06-15
            Put32(s, crc);
            Put32(s, static_cast<uint32_t>(item.data.size()));
            Put32(s, static_cast<uint32_t>(item.data.size()));
            Put16(s, static_cast<uint32_t>(item.name.size()));
            Put16(s, static_cast<uint32_t>((isCentral ? item.centralExtra : item.localExtra).size()));
        };
        // This is the local file header signature, followed by the version needed (10) and general
        // flags (0).
        Put32(out, 0x04034B50);
        Put16(out, 10);
        Put16(out, 0);
        header(out, false);
        out += item.name + item.localExtra + item.data;

        // Central directory entry signature, followed by "made by" 20, "needed" 10 and flags 0.
        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 10);
        Put16(central, 0);
        header(central, true);
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal
        Put32(central, 0);  // external
        Put32(central, offset);
        central += item.name + item.centralExtra;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out += central;
    // A negative override means the real value is used. Tests set it to build archives whose count
    // or directory offset is wrong.
    const uint32_t count = layout.countOverride >= 0 ? static_cast<uint32_t>(layout.countOverride)
                                                     : static_cast<uint32_t>(items.size());
    Put32(out, layout.endSignature);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, layout.directoryOffsetOverride >= 0 ? static_cast<uint32_t>(layout.directoryOffsetOverride)
                                                   : directoryOffset);
    Put16(out, static_cast<uint32_t>(layout.comment.size()));
    out += layout.comment;
    return out;
}

// With no items the archive is only the end record: 4 + 2 + 2 + 2 + 2 + 4 + 4 + 2 = 22 bytes with
// an empty comment.
std::string EmptyZip(uint32_t endSignature) {
    ZipLayout layout;
    layout.endSignature = endSignature;
    return BuildZip({}, layout);
}

void ResetFileLayer() { ResetPackMounting(); }

std::string ReadThrough(const char* path) {
    CFileBuf f;
    if (!f.Open(path, kFileRead)) return "<none>";
    std::string out(static_cast<size_t>(f.GetSize()), '\0');
    f.Read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

std::string ReadPackEntry(CPackReader& reader, const char* name) {
    // The stream belongs to the caller, who deletes it once it has been read.
    CStream* s = reader.OpenEntry(name, kFileRead);
    if (!s) return "<none>";
    std::string out(static_cast<size_t>(s->Size()), '\0');
    s->Read(out.data(), static_cast<uint32_t>(out.size()));
    delete s;
    return out;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

bool HaveTool(const char* tool) { return RunCommand(std::string("command -v ") + tool + " >/dev/null 2>&1"); }

// An end record that starts with "QX\x05\x06" exactly 22 bytes from the end, which is only the
// case with an empty comment, is given the standard "PK" start. The check then runs unzip on a
// copy, and the original file stays as it was.
bool StandardToolAccepts(const std::string& path) {
    std::string bytes = ReadBytes(path);
    if (bytes.size() >= 22 && bytes.compare(bytes.size() - 22, 4, "QX\x05\x06") == 0) {
        bytes[bytes.size() - 22] = 'P';
        bytes[bytes.size() - 21] = 'K';
    }
    const std::string copy = path + ".check.zip";
    WriteBytes(copy, bytes);
    return RunCommand("unzip -tqq '" + copy + "' >/dev/null 2>&1");
}
