// What list boxes and tree views read: named lists as a flat list under one root, or as a tree of
// folders split at "/" in their item names.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storefront/core/text/CRefString.h"

class CNamedList;

// An opaque handle: a root or folder value, or an item index (each source says which is which).
using ItemHandle = intptr_t;

class CItemTreeSource {
public:
    virtual ~CItemTreeSource() = default;

    virtual ItemHandle GetRoot() const = 0;
    virtual ItemHandle GetParent(ItemHandle handle) const = 0;
    virtual void GetText(CRefString& out, ItemHandle handle) const = 0;
    virtual void GetDisplayText(CRefString& out, ItemHandle handle) const { GetText(out, handle); }
    // Empty for the root; else the parent's path and "/" (unless the parent is the root), then the text.
    virtual void GetPath(CRefString& out, ItemHandle handle) const;
    virtual uint32_t GetChildCount(ItemHandle handle) const = 0;
    virtual ItemHandle GetChild(ItemHandle handle, uint32_t j) const = 0;
    virtual CNamedList* GetSourceList() const { return nullptr; }
    virtual bool IsEnabled(ItemHandle) const { return true; }
    virtual bool IsAvailable(ItemHandle) const { return true; }
};

// A named list shown flat: -1 is the root, any other handle an item index. The list is not owned.
class CNamedListSource : public CItemTreeSource {
public:
    explicit CNamedListSource(CNamedList* list) : m_List(list) {}

    ItemHandle GetRoot() const override { return -1; }
    ItemHandle GetParent(ItemHandle) const override { return -1; }
    void GetText(CRefString& out, ItemHandle handle) const override;
    void GetDisplayText(CRefString& out, ItemHandle handle) const override;
    uint32_t GetChildCount(ItemHandle handle) const override;
    ItemHandle GetChild(ItemHandle handle, uint32_t j) const override;
    CNamedList* GetSourceList() const override { return m_List; }
    bool IsEnabled(ItemHandle handle) const override;
    bool IsAvailable(ItemHandle handle) const override;

private:
    CNamedList* m_List;
};

// One folder of a folder tree: its name (one path segment), its subfolders in order of first
// appearance, and the indices of the items directly in it.
class CNamedListFolderNode {
public:
    CNamedListFolderNode(const CRefString& name, CNamedListFolderNode* parent) : m_Name(name), m_Parent(parent) {}

    const CRefString& GetName() const { return m_Name; }
    CNamedListFolderNode* GetParent() const { return m_Parent; }
    uint32_t GetSubfolderCount() const { return static_cast<uint32_t>(m_Subfolders.size()); }
    CNamedListFolderNode* GetSubfolder(uint32_t i) const { return m_Subfolders[i].get(); }
    uint32_t GetItemCount() const { return static_cast<uint32_t>(m_Items.size()); }
    uint32_t GetItem(uint32_t i) const { return m_Items[i]; }

    void AddItem(uint32_t index) { m_Items.push_back(index); }
    void SetName(const CRefString& name) { m_Name = name; }
    void Clear();
    // The folder of a path below this node ("a/b"), created where it is missing; folders match
    // without case and keep the spelling they were first met with.
    CNamedListFolderNode* FindOrCreate(const char* path, size_t length);

private:
    CRefString m_Name;
    std::vector<std::unique_ptr<CNamedListFolderNode>> m_Subfolders;
    std::vector<uint32_t> m_Items;
    CNamedListFolderNode* m_Parent;
};

// A named list shown as folders: item names are split at their last "/". A handle below the item
// count is an item index, any other handle the address of a folder node (never that small). The
// tree shows the list as it was when built; the list is not owned.
class CNamedListFolderTree : public CItemTreeSource {
public:
    explicit CNamedListFolderTree(CNamedList* list);
    ~CNamedListFolderTree() override = default;

    void Rebuild(CNamedList* list);

    ItemHandle GetRoot() const override { return NodeHandle(&m_Root); }
    ItemHandle GetParent(ItemHandle handle) const override;
    void GetText(CRefString& out, ItemHandle handle) const override;
    uint32_t GetChildCount(ItemHandle handle) const override;
    ItemHandle GetChild(ItemHandle handle, uint32_t j) const override;
    CNamedList* GetSourceList() const override { return m_List; }
    bool IsEnabled(ItemHandle handle) const override;
    bool IsAvailable(ItemHandle handle) const override;

    const CNamedListFolderNode& GetRootNode() const { return m_Root; }

private:
    static ItemHandle NodeHandle(const CNamedListFolderNode* node) { return reinterpret_cast<ItemHandle>(node); }
    bool IsItem(ItemHandle handle) const { return handle >= 0 && static_cast<uint64_t>(handle) < m_ItemCount; }
    static CNamedListFolderNode* NodeOf(ItemHandle handle) { return reinterpret_cast<CNamedListFolderNode*>(handle); }
    // The folder an item's name leads to; the root for a name without "/".
    CNamedListFolderNode* FolderOfItem(uint32_t index) const;
    void Build();

    CNamedList* m_List;
    uint32_t m_ItemCount = 0;
    // Asking for an item's parent may create its folder when the list changed since the build.
    mutable CNamedListFolderNode m_Root;
};
