// The process's mounted packs: a virtual folder tree per mount group, later groups first.
#pragma once

#include <cstdint>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CFileSpec;
class CFileVisitor;
class CPackReader;
class CStream;

class CPackDirectory {
public:
    static CPackDirectory& Instance();
    ~CPackDirectory();

    // Mounts one pack at a folder of a new or the last mount group; true when its reader opened.
    bool AddPack(const char* packPath, bool newRoot, uint32_t mode, const char* mountFolder, bool defer,
                 uint32_t openFlags);
    // A stream from the first covering pack, newest group first, that opens the entry.
    CStream* OpenEntry(const char* path, uint32_t mode);
    // These three ask the newest covering pack only; IsWritable answers whether one covers.
    bool Contains(const char* path);
    bool IsWritable(const char* path, bool& writable);
    uint64_t GetFileTime(const char* path);
    void ListFiles(CFileVisitor& visitor, const CFileSpec& spec);

    uint32_t GetRootCount() const { return static_cast<uint32_t>(m_roots.size()); }
    // Closes every pack and forgets every group (process exit, and tests).
    void UnmountAll();

private:
    struct Node {
        Node* parent = nullptr;
        CRefString name;
        std::vector<Node*> children;
        CPackReader* pack = nullptr;
    };

    CPackDirectory() = default;
    static void FreeNode(Node* node);
    static Node* FindChild(const Node* node, const char* name, uint32_t length);
    static CPackReader* Covering(Node* root, const char* path, Node** reached);
    void ListNode(CFileVisitor& visitor, const CFileSpec& spec, const Node* node, const CRefString& path,
                  const CRefString& folder);

    std::vector<Node*> m_roots;
    std::vector<CPackReader*> m_replaced;  // readers pushed off a node, kept for their open entries
};

// The start-up mounting: the program file, then the data folder's own pack, then the "RED"
// bundles (kind 0), then every "zip" pack under the data folder at the folder named like it.
// Runs once; a later call changes nothing and answers false.
bool LoadPacksInFolder(const char* dataFolder, uint32_t kind, bool skipZipScan);
// The file searched for a pack appended to the program (unless set, the module path that
// SetModulePath keeps, or else the running executable).
void SetPackModulePath(const char* path);
// Receives the progress texts of the mounting; none by default.
void SetPackStatusReporter(void (*reporter)(const char* text, int a, int b));
// Tests only: lets LoadPacksInFolder run again after UnmountAll.
void ResetPackMounting();
