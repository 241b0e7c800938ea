// Paths are matched without case through the platform resolver before they reach the file system.
#include "storefront/core/files/FolderUtil.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "storefront/core/files/DiskPaths.h"

namespace folderutil {

namespace {
// Only ASCII A-Z is folded, so bytes above 127 compare exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

// This is the pointer distance to the name part: "a/b/c" gives 4, and no separator gives 0.
uint32_t FolderPartLength(const char* path) {
    if (!path) return 0;
    return static_cast<uint32_t>(GetFileNamePart(path) - path);
}

bool IsDirectory(const char* path) {
    struct stat st;
    return path && *path && ::stat(platform::resolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CompareNoCase(const char* a, const char* b) { return CompareNoCaseN(a, b, UINT32_MAX); }

std::string FoldedKey(const char* text) {
    std::string key(text ? text : "");
    for (char& c : key) c = Fold(c);
    return key;
}

// Null counts as "". Bytes compare unsigned, so 128 and above sort after ASCII. Equal terminators
// end the loop early, and n limits how many bytes are compared.
int CompareNoCaseN(const char* a, const char* b, uint32_t n) {
    a = a ? a : "";
    b = b ? b : "";
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Fold(a[i]));
        const unsigned char y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

void FatalStop(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_OK);
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit runs no atexit handlers or destructors and does not flush streams, hence the flushes
    // first.
    std::_Exit(-1);
}

}  // namespace folderutil
