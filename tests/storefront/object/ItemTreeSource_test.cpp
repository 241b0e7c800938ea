// Folder trees and flat list sources over named lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storefront/core/memory/CNamedList.h"
#include "storefront/object/CItemTreeSource.h"

namespace {

// A list whose title is "Fonts List" and whose item 1 is reported unavailable. Every name is added
// with value 0.
class TitledList : public CNamedValueList {
public:
    TitledList(std::initializer_list<const char*> names) {
        for (const char* n : names) Add(n, 0);
    }
    void GetTitle(CRefString& out) const override { out = "Fonts List"; }
    bool IsItemAvailable(uint32_t i) const override { return i != 1; }
};

std::string TextOf(const CItemTreeSource& source, ItemHandle h) {
    CRefString out;
    source.GetText(out, h);
    return out.c_str();
}

std::string PathOf(const CItemTreeSource& source, ItemHandle h) {
    CRefString out;
    source.GetPath(out, h);
    return out.c_str();
}

// The children's texts of a handle, folders marked with a trailing "/".
std::string ChildrenOf(const CNamedListFolderTree& tree, ItemHandle h) {
    std::string out;
    for (uint32_t j = 0; j < tree.GetChildCount(h); ++j) {
        const ItemHandle child = tree.GetChild(h, j);
        if (!out.empty()) out += ",";
        out += TextOf(tree, child);
        // A child with children, or any handle at or above the list's count, is a folder. Item
        // handles are list indexes, so a folder is recognised by its handle even when it is empty.
        if (tree.GetChildCount(child) || child >= static_cast<ItemHandle>(tree.GetSourceList()->GetCount())) out += "/";
    }
    return out;
}

}  // namespace

// The root's children are the items without a folder, then the folders in the order they first
// appear. Folder names merge without regard to case, and a backslash is part of the name. A
// leading slash makes a folder with an empty name, shown as "/". An empty list still gives a root
// carrying the list's title.
TEST(FolderTree, BuildsFoldersInOrderOfFirstAppearance) {
    struct Case {
        const char* name;
        std::vector<const char*> items;
        std::string root;
    };
    const Case cases[] = {
        {"items before folders, folders unsorted", {"b/x", "a/y", "z"}, "z,b/,a/"},
        {"folders match without case", {"Fonts/Arial", "FONTS/Courier"}, "Fonts/"},
        {"backslash is no folder", {"Skins\\Blue"}, "Blue"},
        {"leading slash gives an empty folder", {"/top"}, "/"},
        {"empty list", {}, ""},
    };
    for (const Case& c : cases) {
        TitledList list({});
        for (const char* n : c.items) list.Add(n, 0);
        CNamedListFolderTree tree(&list);
        EXPECT_EQ(ChildrenOf(tree, tree.GetRoot()), c.root) << c.name;
        EXPECT_EQ(TextOf(tree, tree.GetRoot()), "Fonts List") << c.name;
    }
}

// Item handles are list indexes (z is 2, b/x is 0), while folders get handles of their own; the
// root's children here are z, b, a and Fonts. Inside Fonts the item Mono comes before the folder
// Sans. "fonts/Mono" lands in the folder first spelled "Fonts".
TEST(FolderTree, HandlesPathsAndParents) {
    TitledList list({"b/x", "a/y", "z", "Fonts/Sans/Arial", "fonts/Mono"});
    CNamedListFolderTree tree(&list);
    const ItemHandle root = tree.GetRoot();
    EXPECT_EQ(tree.GetChild(root, 0), 2);  // z
    const ItemHandle b = tree.GetChild(root, 1);
    EXPECT_EQ(TextOf(tree, b), "b");
    EXPECT_EQ(tree.GetParent(b), root);
    EXPECT_EQ(tree.GetChild(b, 0), 0);
    EXPECT_EQ(tree.GetParent(0), b);
    EXPECT_EQ(tree.GetParent(2), root);
    EXPECT_EQ(PathOf(tree, 3), "Fonts/Sans/Arial");
    EXPECT_EQ(PathOf(tree, 4), "Fonts/Mono");  // the folder keeps its first spelling
    EXPECT_EQ(PathOf(tree, root), "");
    EXPECT_EQ(tree.GetChildCount(3), 0u);
    EXPECT_EQ(ChildrenOf(tree, tree.GetChild(root, 3)), "Mono,Sans/");
    // An item's availability comes from the list; a folder counts as available.
    EXPECT_FALSE(tree.IsAvailable(1));
    EXPECT_TRUE(tree.IsAvailable(b));

    list.Clear();
    list.Add("only/one", 0);
    // Rebuild builds the tree again from the changed list, so the folders a, b and Fonts are gone.
    tree.Rebuild(&list);
    EXPECT_EQ(ChildrenOf(tree, tree.GetRoot()), "only/");
}

// A 300-character folder and a 300-character name come back whole in the 601-character path.
TEST(FolderTree, LongNamesAreNotCut) {
    const std::string folder(300, 'f');
    const std::string name = folder + "/" + std::string(300, 'n');
    TitledList list({name.c_str()});
    CNamedListFolderTree tree(&list);
    EXPECT_EQ(PathOf(tree, 0), name);
}

// The flat source has -1 as its root and as every item's parent, and the list indexes as the
// root's children. Items have no children, so GetChild answers -1. An item's path is its full
// name, slash included.
TEST(NamedListSource, ShowsTheListFlat) {
    TitledList list({"Fonts/Arial", "Mono"});
    CNamedListSource source(&list);
    EXPECT_EQ(source.GetRoot(), -1);
    EXPECT_EQ(source.GetChildCount(-1), 2u);
    EXPECT_EQ(source.GetChild(-1, 1), 1);
    EXPECT_EQ(source.GetChild(0, 0), -1);
    EXPECT_EQ(source.GetParent(1), -1);
    EXPECT_EQ(TextOf(source, -1), "Fonts List");
    EXPECT_EQ(PathOf(source, 0), "Fonts/Arial");
    EXPECT_FALSE(source.IsAvailable(1));
    EXPECT_EQ(source.GetSourceList(), &list);
}
