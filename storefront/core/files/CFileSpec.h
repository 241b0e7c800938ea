// A request for data files: folder, base name, kind, recursion and up to five extensions; and the
// visitor interface that folder enumeration reports files to.
#pragma once

#include <cstdint>

#include "storefront/core/text/CRefString.h"

class CFileSpec {
public:
    static constexpr uint32_t kMaxExtensions = 5;

    CFileSpec();

    void AddExtension(const char* extension);  // a leading "." is dropped; beyond five ignored
    void SetNameAndExtension(const char* folder, const char* extension);
    void Set(const char* folder, bool dash);  // lists folders; base "-" when dash
    void SetFolder(const char* folder) { m_folder = folder; }
    void SetBaseName(const char* base) { m_baseName = base; }
    void SetKind(uint32_t kind) { m_kind = kind; }
    void SetBareNames(uint32_t bare) { m_bareNames = bare; }
    // Recursion: 0 every sub-folder, 1 all but those beginning with "-", anything else none.
    void SetFlags(uint32_t recursion) { m_recursion = recursion; }
    uint32_t GetFlags() const { return m_recursion; }
    uint32_t GetKind() const { return m_kind; }
    uint32_t GetBareNames() const { return m_bareNames; }
    const CRefString& GetFolder() const { return m_folder; }
    const CRefString& GetBaseName() const { return m_baseName; }
    uint32_t GetExtensionCount() const { return m_extensionCount; }
    const CRefString& GetExtension(uint32_t i) const { return m_extensions[i]; }

private:
    uint32_t m_recursion = 1;
    uint32_t m_kind = 0;  // 0 files, 1 folders
    uint32_t m_bareNames = 0;
    CRefString m_folder;
    CRefString m_baseName;
    uint32_t m_extensionCount = 0;
    CRefString m_extensions[kMaxExtensions];
};

// What is known about a listed file. Times are file times (100 ns ticks since 1601, UTC).
struct CFileInfo {
    uint32_t size = 0;
    uint32_t reserved = 0;
    uint64_t time = 0;
};

class CFileVisitor {
public:
    virtual ~CFileVisitor() = default;
    virtual uint32_t GetCount() const = 0;
    virtual void Add(const char* name, const CFileInfo& info) = 0;
    virtual bool Contains(const char* name) const = 0;
};

// Adds the name only when the visitor does not hold it yet; answers whether it added.
bool AddIfAbsent(CFileVisitor& visitor, const char* name, uint32_t size, uint64_t time);

// Counts what it is offered and keeps nothing.
class CFileCountVisitor : public CFileVisitor {
public:
    uint32_t GetCount() const override { return m_count; }
    void Add(const char*, const CFileInfo&) override { ++m_count; }
    bool Contains(const char*) const override { return false; }

private:
    uint32_t m_count = 0;
};
