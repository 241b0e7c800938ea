// The merged settings store: list precedence, names without regard to case, first of two wins.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "storefront/frontend/CNameValuePair.h"
#include "storefront/frontend/CNameValueStore.h"

namespace {

struct Pair {
    const char* name;
    const char* value;
};

// Owns one pair list per list name. Lookup's function reads lists_ through this, so a Lists object
// must outlive the store's use of it; declared before the store, it is destroyed after it.
class Lists {
public:
    void Add(const char* list, std::vector<Pair> pairs) {
        CNameValuePairList& l = lists_[list];
        // Repeated Add calls with one name append to the same list, which std::map's operator[]
        // creates on first use.
        for (const Pair& p : pairs) l.Append(new CNameValuePair(p.name, p.value));
    }
    CNameValueStore::ListLookup Lookup() const {
        return [this](const char* name) -> const CNameValuePairList* {
            auto it = lists_.find(name);
            // An unknown list name gives null, which Build skips.
            return it == lists_.end() ? nullptr : &it->second;
        };
    }

private:
    std::map<std::string, CNameValuePairList> lists_;
};

TEST(NameValueStore, PrecedenceCaseAndDuplicates) {
    Lists lists;
    lists.Add("Kelvane", {{"Colour", "k-colour"}, {"Speed", "1"}, {"Only", "kelvane"}});
    lists.Add("Channel", {{"colour", "c-colour"}, {"SPEED", "2"}});
    lists.Add("Application", {{"Speed", "12"}, {"speed", "13"}});
    lists.Add("Other", {{"Hidden", "x"}});
    CNameValueStore store;
    store.Build(lists.Lookup());
    const struct {
        const char* query;
        bool found;
        const char* value;
    } cases[] = {
        {"Colour", true, "c-colour"},   // channel over kelvane
        {"speed", true, "12"},          // application over both; first of two in one list
        {"ONLY", true, "kelvane"},      // capitals find small letters
        {"Hidden", false, ""},          // lists of other names are not consulted
        {"Missing", false, ""},
    };
    for (const auto& c : cases) {
        CRefString value;
        EXPECT_EQ(store.Find(c.query, value), c.found) << c.query;
        EXPECT_STREQ(value.c_str(), c.value) << c.query;
    }
    // Three distinct names are kept, Colour, Speed and Only. Case folds Speed, SPEED and speed
    // into one, and the Other list's Hidden is never read.
    EXPECT_EQ(store.GetCount(), 3u);
}

TEST(NameValueStore, MissingListsAreSkippedAndClearForgetsEverything) {
    Lists lists;
    lists.Add("Kelvane", {{"Speed", "1"}});
    CNameValueStore store;
    store.Build(lists.Lookup());
    CRefString value;
    EXPECT_TRUE(store.Find("speed", value));
    // Clear drops the pairs and the built flag, and Find on this store does not build it again.
    store.Clear();
    EXPECT_FALSE(store.IsBuilt());
    EXPECT_FALSE(store.Find("speed", value));
}

}  // namespace
