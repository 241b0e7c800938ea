// Helpers for the file-layer tests: scratch folders, whole-file reads and writes, and stored-zip
// packs built byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPackReader;

// A fresh, empty folder named after the running test (relative to the working folder).
std::string ScratchFolder();
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

struct ZipItem {
    ZipItem(std::string n, std::string d, std::string local = "", std::string central = "")
        : name(std::move(n)), data(std::move(d)), localExtra(std::move(local)), centralExtra(std::move(central)) {}
    std::string name;
    std::string data;
    std::string localExtra;
    std::string centralExtra;
    uint16_t method = 0;
};

struct ZipLayout {
    uint32_t endSignature = 0x06054B50;
    int32_t countOverride = -1;          // entry count written in the end record
    int64_t directoryOffsetOverride = -1;
    std::string comment;                 // a zip comment after the end record
};

std::string BuildZip(const std::vector<ZipItem>& items, const ZipLayout& layout = {});
// A pack with no entries: the end record alone.
std::string EmptyZip(uint32_t endSignature = 0x06054B50);

// Puts the pack state back as a fresh process has it.
void ResetFileLayer();

// A whole file read through the file layer (packs first when enabled), or "<none>".
std::string ReadThrough(const char* path);
// A whole entry read through the reader, or "<none>" when it cannot be opened.
std::string ReadPackEntry(CPackReader& reader, const char* name);
// Whether a program is on the PATH.
bool HaveTool(const char* tool);
// Runs a shell command line; true when it exits with 0.
bool RunCommand(const std::string& command);
// The standard unzip's integrity test of a pack (the library's own end signature is swapped for the
// standard one on a copy first).
bool StandardToolAccepts(const std::string& path);
