// Reading and writing the ".apk" pack layout, field by field, little-endian.
#include "engine/files/PackFile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>

#include "engine/base/AsciiCase.h"
#include "platform/RegularFile.h"

namespace pack {
namespace {

// Little-endian: bytes 01 02 00 00 read as 0x0201, 513.
uint32_t readU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

void putU32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// A zero-length write succeeds without calling fwrite.
bool writeAll(std::FILE* f, const void* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

// Copies exactly `length` bytes of `path` to `out` and answers their CRC-32 in `crc`; a file that
// changed size since it was measured fails the copy rather than leaving the directory wrong.
bool copyFile(const std::string& path, uint32_t length, std::FILE* out, uint32_t& crc, std::string& why) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        why = "cannot open " + path;
        return false;
    }
    unsigned char buffer[65536];
    uLong sum = ::crc32(0L, Z_NULL, 0);
    uint32_t left = length;
    // A file that shrank fails here, since fread then answers fewer bytes than asked for; growth
    // is caught after the loop.
    while (left > 0) {
        size_t want = std::min<size_t>(left, sizeof buffer);
        size_t got = std::fread(buffer, 1, want, in);
        if (got != want || !writeAll(out, buffer, got)) {
            why = "cannot copy " + path;
            std::fclose(in);
            return false;
        }
        sum = ::crc32(sum, buffer, static_cast<uInt>(got));
        left -= static_cast<uint32_t>(got);
    }
    crc = static_cast<uint32_t>(sum);
    // One more byte read: EOF means the file holds no more than the `length` bytes measured for
    // the directory.
    const bool sameSize = std::fgetc(in) == EOF;
    std::fclose(in);
    if (!sameSize) why = path + " changed while it was packed";
    return sameSize;
}

}  // namespace

// Both '/' and '\\' count as separators, so "a\\..\\b" is refused like "a/../b"; "a/..b", "a//b"
// and "a/" pass, since only a whole ".." part is refused.
bool safeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool readDirectory(std::FILE* file, uint64_t fileSize, std::vector<Entry>& out, std::string& why,
                   std::vector<std::string>* dropped) {
    out.clear();
    unsigned char header[kHeaderSize];
    if (fileSize < kHeaderSize || std::fseek(file, 0, SEEK_SET) != 0 ||
        std::fread(header, 1, kHeaderSize, file) != kHeaderSize) {
        why = "truncated header";
        return false;
    }
    const uint32_t count = readU32(header + 8);
    // Dividing the room by the entry size rather than multiplying the count cannot overflow.
    if (count > (fileSize - kHeaderSize) / kEntrySize) {
        why = "entry count " + std::to_string(count) + " larger than the file";
        return false;
    }
    out.reserve(count);
    const bool marked = std::memcmp(header, kChecksumMark, sizeof kChecksumMark) == 0;
    // The running CRC begins at the count field and takes in every raw entry in order, dropped
    // ones included, so the stored value covers what the file holds.
    uLong directoryCrc = ::crc32(::crc32(0L, Z_NULL, 0), header + 8, 4);
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char raw[kEntrySize];
        if (std::fread(raw, 1, kEntrySize, file) != kEntrySize) {
            why = "truncated directory";
            out.clear();
            return false;
        }
        directoryCrc = ::crc32(directoryCrc, raw, kEntrySize);
        // The name must end with a zero inside its kNameBytes field; the bytes after that zero are
        // ignored.
        const void* zero = std::memchr(raw, 0, kNameBytes);
        if (!zero) {
            why = "entry " + std::to_string(i) + " has a name without its ending zero";
            out.clear();
            return false;
        }
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(raw), static_cast<const unsigned char*>(zero) - raw);
        e.offset = readU32(raw + 256);
        e.crc = readU32(raw + 260);
        e.checked = marked;
        e.length = readU32(raw + 264);
        // Compared with the room left rather than offset + length, which could wrap: with a file
        // size of 100, offset 90 and length 20, 20 > 10 fails.
        if (e.offset > fileSize || e.length > fileSize - e.offset) {
            why = "entry " + e.name + " lies past the end of the file";
            out.clear();
            return false;
        }
        // An unsafe name drops only its entry, and the rest of the pack is still served; the
        // caller sees the name only when it passes `dropped`.
        if (!safeEntryName(e.name)) {
            if (dropped) dropped->push_back(e.name);
            continue;
        }
        out.push_back(std::move(e));
    }
    // Checked last, so a directory that does not even parse is told by its first bad field.
    if (marked && static_cast<uint32_t>(directoryCrc) != readU32(header + kDirectoryCrcAt)) {
        why = "directory does not match its CRC-32";
        out.clear();
        // A pack refused as a whole also reports no dropped names.
        if (dropped) dropped->clear();
        return false;
    }
    return true;
}

bool writePack(const std::string& packPath, const std::vector<Source>& sources, std::string& why) {
    namespace fs = std::filesystem;
    std::vector<uint32_t> lengths;
    lengths.reserve(sources.size());
    // The first data byte lies just past the directory, and the running total must stay within 32
    // bits, since offsets and lengths are stored in 32-bit fields.
    uint64_t offset = kHeaderSize + static_cast<uint64_t>(kEntrySize) * sources.size();
    // Lookups ignore case, so of two names that differ only in case one could never be found.
    std::unordered_map<std::string, const std::string*> seen;
    for (const Source& s : sources) {
        if (s.name.size() > kMaxNameChars || !safeEntryName(s.name)) {
            why = "entry name not storable: " + s.name;
            return false;
        }
        // Keyed by the lowered name: "A.txt" after "a.TXT" is refused and both are named.
        const auto [it, fresh] = seen.emplace(loweredAscii(s.name), &s.name);
        if (!fresh) {
            why = "\"" + *it->second + "\" and \"" + s.name +
                  "\" differ only in case; lookups ignore case, so one would hide the other";
            return false;
        }
        std::error_code ec;
        const uintmax_t size = fs::file_size(s.path, ec);
        if (ec || size > UINT32_MAX || offset + size > UINT32_MAX) {
            why = ec ? "cannot measure " + s.path : "pack would pass 4 GiB at " + s.path;
            return false;
        }
        lengths.push_back(static_cast<uint32_t>(size));
        offset += size;
    }

    // A new file of its own: a link or a pipe planted at the name is never written through.
    std::string temp;
    const int fd = platform::createTempBeside(packPath, ".tmp", platform::TakenName::Replace, temp);
    // When fdopen fails the descriptor is still open and must be closed here, and the empty
    // temporary file removed.
    std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!out) {
        if (fd >= 0) {
            ::close(fd);
            std::remove(temp.c_str());
        }
        why = "cannot create a temporary file beside " + packPath;
        return false;
    }
    // The directory is written twice: first to make room, then with the CRCs the copies found.
    const auto writeDirectory = [&](const std::vector<uint32_t>& crcs) {
        // Zero-filled, so each name field is padded with zeros after its characters, which
        // readDirectory needs to find the name's end.
        std::vector<unsigned char> bytes(kHeaderSize + static_cast<size_t>(kEntrySize) * sources.size(), 0);
        std::memcpy(bytes.data(), kChecksumMark, sizeof kChecksumMark);
        putU32(bytes.data() + 8, static_cast<uint32_t>(sources.size()));
        // Offsets are recomputed from `lengths` on both passes, so they agree with where copyFile
        // puts each entry, one after another in source order.
        uint32_t dataOffset = kHeaderSize + kEntrySize * static_cast<uint32_t>(sources.size());
        for (size_t i = 0; i < sources.size(); ++i) {
            unsigned char* raw = bytes.data() + kHeaderSize + kEntrySize * i;
            std::memcpy(raw, sources[i].name.data(), sources[i].name.size());
            putU32(raw + 256, dataOffset);
            putU32(raw + 260, crcs[i]);
            putU32(raw + 264, lengths[i]);
            dataOffset += lengths[i];
        }
        // The directory CRC covers the bytes from 8 to the end of the directory, the way
        // readDirectory sums them.
        const uLong directoryCrc = ::crc32(::crc32(0L, Z_NULL, 0), bytes.data() + 8, static_cast<uInt>(bytes.size() - 8));
        putU32(bytes.data() + kDirectoryCrcAt, static_cast<uint32_t>(directoryCrc));
        // The seek back to the start lets the second pass overwrite the first pass's directory
        // after the copies left the position at the end.
        return std::fseek(out, 0, SEEK_SET) == 0 && writeAll(out, bytes.data(), bytes.size());
    };
    std::vector<uint32_t> crcs(sources.size(), 0);
    // The first pass writes zero CRCs only to put the data at its offsets; the second, after the
    // copies, stores the real CRCs.
    bool ok = writeDirectory(crcs);
    if (!ok) why = "cannot write " + temp;
    // Stops at the first failed copy, keeping the reason copyFile gave.
    for (size_t i = 0; ok && i < sources.size(); ++i) ok = copyFile(sources[i].path, lengths[i], out, crcs[i], why);
    if (ok && !writeDirectory(crcs)) {
        why = "cannot write " + temp;
        ok = false;
    }
    // Flushed and synced before the rename, so the name never points at a pack whose bytes are not
    // yet on disk.
    if (ok && (std::fflush(out) != 0 || ::fsync(fileno(out)) != 0)) {
        why = "cannot flush " + temp;
        ok = false;
    }
    // Closed on every path, so the descriptor never leaks; a close error is reported only if
    // nothing failed earlier.
    if (std::fclose(out) != 0 && ok) {
        why = "cannot close " + temp;
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), packPath.c_str()) != 0) {
        why = "cannot replace " + packPath;
        ok = false;
    }
    // On any failure the old pack at `packPath` stays as it was and the temporary file is removed.
    if (!ok) std::remove(temp.c_str());
    return ok;
}

bool collectFolder(const std::string& folder, const std::string& prefix, std::vector<Source>& out,
                   std::string& why) {
    namespace fs = std::filesystem;
    out.clear();
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    if (ec) {
        why = "cannot read folder " + folder;
        return false;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            why = "cannot walk folder " + folder;
            return false;
        }
        std::error_code sec;
        // symlink_status does not follow links: only regular files are packed, and an entry whose
        // status or relative path cannot be found is skipped rather than failing the walk.
        if (!fs::is_regular_file(it->symlink_status(sec)) || sec) continue;
        const std::string rel = fs::relative(it->path(), folder, sec).generic_string();
        if (sec) continue;
        // Names use '/' at every level: prefix "sprites" and file "cursor.spr" give
        // "sprites/cursor.spr".
        Source s{prefix.empty() ? rel : prefix + "/" + rel, it->path().string()};
        if (s.name.size() > kMaxNameChars) {
            why = "name longer than " + std::to_string(kMaxNameChars) + " characters: " + s.name;
            return false;
        }
        out.push_back(std::move(s));
    }
    // Sorted by name, byte by byte, so the pack's order does not depend on the order the folder
    // walk met its files.
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
    return true;
}

}  // namespace pack
