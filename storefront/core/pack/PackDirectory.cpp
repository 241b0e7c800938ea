// The pack directory: mount groups as folder trees and lookups through the covering pack.
#include "storefront/core/pack/PackDirectory.h"

#include <string>

#include "storefront/core/files/CFileSpec.h"
#include "storefront/core/pack/CPackReader.h"
#include "storefront/core/files/FolderUtil.h"

// One directory serves the whole process and is created on first use.
CPackDirectory& CPackDirectory::Instance() {
    static CPackDirectory directory;
    return directory;
}

CPackDirectory::~CPackDirectory() { UnmountAll(); }

// Children are freed before their parent, each with the reader mounted on it.
void CPackDirectory::FreeNode(Node* node) {
    for (Node* child : node->children) FreeNode(child);
    delete node->pack;
    delete node;
}

// Readers displaced by later mounts at the same folder are deleted here too.
void CPackDirectory::UnmountAll() {
    for (Node* root : m_roots) FreeNode(root);
    m_roots.clear();
    for (CPackReader* reader : m_replaced) delete reader;
    m_replaced.clear();
}

// Matches one path component by exact length and without case, so "Music" finds "music" but "mus"
// does not.
CPackDirectory::Node* CPackDirectory::FindChild(const Node* node, const char* name, uint32_t length) {
    for (Node* child : node->children)
        if (child->name.Length() == length && folderutil::CompareNoCaseN(child->name.c_str(), name, length) == 0)
            return child;
    return nullptr;
}

// A new group is made on request or when none exists; otherwise the pack joins the newest group.
// The mount folder is split at "/" or "\" with empty parts skipped, so "a//b\" gives nodes a and
// b.
bool CPackDirectory::AddPack(const char* packPath, bool newRoot, uint32_t mode, const char* mountFolder, bool defer,
                             uint32_t openFlags) {
    const bool fresh = newRoot || m_roots.empty();
    Node* root = fresh ? new Node() : m_roots.back();
    Node* node = root;
    const char* p = mountFolder ? mountFolder : "";
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        const uint32_t length = static_cast<uint32_t>(end - p);
        if (length > 0) {
            Node* child = FindChild(node, p, length);
            if (!child) {
                child = new Node();
                child->parent = node;
                child->name.Assign(p, length);
                node->children.push_back(child);
            }
            node = child;
        }
        p = *end ? end + 1 : end;
    }
    auto* reader = new CPackReader();
    // Only a group created by this call is freed on failure. Folder nodes added to an existing
    // group remain.
    if (!reader->Open(packPath, mode, mountFolder, defer, openFlags)) {
        delete reader;
        if (fresh) FreeNode(root);
        return false;
    }
    // The newer reader answers lookups from now on, and the displaced one lives until UnmountAll.
    if (node->pack) m_replaced.push_back(node->pack);
    node->pack = reader;
    if (fresh) m_roots.push_back(root);
    return true;
}

// Walks the path's folder parts from the root, stops at the first missing one, and keeps the
// deepest pack seen. With packs at the root and "music", the path "music/a/x.ogg" stops at "a" and
// gives the music pack.
CPackReader* CPackDirectory::Covering(Node* root, const char* path, Node** reached) {
    CPackReader* candidate = root->pack;
    Node* node = root;
    Node* covering = root;
    const uint32_t folderLength = folderutil::FolderPartLength(path);
    uint32_t start = 0;
    for (uint32_t i = 0; i < folderLength; ++i) {
        if (path[i] != '/' && path[i] != '\\') continue;
        const uint32_t length = i - start;
        const char* component = path + start;
        start = i + 1;
        if (length == 0) continue;
        Node* child = FindChild(node, component, length);
        if (!child) break;
        node = child;
        if (node->pack) {
            candidate = node->pack;
            covering = node;
        }
    }
    if (reached) *reached = candidate ? covering : node;
    return candidate;
}

CStream* CPackDirectory::OpenEntry(const char* path, uint32_t mode) {
    if (!path) return nullptr;
    // Groups are searched newest first; if the covering pack cannot open the entry, older groups
    // get their turn.
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) {
        CPackReader* pack = Covering(*it, path, nullptr);
        if (!pack) continue;
        if (CStream* stream = pack->OpenEntry(path, mode)) return stream;
    }
    return nullptr;
}

bool CPackDirectory::Contains(const char* path) {
    if (!path) return false;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        if (CPackReader* pack = Covering(*it, path, nullptr)) return pack->Contains(path);
    return false;
}

bool CPackDirectory::IsWritable(const char* path, bool& writable) {
    writable = false;
    if (!path) return false;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        if (CPackReader* pack = Covering(*it, path, nullptr)) {
            writable = pack->IsWritable(path);
            return true;
        }
    return false;
}

uint64_t CPackDirectory::GetFileTime(const char* path) {
    if (!path) return 0;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        if (CPackReader* pack = Covering(*it, path, nullptr)) return pack->GetFileTime(path);
    return 0;
}

void CPackDirectory::ListNode(CFileVisitor& visitor, const CFileSpec& spec, const Node* node, const CRefString& path,
                              const CRefString& folder) {
    // A flag of 0 descends into every child, 1 skips children whose name starts with "-", and any
    // other value lists only this level.
    const uint32_t recursion = spec.GetFlags();
    const CRefString& base = spec.GetBaseName();
    for (const Node* child : node->children) {
        CRefString childPath(path);
        if (!childPath.IsEmpty()) childPath += '/';
        childPath.Append(child->name);
        // Only folders below the file spec's folder are its sub-folders.
        // Mount folders are folders of the virtual tree: offered when folders are asked for.
        if (spec.GetKind() == 1 && childPath.Length() > folder.Length() &&
            folderutil::CompareNoCaseN(childPath.c_str(), folder.c_str(), folder.Length()) == 0 &&
            folderutil::CompareNoCaseN(child->name.c_str(), base.c_str(), base.Length()) == 0)
            AddIfAbsent(visitor, spec.GetBareNames() ? child->name.c_str() : childPath.c_str(), 0, 0);
        if (recursion == 0 || (recursion == 1 && child->name.GetAt(0) != '-'))
            ListNode(visitor, spec, child, childPath, folder);
    }
    // The node's own pack lists its entries after all child folders have been visited.
    if (node->pack) node->pack->ListEntries(visitor, spec);
}

// The folder gets a trailing "/" so its last component is walked by Covering, and every group is
// listed, newest first.
void CPackDirectory::ListFiles(CFileVisitor& visitor, const CFileSpec& spec) {
    std::string folder(spec.GetFolder().c_str());
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) {
        Node* reached = nullptr;
        Covering(*it, folder.c_str(), &reached);
        // The path of the node reached, names joined by "/".
        CRefString path;
        std::vector<const Node*> chain;
        // The root has no parent and is left out, so the path holds only mount-folder names.
        for (const Node* n = reached; n && n->parent; n = n->parent) chain.push_back(n);
        for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
            if (!path.IsEmpty()) path += '/';
            path.Append((*c)->name);
        }
        ListNode(visitor, spec, reached, path, CRefString(folder.c_str()));
    }
}
