// The flat list source, the folder tree over a named list and the shared path of a handle.
#include "storefront/object/CItemTreeSource.h"

#include <cstring>

#include "storefront/core/files/DiskPaths.h"
#include "storefront/core/memory/CNamedList.h"

// Recurses up to the root first, so the parts come out root to leaf: an item named a/b/c in the
// folder tree gives a, then a/b, then a/b/c.
void CItemTreeSource::GetPath(CRefString& out, ItemHandle handle) const {
    out.Empty();
    if (handle == GetRoot()) return;
    const ItemHandle parent = GetParent(handle);
    if (parent != GetRoot()) {
        GetPath(out, parent);
        out += "/";
    }
    CRefString text;
    GetText(text, handle);
    out += text;
}

void CNamedListSource::GetText(CRefString& out, ItemHandle handle) const {
    // Handle -1 is the root and shows the list's title.
    if (handle == -1) m_List->GetTitle(out);
    else m_List->GetItemNameString(out, static_cast<uint32_t>(handle));
}

void CNamedListSource::GetDisplayText(CRefString& out, ItemHandle handle) const {
    if (handle == -1) m_List->GetTitle(out);
    else m_List->GetItemDisplayName(out, static_cast<uint32_t>(handle));
}

// Only the root has children, one per list item; items are leaves.
uint32_t CNamedListSource::GetChildCount(ItemHandle handle) const { return handle == -1 ? m_List->GetCount() : 0; }

ItemHandle CNamedListSource::GetChild(ItemHandle handle, uint32_t j) const {
    // Under the root, j is itself the item index.
    return handle == -1 ? static_cast<ItemHandle>(j) : ItemHandle{-1};
}

bool CNamedListSource::IsEnabled(ItemHandle handle) const {
    // The root is always enabled; items ask the list.
    return handle == -1 || m_List->IsItemEnabled(static_cast<uint32_t>(handle));
}

bool CNamedListSource::IsAvailable(ItemHandle handle) const {
    return handle == -1 || m_List->IsItemAvailable(static_cast<uint32_t>(handle));
}

// Popping destroys each subfolder, and with it its own subtree, before the item indices are
// dropped.
void CNamedListFolderNode::Clear() {
    while (!m_Subfolders.empty()) m_Subfolders.pop_back();  // last to first
    m_Items.clear();
}

CNamedListFolderNode* CNamedListFolderNode::FindOrCreate(const char* path, size_t length) {
    CNamedListFolderNode* node = this;
    // Walks one segment per pass, comparing length first and then ignoring case: for Tools/Saws
    // with length 10, the first pass takes Tools and leaves length 4, and the second takes Saws
    // and returns.
    for (;;) {
        const char* slash = static_cast<const char*>(std::memchr(path, '/', length));
        const size_t segment = slash ? static_cast<size_t>(slash - path) : length;
        const CRefString name(path, static_cast<uint32_t>(segment));
        CNamedListFolderNode* next = nullptr;
        for (const auto& sub : node->m_Subfolders) {
            if (sub->m_Name.Length() == name.Length() && sub->m_Name.CompareNoCase(name) == 0) {
                next = sub.get();
                break;
            }
        }
        if (!next) {
            node->m_Subfolders.push_back(std::make_unique<CNamedListFolderNode>(name, node));
            next = node->m_Subfolders.back().get();
        }
        if (!slash) return next;
        node = next;
        path = slash + 1;
        length -= segment + 1;
    }
}

// The root starts unnamed and without a parent; Build names it after the list's title.
CNamedListFolderTree::CNamedListFolderTree(CNamedList* list) : m_List(list), m_Root(CRefString(), nullptr) { Build(); }

void CNamedListFolderTree::Rebuild(CNamedList* list) {
    // Clearing first frees the old folder nodes, so folder handles taken before a rebuild must not
    // be used after it.
    m_Root.Clear();
    m_List = list;
    Build();
}

void CNamedListFolderTree::Build() {
    // A null list builds an empty tree.
    m_ItemCount = m_List ? m_List->GetCount() : 0;
    CRefString title;
    if (m_List) m_List->GetTitle(title);
    m_Root.SetName(title);
    // Items are filed in index order, so each folder's item indices ascend.
    for (uint32_t i = 0; i < m_ItemCount; ++i) FolderOfItem(i)->AddItem(i);
}

CNamedListFolderNode* CNamedListFolderTree::FolderOfItem(uint32_t index) const {
    CRefString name;
    m_List->GetItemNameString(name, index);
    // The search runs back from the last character, and the folder path stops before the slash it
    // finds: a/b/c gives slash 3 and folder a/b, while a name with no slash stays in the root.
    const int32_t slash = name.Find(u'/', name.Length() ? name.Length() - 1 : 0, false);
    if (slash < 0) return &m_Root;
    return m_Root.FindOrCreate(name.c_str(), static_cast<size_t>(slash));
}

ItemHandle CNamedListFolderTree::GetParent(ItemHandle handle) const {
    if (IsItem(handle)) return NodeHandle(FolderOfItem(static_cast<uint32_t>(handle)));
    return NodeHandle(NodeOf(handle)->GetParent());
}

void CNamedListFolderTree::GetText(CRefString& out, ItemHandle handle) const {
    if (!IsItem(handle)) {
        out = NodeOf(handle)->GetName();
        return;
    }
    CRefString name;
    m_List->GetItemNameString(name, static_cast<uint32_t>(handle));
    // Only the last part of the name is shown, since the folders above supply the rest to GetPath.
    out = GetFileNamePart(name.c_str());
}

uint32_t CNamedListFolderTree::GetChildCount(ItemHandle handle) const {
    if (IsItem(handle)) return 0;
    const CNamedListFolderNode* node = NodeOf(handle);
    // Items come before subfolders, and GetChild numbers children the same way: with 2 items and 1
    // folder, j 2 is subfolder 0.
    return node->GetItemCount() + node->GetSubfolderCount();
}

ItemHandle CNamedListFolderTree::GetChild(ItemHandle handle, uint32_t j) const {
    if (IsItem(handle)) return 0;
    const CNamedListFolderNode* node = NodeOf(handle);
    if (j < node->GetItemCount()) return node->GetItem(j);
    return NodeHandle(node->GetSubfolder(j - node->GetItemCount()));
}

bool CNamedListFolderTree::IsEnabled(ItemHandle handle) const {
    // Folders, the root included, are always enabled.
    return !IsItem(handle) || m_List->IsItemEnabled(static_cast<uint32_t>(handle));
}

bool CNamedListFolderTree::IsAvailable(ItemHandle handle) const {
    return !IsItem(handle) || m_List->IsItemAvailable(static_cast<uint32_t>(handle));
}
