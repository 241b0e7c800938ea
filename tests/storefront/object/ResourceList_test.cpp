// Resource lists over a temporary data root: scan, names, lazy loading, the cache fallback, new
// items, saving through the registry, and the registry's relocation and release.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ObjectTestClasses.h"
#include "storefront/core/files/CFileBuf.h"
#include "storefront/core/files/DataRoot.h"
#include "storefront/core/pack/PackDirectory.h"
#include "storefront/object/CActiveIds.h"
#include "storefront/object/CItemTreeSource.h"
#include "storefront/object/CListItemProperty.h"
#include "storefront/object/CObjectPointerHolder.h"
#include "storefront/object/CResourceList.h"
#include "storefront/object/CResourceListRegistry.h"
#include "storefront/object/ObjectSaving.h"

namespace {

// The default content of each file, a CTestThing with Width 7, used by Put when no bytes are
// given.
const char kThing[] = "CTestThing\r\n{\r\n\tWidth=7\r\n\tTitle=t\r\n\tScale=0.5\r\n}\r\n";

// A data root of its own for one test, given back at the end.
class DataRootScope {
public:
    // Points the data root at a scratch folder for the lifetime of the scope; the destructor puts
    // the previous root back for later tests.
    explicit DataRootScope(const char* name) : m_previous(DataRoot()), m_root(ScratchFolder(name)) {
        DataRoot() = m_root.c_str();
    }
    ~DataRootScope() { DataRoot() = m_previous; }
    // Creates any missing parent folders before writing, so a file can be placed deep below the
    // root in one call.
    void Put(const std::string& relative, const std::string& bytes = kThing) const {
        const std::filesystem::path path = std::filesystem::path(m_root) / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteFileBytes(path.string(), bytes);
    }
    std::string Path(const std::string& relative) const { return m_root + "/" + relative; }

private:
    CRefString m_previous;
    std::string m_root;
};

// Collects the item names in list order; calling GetCount is also what starts the scan.
std::vector<std::string> NamesOf(CResourceListBase& list) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetCount(); ++i) names.push_back(list.GetItemName(i));
    return names;
}

// Counts the post-load fix-ups it receives.
class CFixUpCounter : public CObject {
    OM_DECLARE_CLASS(CFixUpCounter)
public:
    CFixUpCounter() { InitPropertyDefaults(); }
    ~CFixUpCounter() override { DestroyProperties(); }
    // Counts each call and then runs the base fix-up, so the count shows how often the list fixed
    // the object up.
    void PostLoadFixup() override {
        ++m_FixUps;
        CObject::PostLoadFixup();
    }
    int m_FixUps = 0;
};
OM_IMPLEMENT_CLASS(CFixUpCounter, CObject, 1.0f, nullptr)

}  // namespace

// A name is the path below the base folder without the ".thing.txt" suffix. When names clash, the
// first in scan order wins, a leading '-' is dropped, and dash folders are not entered. With no
// matching file in the folder itself, names come from the ".property" files under its cache
// folder. "Resources|Forms" scans Resources/Forms but keeps "Forms/" in each name. The scan
// happens on first use, not in SetLocation.
TEST(ResourceList, ScansNamesBelowTheBaseFolder) {
    struct Case {
        const char* name;
        const char* location;
        std::vector<std::string> files;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"names without folder and suffix", "Resources",
         {"Resources/Foo.thing.txt", "Resources/Games/Bar.thing.txt", "Resources/Other.txt"}, {"Foo", "Games/Bar"}},
        // Of equal names the first in scan order stays: the disk walk goes by name without case,
        // and "-" comes before the letters.
        {"case and a leading dash give one item", "Resources",
         {"Resources/Foo.thing.txt", "Resources/foo.THING.txt", "Resources/-FOO.thing.txt", "Resources/-Baz.thing.txt"},
         {"Baz", "FOO"}},
        {"dash folders are not walked", "Resources", {"Resources/-old/Gone.thing.txt", "Resources/Kept.thing.txt"},
         {"Kept"}},
        {"cache fallback", "Resources", {"Cache/Resources/Cached.property", "Cache/Resources/Sub/Deep.property"},
         {"Cached", "Sub/Deep"}},
        {"cache fallback of a location with a separator", "Resources/", {"Cache/Resources/Cached.property"},
         {"Cached"}},
        {"cache fallback of a split location", "Resources|Forms", {"Cache/Resources/Forms/Main.property"},
         {"Forms/Main"}},
        {"split location keeps the folder in the name", "Resources|Forms",
         {"Resources/Forms/Main.thing.txt", "Resources/Top.thing.txt"}, {"Forms/Main"}},
        {"empty folder", "Resources", {}, {}},
    };
    for (const Case& c : cases) {
        DataRootScope root("resource_list_scan");
        for (const std::string& f : c.files) root.Put(f);
        CResourceList<CTestThing> list("thing.txt", "Test Things");
        list.SetLocation(nullptr, c.location, 0);
        EXPECT_FALSE(list.IsScanned()) << c.name;
        EXPECT_EQ(NamesOf(list), c.expected) << c.name;
        EXPECT_TRUE(list.IsScanned()) << c.name;
    }
}

// Names come back sorted. GetRecord loads an item on first use and returns the same object after
// that. An index past the end gives item 0, here Bar with Width 9. Broken lacks its closing brace
// and loads as null. File paths are given relative to the data root. PrepareItem sets state B and
// ClearStates clears it. Unload drops the loaded object.
TEST(ResourceList, LoadsItemsOnFirstUse) {
    DataRootScope root("resource_list_load");
    root.Put("Resources/Games/Foo.thing.txt");
    root.Put("Resources/Bar.thing.txt", "CTestThing\r\n{\r\n\tWidth=9\r\n}\r\n");
    root.Put("Resources/Broken.thing.txt", "CTestThing\r\n{\r\n\tWidth=9\r\n");
    CResourceList<CTestThing> list("thing.txt", "Test Things");
    list.SetLocation(nullptr, "Resources", 0);
    ASSERT_EQ(NamesOf(list), (std::vector<std::string>{"Bar", "Broken", "Games/Foo"}));
    EXPECT_FALSE(list.IsItemLoaded(2));

    CTestThing* foo = list.GetRecord(2);
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->m_Width, 7);
    EXPECT_TRUE(list.IsItemLoaded(2));
    EXPECT_EQ(list.GetRecord(2), foo);  // loaded once
    EXPECT_EQ(list.GetRecord(99)->m_Width, 9) << "an index past the end gives the first item";
    EXPECT_EQ(list.GetAt(1), nullptr) << "a file that does not read";

    CRefString path;
    list.GetFileOfEntry(2, path);
    EXPECT_STREQ(path.c_str(), "Resources/Games/Foo.thing.txt");
    EXPECT_TRUE(list.GetFileOfObject(foo, path));
    EXPECT_EQ(list.IndexOfObject(foo), 2);

    list.PrepareItem(2);
    EXPECT_TRUE(list.GetStateB(2));
    list.ClearStates();
    EXPECT_FALSE(list.GetStateB(2));
    list.Unload(2);
    EXPECT_FALSE(list.IsItemLoaded(2));

    CNamedListFolderTree* tree = list.GetFolderTree();
    ASSERT_NE(tree, nullptr);
    // The root of the folder tree has three children: Bar, Broken and the folder Games, which
    // holds Foo.
    EXPECT_EQ(tree->GetChildCount(tree->GetRoot()), 3u);  // Bar, Broken and the folder Games
}

// GetAt loads an item without fixing it up. GetAtAndFixUp fixes an item once, whether it is asked
// for once or twice, and sets state B. An index past the end means item 0. After Unload, the
// reloaded object is fixed up once more. A file of the wrong class answers null but is still
// marked. A list with no items answers null.
TEST(ResourceList, GetAtAndFixUpFixesEachLoadOnce) {
    DataRootScope root("resource_list_fixup");
    root.Put("Resources/First.counter.txt", "CFixUpCounter\r\n{\r\n}\r\n");
    root.Put("Resources/Second.counter.txt", "CFixUpCounter\r\n{\r\n}\r\n");
    root.Put("Resources/Wrong.counter.txt", "CTestThing\r\n{\r\n}\r\n");
    CResourceList<CFixUpCounter> list("counter.txt", "Fix-up Counters");
    list.SetLocation(nullptr, "Resources", 0);
    ASSERT_EQ(NamesOf(list), (std::vector<std::string>{"First", "Second", "Wrong"}));

    // Plain GetAt loads without fixing up; GetAtAndFixUp then fixes the loaded object once.
    auto* second = static_cast<CFixUpCounter*>(list.GetAt(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_FixUps, 0);
    EXPECT_FALSE(list.GetStateB(1));
    EXPECT_EQ(list.GetAtAndFixUp(1), second);
    EXPECT_EQ(list.GetAtAndFixUp(1), second);
    EXPECT_EQ(second->m_FixUps, 1);
    EXPECT_TRUE(list.GetStateB(1));

    // As GetAt: an index past the end is the first item.
    auto* first = static_cast<CFixUpCounter*>(list.GetAtAndFixUp(7));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, list.GetAt(0));
    EXPECT_EQ(first->m_FixUps, 1);
    EXPECT_TRUE(list.GetStateB(0));

    // The named-list hook does the same for an index inside the list, and nothing past its end.
    list.PrepareItem(0);
    list.PrepareItem(7);
    EXPECT_EQ(first->m_FixUps, 1);

    // A reloaded object is fixed up again, once.
    list.Unload(1);
    auto* reloaded = static_cast<CFixUpCounter*>(list.GetAtAndFixUp(1));
    ASSERT_NE(reloaded, nullptr);
    list.PrepareItem(1);
    EXPECT_EQ(reloaded->m_FixUps, 1);

    // A file that does not give an object is marked used and answers null.
    EXPECT_EQ(list.GetAtAndFixUp(2), nullptr);
    EXPECT_TRUE(list.GetStateB(2));

    CResourceList<CFixUpCounter> empty("counter.txt", "Empty Counters");
    empty.SetLocation(nullptr, "Nowhere", 0);
    EXPECT_EQ(empty.GetAtAndFixUp(0), nullptr);
}

// A file of another class still counts as an item, but it gives no object and is not marked as
// loaded.
TEST(ResourceList, RefusesAFileOfAnotherClass) {
    DataRootScope root("resource_list_class");
    root.Put("Resources/Odd.thing.txt", "CTestBase\r\n{\r\n\tA=4\r\n}\r\n");
    CResourceList<CTestThing> list("thing.txt", "Test Things");
    list.SetLocation(nullptr, "Resources", 0);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetAt(0), nullptr);
    EXPECT_FALSE(list.IsItemLoaded(0));
}

// CreateNew strips the suffix to get the name, appends the item after Zed at index 1, leaves the
// list unsorted, and writes the default object to its file. FindIndexByName ignores case.
// SaveObject then finds the list holding the object and rewrites that item's file; an object held
// by no list makes it fail.
TEST(ResourceList, CreateNewWritesItsFileAndSaveObjectFindsIt) {
    DataRootScope root("resource_list_add");
    root.Put("Resources/Zed.thing.txt");
    // A second list over the same folder with another suffix is present while SaveObject looks for
    // the list that owns the item.
    CResourceList<CTestBase> first("base.txt", "Test Bases");
    CResourceList<CTestThing> list("thing.txt", "Test Things");
    first.SetLocation(nullptr, "Resources", 0);
    list.SetLocation(nullptr, "Resources", 0);
    const int32_t at = list.CreateNew(CRefString("Item.thing.txt"));
    ASSERT_EQ(at, 1);
    EXPECT_STREQ(list.GetItemName(1), "Item");
    EXPECT_FALSE(list.IsSorted());
    EXPECT_EQ(list.FindIndexByName(CRefString("ITEM"), -1), 1);
    EXPECT_EQ(list.GetFolderTree()->GetChildCount(list.GetFolderTree()->GetRoot()), 2u);
    EXPECT_EQ(list.FindIndexByName(CRefString("Zed"), -1), 0);
    const std::string written = ReadFileBytes(root.Path("Resources/Item.thing.txt"));
    EXPECT_NE(written.find("Width=64"), std::string::npos) << written;

    CTestThing* item = list.GetRecord(1);
    item->m_Width = 12;
    EXPECT_TRUE(SaveObject(item));
    EXPECT_NE(ReadFileBytes(root.Path("Resources/Item.thing.txt")).find("Width=12"), std::string::npos);

    CTestThing stranger;
    EXPECT_FALSE(SaveObject(&stranger));
}

// Building a list registers it under its title with the folder "Resources"; RelocateAll sets every
// registered list to its folder, and ReleaseAll unloads their items. Calling SetLocation twice
// with the same title adds only one entry, and the list then scans Elsewhere.
TEST(ResourceListRegistry, RelocatesAndReleases) {
    DataRootScope root("resource_list_registry");
    root.Put("Resources/One.thing.txt");
    root.Put("Elsewhere/Two.thing.txt");
    CResourceList<CTestThing> list("thing.txt", "Registry Things");
    CResourceListRegistry& registry = GetResourceListRegistry();
    const int32_t index = registry.FindIndexByName("Registry Things", -1);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(registry.GetEntry(static_cast<uint32_t>(index)).m_Folder.c_str(), "Resources");

    registry.RelocateAll();
    ASSERT_EQ(NamesOf(list), std::vector<std::string>{"One"});
    ASSERT_NE(list.GetAt(0), nullptr);
    registry.ReleaseAll();
    EXPECT_FALSE(list.IsItemLoaded(0));

    // A title given with the location registers the list under it once, without a folder, so a
    // relocation leaves that location alone.
    list.SetLocation("Session Things", "Elsewhere", 0);
    list.SetLocation("Session Things", "Elsewhere", 0);
    uint32_t titled = 0;
    for (uint32_t i = 0; i < registry.GetCount(); ++i)
        if (registry.GetEntry(i).m_Category.CompareNoCase("Session Things") == 0) ++titled;
    EXPECT_EQ(titled, 1u);
    EXPECT_EQ(NamesOf(list), std::vector<std::string>{"Two"});
}

// The holder stores an object of the required class and returns it. For an object that is refused,
// and for null, it returns null and clears the slot rather than leaving the old pointer.
// CNullObjectHolder sets its slot to null even when given an object.
TEST(ObjectPointerHolder, TakesOnlyTheRequiredClass) {
    CTestLeft left;
    CTestThing thing;
    CObject* slot = &thing;
    CObjectPointerHolder holder(&slot, CTestBase::GetStaticClassInfo());
    EXPECT_EQ(holder.Set(&left), &left);
    EXPECT_EQ(slot, &left);
    EXPECT_EQ(holder.Set(&thing), nullptr);
    EXPECT_EQ(slot, nullptr);
    holder.Set(&left);
    EXPECT_EQ(holder.Set(nullptr), nullptr);
    EXPECT_EQ(slot, nullptr);

    CObject* none = &thing;
    CNullObjectHolder nullHolder(&none);
    EXPECT_EQ(nullHolder.Set(&left), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST(ObjectFiles, ReadFromAMountedPackAndNotWrittenOverIt) {
    DataRootScope root("object_files_pack");
    const std::string pack = root.Path("probe.zip");
    // An empty stored-zip pack (its end record alone), then one entry written into it.
    WriteFileBytes(pack, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    {
        CFileBuf writer;
        // The "pack;entry" form of the path writes the entry into the pack file.
        ASSERT_TRUE(writer.Open((pack + ";probe/thing.txt").c_str(), kFileWrite | kFileCreate));
        ASSERT_EQ(writer.Write(kThing, sizeof kThing - 1), sizeof kThing - 1);
        writer.Close();
    }
    // Mounts the pack at "/" and turns packs on, so "probe/thing.txt" is read from the pack rather
    // than from the disk.
    ASSERT_TRUE(CPackDirectory::Instance().AddPack(pack.c_str(), true, 0, "/", false, kFileVerbatim));
    PacksEnabled() = true;
    CObject* object = CreateObjectFromFile("probe/thing.txt", 0, true, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<CTestThing*>(object)->m_Width, 7);
    static_cast<CTestThing*>(object)->m_Width = 8;
    // The save fails because the path is covered by the mounted pack, and no loose file may appear
    // on disk in its place.
    EXPECT_FALSE(object->SaveToFile("probe/thing.txt", 0)) << "the covering pack is not writable";
    EXPECT_FALSE(std::filesystem::exists(root.Path("probe/thing.txt")));
    delete object;
    // Unmounts the pack and turns packs off again, so later tests read only from disk.
    CPackDirectory::Instance().UnmountAll();
    PacksEnabled() = false;

    // Relative paths are joined to the data root.
    root.Put("Plain/thing.txt");
    object = CreateObjectFromFile("Plain/thing.txt", 0, false, nullptr);
    ASSERT_NE(object, nullptr);
    delete object;
}

// Fill takes the Version Number of the records named Kelvane and Channel. An id with no record is
// 0, each id has a text form, and Fill(nullptr) sets the ids back to 0.
TEST(ActiveIds, NumbersFromTheVersionRecords) {
    DataRootScope root("active_ids");
    root.Put("Resources/Kelvane.version.txt", "CTestVersion\r\n{\r\n\tVersion Number=12\r\n}\r\n");
    root.Put("Resources/Channel.version.txt", "CTestVersion\r\n{\r\n\tVersion Number=3\r\n}\r\n");
    CResourceList<CTestVersion> versions("version.txt", "Test Versions");
    versions.SetLocation(nullptr, "Resources", 0);
    CActiveIds ids;
    ids.Fill(&versions);
    EXPECT_EQ(ids.GetKelvaneId(), 12u);
    EXPECT_EQ(ids.GetChannelId(), 3u);
    EXPECT_EQ(ids.GetApplicationId(), 0u) << "no record of that name";
    EXPECT_STREQ(ids.GetKelvaneIdText().c_str(), "12");
    ids.Fill(nullptr);
    EXPECT_EQ(ids.GetKelvaneId(), 0u);
}

TEST(ListItemAliasList, AnItemOfTheAliasListTakesTheEntryOfItsOwnName) {
    DataRootScope root("alias_list");
    root.Put("Resources/Second.skin.txt", "CTestSkin\r\n{\r\n\tChoice=\r\n}\r\n");
    root.Put("Resources/Third.skin.txt", "CTestSkin\r\n{\r\n\tChoice=\r\n}\r\n");
    CResourceList<CTestSkin> skins("skin.txt", "Test Skins");
    skins.SetLocation(nullptr, "Resources", 0);
    // Sets the alias list only while the two records load through GetRecord, and clears it
    // afterwards so that later reads of the Choice property do not use it.
    auto* choice = static_cast<CListItemPropertyBase*>(
        CTestSkin::GetStaticClassInfo()->FindProperty(CRefString("Choice"), nullptr));
    ASSERT_NE(choice, nullptr);
    choice->SetAliasList(&skins);
    const CTestSkin* second = skins.GetRecord(0);
    const CTestSkin* third = skins.GetRecord(1);
    choice->SetAliasList(nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(second->m_Choice, 1) << "named as the entry Second";
    EXPECT_EQ(third->m_Choice, 0) << "no entry of that name: stays at the first";
}

namespace {

// A list of every file of its folder that registers itself only when located with a title.
class CEveryFileList : public CResourceListBase {
public:
    // An empty suffix and no title: the list takes every file of its folder and is registered only
    // when SetLocation gives it a title.
    CEveryFileList() : CResourceListBase(&CTestThing::GetStaticClassInfo, "", nullptr, false) {}
};

}  // namespace

// With an empty suffix a name keeps its ending, a leading '-' is dropped ("-Arrow.txt" becomes
// "Cursors/Arrow.txt"), and a file without an ending, such as Busy, counts too. Locating the list
// with a title adds one registry entry at the previous end of the registry.
TEST(ResourceList, AnEmptySuffixTakesEveryFileAndLateRegistration) {
    DataRootScope root("resource_list_every");
    root.Put("Res/Cursors/-Arrow.txt");
    root.Put("Res/Cursors/Arrow.png");
    root.Put("Res/Busy");
    CEveryFileList list;
    CResourceListRegistry& registry = GetResourceListRegistry();
    const uint32_t before = registry.GetCount();
    list.SetLocation("Every File", "Res", 0);
    EXPECT_EQ(registry.GetCount(), before + 1);
    EXPECT_EQ(registry.FindIndexByName("Every File", -1), static_cast<int32_t>(before));
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"Busy", "Cursors/Arrow.png", "Cursors/Arrow.txt"}));
    CRefString path;
    list.GetFileOfEntry(0, path);
    EXPECT_STREQ(path.c_str(), "Res/Busy");
}
