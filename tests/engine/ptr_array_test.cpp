// The engine's pointer array: step growth and shrink, removal of every equal entry, insertion.
#include "engine/base/PtrArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Small integers are turned into distinct pointer values so the array's contents can be checked as
// plain numbers; these pointers are never dereferenced.
void* ptr(intptr_t i) { return reinterpret_cast<void*>(i); }

// Reads the array back in index order through count and at, so a whole state can be compared
// against one vector.
std::vector<intptr_t> contents(const PtrArray& a) {
    std::vector<intptr_t> v;
    for (int32_t i = 0; i < a.count(); ++i) v.push_back(reinterpret_cast<intptr_t>(a.at(i)));
    return v;
}

TEST(PtrArray, GrowsAndShrinksByTheStep) {
    PtrArray a(4);
    EXPECT_EQ(a.capacity(), 0);
    for (int i = 1; i <= 5; ++i) a.append(ptr(i));
    // With a step of 4, the first four appends fill a capacity of 4, and the fifth grows it by one
    // step to 8.
    EXPECT_EQ(a.capacity(), 8);
    a.removeAt(0);  // 4 left: a whole step below 8
    EXPECT_EQ(a.capacity(), 4);
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{2, 3, 4, 5}));
    // Emptying the array is expected to free its storage completely (capacity 0), and a later
    // append must still work from that state.
    for (int i = 0; i < 4; ++i) a.removeAt(0);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 0);
    a.append(ptr(9));
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{9}));
}

TEST(PtrArray, RemoveTakesEveryEqualEntryAndKeepsOrder) {
    PtrArray a;
    for (intptr_t v : {1, 2, 1, 3, 1}) a.append(ptr(v));
    // From {1, 2, 1, 3, 1}, all three 1s go at once and 2 and 3 keep their order; removing 7,
    // which is absent, changes nothing.
    a.remove(ptr(1));
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{2, 3}));
    a.remove(ptr(7));
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{2, 3}));
    EXPECT_EQ(a.indexOf(ptr(3)), 1);
    EXPECT_FALSE(a.contains(ptr(1)));
}

TEST(PtrArray, InsertAtClampsAndShifts) {
    PtrArray a(2);
    // Traced: 2 at 0 gives {2}, 1 at 0 gives {1, 2}, 99 is clamped to the end giving {1, 2, 4}, 2
    // gives {1, 2, 3, 4}, and -5 is clamped to the front giving {0, 1, 2, 3, 4}.
    a.insertAt(0, ptr(2));
    a.insertAt(0, ptr(1));
    a.insertAt(99, ptr(4));
    a.insertAt(2, ptr(3));
    a.insertAt(-5, ptr(0));
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{0, 1, 2, 3, 4}));
    // Indices -1 and 5 (equal to the count) are out of range and must leave all five entries in
    // place.
    a.removeAt(-1);
    a.removeAt(5);
    EXPECT_EQ(a.count(), 5);
}

TEST(PtrArray, ResetKeepsStorageClearFreesIt) {
    PtrArray a;
    for (int i = 0; i < 20; ++i) a.append(ptr(i));
    a.reset();
    EXPECT_EQ(a.count(), 0);
    // Twenty appends with the default step leave 32 slots; reset only drops the entries, while
    // clear gives the storage back.
    EXPECT_EQ(a.capacity(), 32);
    a.clear();
    EXPECT_EQ(a.capacity(), 0);
}

}  // namespace
