/*
 * Tests LodList, a list of LodEntry records kept in ascending distance, where each entry links to
 * its previous and next entry and to its list. Pick returns the geometry of the last entry whose
 * distance is at or below the asked distance. Insert and Remove return 1 on success and 0 when
 * they refuse. The tests delete an entry only after removing it, or reinsert it elsewhere. Each
 * entry holds its own copy of the geometry it was given, and CopyFrom merges copies of another
 * list's entries into the sorted order.
 */
#include "engine/LodList.h"

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Geometry.h"

namespace {

std::vector<float> Distances(const LodList& list)
{
    std::vector<float> result;
    const LodEntry* previous = nullptr;
    for (const LodEntry* entry = list.First(); entry; entry = entry->Next()) {
        // Checks each entry's back link and list pointer while walking forward.
        EXPECT_EQ(entry->Previous(), previous);
        EXPECT_EQ(entry->List(), &list);
        result.push_back(entry->Distance());
        previous = entry;
    }
    return result;
}

TEST(LodListTest, PickTakesTheLastEntryWithinTheDistance)
{
    Geometry source;
    LodList list;
    auto* near = new LodEntry(&source, 10.0f);
    auto* middle = new LodEntry(&source, 50.0f);
    auto* far = new LodEntry(&source, 200.0f);
    // Inserted out of order; Insert places each one by distance.
    EXPECT_EQ(list.Insert(far), 1);
    EXPECT_EQ(list.Insert(near), 1);
    EXPECT_EQ(list.Insert(middle), 1);
    EXPECT_EQ(Distances(list), (std::vector<float>{10.0f, 50.0f, 200.0f}));

    struct Case {
        float distance;
        const Geometry* expected;
    };
    const Case cases[] = {
        {5.0f, nullptr},
        {10.0f, near->GetGeometry()},
        {60.0f, middle->GetGeometry()},
        {50.0f, middle->GetGeometry()},
        {1000.0f, far->GetGeometry()},
        {0.0f, nullptr},
        {-0.0f, nullptr},
        {std::numeric_limits<float>::quiet_NaN(), nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.distance);
        // 5 lies below the first distance and picks nothing; 60 lies between 50 and 200 and picks
        // the 50 entry; 0, -0 and NaN pick nothing.
        EXPECT_EQ(list.Pick(test.distance), test.expected);
    }
    // An empty list picks nothing.
    EXPECT_EQ(LodList().Pick(100.0f), nullptr);
}

TEST(LodListTest, InsertRefusesDistancesNotAboveZeroAndEntriesAlreadyInAList)
{
    Geometry source;
    LodList list;
    LodList other;
    for (float distance : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(distance);
        // Distances 0, -1 and NaN are refused; these entries live on the stack because the list
        // never takes them.
        LodEntry entry(&source, distance);
        EXPECT_EQ(list.Insert(&entry), 0);
    }
    EXPECT_EQ(list.Insert(nullptr), 0);

    auto* sole = new LodEntry(&source, 10.0f);
    EXPECT_EQ(list.Insert(sole), 1);
    // A second insertion of a sole entry would link it to itself.
    EXPECT_EQ(list.Insert(sole), 0);
    // An entry already in one list is refused by another list as well.
    EXPECT_EQ(other.Insert(sole), 0);
    // The refused insertions left its links untouched.
    EXPECT_EQ(sole->Next(), nullptr);
    EXPECT_EQ(list.Pick(20.0f), sole->GetGeometry());
    EXPECT_EQ(Distances(list), std::vector<float>{10.0f});
}

TEST(LodListTest, EqualDistancesGoAfterTheExistingOnes)
{
    Geometry source;
    LodList list;
    auto* first50 = new LodEntry(&source, 50.0f);
    auto* second50 = new LodEntry(&source, 50.0f);
    list.Insert(new LodEntry(&source, 10.0f));
    list.Insert(first50);
    list.Insert(second50);
    EXPECT_EQ(Distances(list), (std::vector<float>{10.0f, 50.0f, 50.0f}));
    // The later of two equal distances goes after the earlier one, and Pick at 50 takes the last
    // of them.
    EXPECT_EQ(first50->Next(), second50);
    EXPECT_EQ(list.Pick(50.0f), second50->GetGeometry());
}

// Entries that go last are appended; the others are placed by distance. The end of the list must follow every
// insertion and removal: after the last entry is removed, a new entry links to the one before it.
TEST(LodListTest, InsertAtTheEndAfterTheLastWasRemoved)
{
    Geometry source;
    LodList list;
    list.Insert(new LodEntry(&source, 10.0f));
    auto* last = new LodEntry(&source, 30.0f);
    list.Insert(last);
    // Once removed, the entry is deleted by unique_ptr at the end of the test.
    std::unique_ptr<LodEntry> removed(last);
    EXPECT_EQ(list.Remove(last), 1);
    auto* twenty = new LodEntry(&source, 20.0f);
    // 20 is placed after 10, now the end of the list.
    EXPECT_EQ(list.Insert(twenty), 1);
    EXPECT_EQ(Distances(list), (std::vector<float>{10.0f, 20.0f}));
    EXPECT_EQ(list.Pick(1000.0f), twenty->GetGeometry());

    // Duplicates, a new first entry and a new last entry, in mixed order.
    for (float distance : {40.0f, 5.0f, 25.0f, 40.0f, 1.0f, 50.0f})
        EXPECT_EQ(list.Insert(new LodEntry(&source, distance)), 1);
    EXPECT_EQ(Distances(list), (std::vector<float>{1.0f, 5.0f, 10.0f, 20.0f, 25.0f, 40.0f, 40.0f, 50.0f}));

    // Emptied and filled again.
    while (LodEntry* entry = list.First()) {
        // Each entry is unlinked before it is deleted.
        list.Remove(entry);
        delete entry;
    }
    EXPECT_EQ(list.Pick(1000.0f), nullptr);
    auto* only = new LodEntry(&source, 7.0f);
    // Inserting into the emptied list makes this entry the first.
    EXPECT_EQ(list.Insert(only), 1);
    EXPECT_EQ(list.First(), only);
    EXPECT_EQ(Distances(list), std::vector<float>{7.0f});
}

TEST(LodListTest, CopyFromMergesIntoAListThatHasEntries)
{
    Geometry source;
    LodList list;
    for (float distance : {15.0f, 30.0f})
        list.Insert(new LodEntry(&source, distance));
    LodList other;
    for (float distance : {10.0f, 20.0f, 30.0f, 40.0f})
        other.Insert(new LodEntry(&source, distance));
    // Copies of the other list's entries are merged in sorted order beside the existing ones, and
    // the source list is unchanged.
    list.CopyFrom(other);
    EXPECT_EQ(Distances(list), (std::vector<float>{10.0f, 15.0f, 20.0f, 30.0f, 30.0f, 40.0f}));
    EXPECT_EQ(Distances(other), (std::vector<float>{10.0f, 20.0f, 30.0f, 40.0f}));
}

TEST(LodListTest, RemoveHandsBackOnlyItsOwnEntries)
{
    Geometry source;
    LodList list;
    LodList other;
    auto* a = new LodEntry(&source, 10.0f);
    auto* b = new LodEntry(&source, 20.0f);
    auto* c = new LodEntry(&source, 30.0f);
    auto* foreign = new LodEntry(&source, 15.0f);
    list.Insert(a);
    list.Insert(b);
    list.Insert(c);
    other.Insert(foreign);

    // A foreign entry and null are both refused, and neither list changes.
    EXPECT_EQ(list.Remove(foreign), 0);
    EXPECT_EQ(list.Remove(nullptr), 0);
    EXPECT_EQ(Distances(list), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    EXPECT_EQ(Distances(other), std::vector<float>{15.0f});

    std::unique_ptr<LodEntry> removed(b);
    // Removal clears all three links of the entry.
    EXPECT_EQ(list.Remove(b), 1);
    EXPECT_EQ(b->List(), nullptr);
    EXPECT_EQ(b->Next(), nullptr);
    EXPECT_EQ(b->Previous(), nullptr);
    EXPECT_EQ(Distances(list), (std::vector<float>{10.0f, 30.0f}));
    // A second removal of the same entry is refused.
    EXPECT_EQ(list.Remove(b), 0);

    EXPECT_EQ(list.Remove(a), 1);
    delete a;
    // Removing the first entry makes the next one first.
    EXPECT_EQ(list.First(), c);
    EXPECT_EQ(Distances(list), std::vector<float>{30.0f});
    // A removed entry can go into another list.
    EXPECT_EQ(other.Insert(removed.release()), 1);
    EXPECT_EQ(Distances(other), (std::vector<float>{15.0f, 20.0f}));
}

TEST(LodListTest, EntriesHoldTheirOwnCopyOfTheGeometry)
{
    Geometry source(4, 2);
    source.vertices[3].position.Set(1.0f, 2.0f, 3.0f);
    LodEntry entry(&source, 10.0f);
    // The entry's geometry is a separate object with the source's counts and positions.
    ASSERT_NE(entry.GetGeometry(), nullptr);
    EXPECT_NE(entry.GetGeometry(), &source);
    EXPECT_EQ(entry.GetGeometry()->vertexCount, 4);
    EXPECT_EQ(entry.GetGeometry()->polygonCount, 2);
    EXPECT_EQ(entry.GetGeometry()->vertices[3].position, Vector3(1.0f, 2.0f, 3.0f));
    // A null source gives an empty geometry, not a null one.
    LodEntry empty(nullptr, 10.0f);
    EXPECT_EQ(empty.GetGeometry()->vertexCount, 0);

    LodList list;
    list.Insert(new LodEntry(&source, 20.0f));
    list.Insert(new LodEntry(&source, 5.0f));
    LodList copy;
    // The copied list holds new geometries, not those of the source list.
    copy.CopyFrom(list);
    EXPECT_EQ(Distances(copy), (std::vector<float>{5.0f, 20.0f}));
    EXPECT_NE(copy.First()->GetGeometry(), list.First()->GetGeometry());
    EXPECT_EQ(copy.First()->GetGeometry()->vertexCount, 4);
    // Copying a list from itself leaves it unchanged rather than doubling its entries.
    copy.CopyFrom(copy);
    EXPECT_EQ(Distances(copy), (std::vector<float>{5.0f, 20.0f}));
}

} // namespace
