// File specs and the add-once rule of every file visitor.
#include "storefront/core/files/CFileSpec.h"

CFileSpec::CFileSpec() = default;

void CFileSpec::AddExtension(const char* extension) {
    // Extensions beyond the fifth are ignored. A null extension counts as empty, and only one
    // leading dot is removed, so ".txt" becomes "txt".
    if (m_extensionCount >= kMaxExtensions) return;
    const char* e = extension ? extension : "";
    if (*e == '.') ++e;
    m_extensions[m_extensionCount++] = e;
}

void CFileSpec::SetNameAndExtension(const char* folder, const char* extension) {
    m_folder = folder;
    // Kind 0 lists files; the base name and earlier extensions are reset.
    m_kind = 0;
    m_baseName.Empty();
    m_extensionCount = 0;
    AddExtension(extension);
}

void CFileSpec::Set(const char* folder, bool dash) {
    m_folder = folder;
    // Kind 1 lists folders, with one empty extension.
    m_kind = 1;
    m_baseName = dash ? "-" : "";
    m_extensionCount = 0;
    AddExtension("");
}

bool AddIfAbsent(CFileVisitor& visitor, const char* name, uint32_t size, uint64_t time) {
    // Contains is checked first, so each name is added once. Reserved stays 0.
    if (visitor.Contains(name)) return false;
    CFileInfo info;
    info.size = size;
    info.time = time;
    visitor.Add(name, info);
    return true;
}
