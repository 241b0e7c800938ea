// Path joining on 8-bit strings. Paths read may use '\' or '/'; the library writes '/'.
#include <cstring>

#include "storefront/core/text/CRefString.h"
#include "storefront/core/text/RefStringBlock.h"

namespace {

// Index of the last '\' or '/', or -1.
int32_t LastSeparator(const char* path) {
    int32_t last = -1;
    for (int32_t i = 0; path[i]; ++i)
        if (path[i] == '\\' || path[i] == '/') last = i;
    return last;
}

}  // namespace

void CRefString::AppendPath(const char* text) { AppendPath(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0); }

void CRefString::AppendPath(const char* text, uint32_t n) {
    const uint32_t len = Length();
    // A '/' is added only between a non-empty string and the text, and only when the string does
    // not already end in '/': "a" and "b" give "a/b", and so do "a/" and "b". A trailing '\' still
    // gets a '/' after it.
    if (len > 0 && GetAt(len - 1) != '/') {
        // Text lying inside this string is copied first, because appending the '/' changes this
        // string before the text is read.
        if (text && Owns(text)) {
            CRefString copy(text, n);
            AppendPath(copy.c_str(), n);
            return;
        }
        *this += '/';
    }
    if (text) AppendN(text, n);
}

void CRefString::AssignConcat(const char* folder, const char* name) {
    const CRefString keep(*this);  // either text may lie inside this string
    Set(folder);
    AppendPath(name);
}

void CRefString::AssignConcat3(const char* folder, const char* name, const char* extension) {
    const CRefString keep(*this);
    AssignConcat(folder, name);
    Append(extension);
}

// Joins the prefix, the path's folder, "-", the path's name and the suffixes: prefix "c", path
// "x/y" and suffix ".t" give "c/x/-y.t".
void CRefString::FlattenPath(const char* prefix, const char* path, const char* suffix, const char* suffix2) {
    const CRefString keep(*this);
    CRefString folder, name;
    SplitPath(path, &folder, &name);
    Set(prefix);
    AppendPath(folder.c_str());
    AppendPath("-");
    Append(name);
    Append(suffix);
    if (suffix2) Append(suffix2);
}

// The separator goes only between two non-empty parts; an empty other changes nothing.
void CRefString::AssignConcat(const char* separator, const CRefString& other) {
    if (other.IsEmpty()) return;
    if (!IsEmpty()) Append(separator);
    Append(other);
}

void SplitPath(const char* path, CRefString* folder, CRefString* name) {
    const char* p = path ? path : "";
    // With no separator (-1), name is the whole path. A separator at index 0 gives an empty
    // folder, so "/a" splits into "" and "a", and "dir/f.txt" splits into "dir" and "f.txt".
    const int32_t sep = LastSeparator(p);
    const CRefString keep(p);  // the outs may hold the path
    if (name) name->Set(keep.c_str() + sep + 1);
    if (folder) {
        if (sep > 0)
            folder->Assign(keep.c_str(), static_cast<uint32_t>(sep));
        else
            folder->Empty();
    }
}

void SplitPath(const CRefString& path, CRefString* folder, CRefString* name) {
    const CRefString keep(path);
    SplitPath(keep.c_str(), folder, name);
}
