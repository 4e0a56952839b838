/*
 * Checks PtrArray, an array of item pointers in which null slots are holes. Add fills the lowest
 * hole, Append adds after the last slot, SetAt places an item at an index and grows the array, and
 * Compact closes the holes. Capacity grows in steps of growBy, and sizes above kMaxSlots are
 * refused. The delete function passed at construction decides ownership: OwnedPtrArray with
 * RecordDelete logs each item it frees, so the tests see exactly when a removal, shrink, Clear or
 * destruction frees one, while NoDelete leaves items alone.
 */
#include "foundation/PtrArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Item {
    explicit Item(char name) : name(name) {}
    char name;
};

// Names of the items freed through RecordDelete, in order; SetUp empties it for each test.
std::vector<char> deleted;

void RecordDelete(Item* item) {
    deleted.push_back(item->name);
    delete item;
}

class PtrArrayTest : public ::testing::Test {
protected:
    void SetUp() override { deleted.clear(); }
};

// The slots as names, '-' for a null slot.
std::string Slots(const PtrArray<Item>& array) {
    std::string slots;
    // Count includes null slots, so holes show as '-'.
    for (unsigned i = 0; i < array.Count(); ++i) slots += array[i] == nullptr ? '-' : array[i]->name;
    return slots;
}

TEST_F(PtrArrayTest, NewArrayHasNoSlots) {
    PtrArray<Item> array(0, NoDelete);
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Capacity(), 0u);

    PtrArray<Item> sized(3, NoDelete);
    EXPECT_EQ(Slots(sized), "---");
    // A non-empty array starts with a capacity of 16, the default step, even when it holds only
    // three slots.
    EXPECT_EQ(sized.Capacity(), 16u);
}

TEST_F(PtrArrayTest, CapacityIsTheCountRoundedUpToTheStep) {
    const struct {
        uint16_t growBy;
        unsigned size;
        unsigned capacity;
    } cases[] = {
        {16, 1, 16}, {16, 16, 16}, {16, 17, 32}, {16, 0, 0}, {1, 5, 5}, {3, 4, 6}, {3, 6, 6}, {7, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.growBy << " size " << c.size);
        PtrArray<Item> array(0, NoDelete, c.growBy);
        // Capacity is the size rounded up to a multiple of the step: step 3 and size 4 give 6, and
        // size 0 gives no storage at all.
        array.SetSize(c.size);
        EXPECT_EQ(array.Count(), c.size);
        EXPECT_EQ(array.Capacity(), c.capacity);
    }
}

TEST_F(PtrArrayTest, AddingSeventeenItemsGrowsOnce) {
    OwnedPtrArray<Item> array(0, RecordDelete);
    // Each Add returns the slot it filled; the seventeenth passes the first 16-slot step, and the
    // capacity becomes 32.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(array.Add(new Item('a' + i)), static_cast<unsigned>(i));
    EXPECT_EQ(array.Count(), 17u);
    EXPECT_EQ(array.Capacity(), 32u);
    EXPECT_EQ(Slots(array), "abcdefghijklmnopq");
}

TEST_F(PtrArrayTest, RemoveAtLeavesAHoleThatAddReuses) {
    OwnedPtrArray<Item> array(0, RecordDelete);
    array.Add(new Item('A'));
    array.Add(new Item('B'));
    array.Add(new Item('C'));
    // RemoveAt frees the item through the delete function and nulls its slot without shifting
    // later ones; removing the same empty slot again frees nothing.
    array.RemoveAt(1);
    EXPECT_EQ(Slots(array), "A-C");
    EXPECT_EQ(deleted, std::vector<char>{'B'});
    array.RemoveAt(1);
    EXPECT_EQ(deleted, std::vector<char>{'B'});

    // Slot 1 is the lowest hole, so Add fills it instead of adding at the end.
    EXPECT_EQ(array.Add(new Item('D')), 1u);
    EXPECT_EQ(Slots(array), "ADC");
}

TEST_F(PtrArrayTest, AppendKeepsHoles) {
    PtrArray<Item> array(2, NoDelete);
    Item a('A');
    // Append ignores the two null slots and adds at index 2, while FindFreeSlot still reports slot
    // 0.
    EXPECT_EQ(array.Append(&a), 2u);
    EXPECT_EQ(Slots(array), "--A");
    EXPECT_EQ(array.FindFreeSlot(), 0u);
}

TEST_F(PtrArrayTest, SetAtGrowsAndMovesTheOccupant) {
    PtrArray<Item> array(0, NoDelete);
    Item a('A'), b('B'), c('C'), e('E'), f('F');
    array.Add(&a);
    array.Add(&b);
    array.Add(&c);
    // SetAt past the end grows the array to index 5, with holes at 3 and 4.
    array.SetAt(&e, 5);
    EXPECT_EQ(Slots(array), "ABC--E");
    // Slot 5 is taken by E, so E moves to the lowest free slot, 3, and F takes slot 5.
    array.SetAt(&f, 5);
    EXPECT_EQ(Slots(array), "ABCE-F");
}

TEST_F(PtrArrayTest, SetAtWithTheItemAlreadyInThatSlotListsItOnce) {
    OwnedPtrArray<Item> array(0, RecordDelete);
    Item* a = new Item('A');
    array.Add(new Item('X'));
    // Setting the item already in slot 1 does not move it to a free slot, so Clear later frees A
    // only once.
    array.SetAt(a, 1);
    array.SetAt(a, 1);
    EXPECT_EQ(Slots(array), "XA");
    array.Clear();
    EXPECT_EQ(deleted, (std::vector<char>{'X', 'A'}));
}

TEST_F(PtrArrayTest, CompactKeepsOrderAndDeletesNothing) {
    OwnedPtrArray<Item> array(0, RecordDelete);
    // Slots 1, 3 and 4 stay null.
    array.SetAt(new Item('A'), 0);
    array.SetAt(new Item('B'), 2);
    array.SetAt(new Item('C'), 5);
    ASSERT_EQ(Slots(array), "A-B--C");
    // Compact moves the items down in order without calling the delete function; they are freed
    // only later, by Clear.
    array.Compact();
    EXPECT_EQ(Slots(array), "ABC");
    EXPECT_TRUE(deleted.empty());
    array.Clear();
    EXPECT_EQ(deleted, (std::vector<char>{'A', 'B', 'C'}));
}

TEST_F(PtrArrayTest, CompactOfOnlyHolesEmptiesTheArray) {
    PtrArray<Item> array(20, NoDelete);
    // An array holding only holes compacts to no slots and releases its storage.
    array.Compact();
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Capacity(), 0u);
}

TEST_F(PtrArrayTest, ShrinkingDeletesOnlyWhatTheArrayOwns) {
    OwnedPtrArray<Item> owning(0, RecordDelete);
    owning.Add(new Item('A'));
    owning.Add(new Item('B'));
    // Shrinking an owning array frees the items cut off; a NoDelete array only drops the pointers,
    // and growing it again adds holes.
    owning.SetSize(1);
    EXPECT_EQ(deleted, std::vector<char>{'B'});
    EXPECT_EQ(Slots(owning), "A");

    Item a('A'), b('B');
    PtrArray<Item> borrowing(0, NoDelete);
    borrowing.Add(&a);
    borrowing.Add(&b);
    borrowing.SetSize(1);
    EXPECT_EQ(Slots(borrowing), "A");
    EXPECT_EQ(b.name, 'B');

    borrowing.SetSize(3);
    EXPECT_EQ(Slots(borrowing), "A--");
}

TEST_F(PtrArrayTest, DestructionDeletesOwnedItems) {
    {
        OwnedPtrArray<Item> array(0, RecordDelete);
        array.SetAt(new Item('A'), 1);
        array.Add(new Item('B'));
    }
    // Destruction frees items in slot order: B filled the hole at 0, ahead of A at 1.
    EXPECT_EQ(deleted, (std::vector<char>{'B', 'A'}));

    // DeleteItem frees C when this array goes out of scope.
    OwnedPtrArray<Item> standard(0, DeleteItem);
    standard.Add(new Item('C'));
}

TEST_F(PtrArrayTest, IndexOfAndFind) {
    PtrArray<Item> array(0, NoDelete);
    Item a('A'), b('B'), missing('M');
    array.Add(&a);
    array.Add(&b);
    array.Add(&a);
    // IndexOf returns the first matching slot, so the second a at slot 2 is never reported.
    EXPECT_EQ(array.IndexOf(&a), 0);
    EXPECT_EQ(array.IndexOf(&b), 1);
    EXPECT_EQ(array.IndexOf(&missing), -1);

    int index = 42;
    // Find leaves index untouched when the item is absent.
    EXPECT_FALSE(array.Find(&missing, index));
    EXPECT_EQ(index, 42);
    EXPECT_TRUE(array.Find(&b, index));
    EXPECT_EQ(index, 1);
}

// Adds go to the lowest null slot however that slot was emptied, also after the array has been filled far past
// it (the array keeps a hint of where the first null slot may be).
TEST_F(PtrArrayTest, AddFindsTheLowestNullSlotHoweverItWasEmptied) {
    std::vector<Item> items(40, Item('a'));
    Item extra('X'), late('Z');
    const struct {
        const char* name;
        std::function<void(PtrArray<Item>&)> empty;
        unsigned expected;
    } cases[] = {
        {"a null stored through operator[]", [](PtrArray<Item>& a) { a[5] = nullptr; }, 5},
        {"slots shifted down through operator[] as when a list entry moves",
         [](PtrArray<Item>& a) {
             // The shift copies pointers through operator[] without the array being told, leaving
             // only the last slot null, and Add must still find that slot.
             for (unsigned slot = 7; slot + 1 < a.Count(); ++slot) a[slot] = a[slot + 1];
             a[a.Count() - 1] = nullptr;
         },
         39},
        {"RemoveAt", [](PtrArray<Item>& a) { a.RemoveAt(12); }, 12},
        {"SetAt past the end", [&](PtrArray<Item>& a) { a.SetAt(&late, 45); }, 40},
        {"SetSize down and up", [](PtrArray<Item>& a) { a.SetSize(30), a.SetSize(35); }, 30},
        {"Compact after emptying through operator[]",
         [](PtrArray<Item>& a) {
             a[2] = nullptr;
             a.Compact();
             // Compact closes the hole at 2, leaving 39 items in slots 0 to 38; the two holes
             // added after them make 39 the first free slot.
             a.SetSize(a.Count() + 2);
         },
         39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh array of 40 items: SetAt at 45 leaves holes 40 to 44, and
        // shrinking to 30 then growing to 35 leaves 30 as the first hole.
        PtrArray<Item> array(0, NoDelete);
        for (auto& item : items) array.Add(&item);
        c.empty(array);
        EXPECT_EQ(array.Add(&extra), c.expected);
    }
}

TEST_F(PtrArrayTest, SetAtWithNullReturnsTheOccupantToTheFirstFreeSlot) {
    PtrArray<Item> array(0, NoDelete);
    Item a('A'), b('B'), c('C');
    array.Add(&a);
    array.Add(&b);
    array.Add(&c);
    // Nulling slot 1 makes it the first free slot, so B goes back to it and nothing changes.
    EXPECT_TRUE(array.SetAt(nullptr, 1));
    EXPECT_EQ(Slots(array), "ABC");
    array.RemoveAt(0);
    // Slot 0 is free now, so C moves there and slot 2 becomes the hole that the next Add fills.
    EXPECT_TRUE(array.SetAt(nullptr, 2));
    EXPECT_EQ(Slots(array), "CB-");
    EXPECT_EQ(array.Add(&a), 2u);
}

// Indexes read from files reach SetAt: -1, values that wrap the capacity rounding and sizes past the cap are
// refused and change nothing, on an owning array too.
TEST_F(PtrArrayTest, SizesPastTheCapAreRefused) {
    const unsigned cap = PtrArray<Item>::kMaxSlots;
    // Index cap needs cap + 1 slots, so it is refused along with every larger index.
    const unsigned indexes[] = {0xFFFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFEu, 0x80000000u, cap, cap + 1};
    OwnedPtrArray<Item> array(0, RecordDelete);
    array.Add(new Item('A'));
    array.Add(new Item('B'));
    Item z('Z');
    for (const unsigned index : indexes) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(array.SetAt(&z, index));
        // SetSize is refused only past the cap, because a size equal to it is allowed, as the next
        // test uses.
        if (index > cap) {
            EXPECT_FALSE(array.SetSize(index));
        }
        EXPECT_EQ(Slots(array), "AB");
        // After each refusal the two items, the capacity of 16 and the empty delete log are as
        // before.
        EXPECT_EQ(array.Capacity(), 16u);
        EXPECT_TRUE(deleted.empty());
    }
}

TEST_F(PtrArrayTest, AFullArrayAtTheCapRefusesToGrow) {
    const unsigned cap = PtrArray<Item>::kMaxSlots;
    const unsigned none = PtrArray<Item>::kNoSlot;
    PtrArray<Item> array(0, NoDelete);
    Item a('A'), b('B'), c('C');
    // With every slot filled there is no hole, so each adding call returns kNoSlot, and SetAt on
    // an occupied slot fails because its occupant has nowhere to go.
    ASSERT_TRUE(array.SetSize(cap));
    EXPECT_EQ(array.Capacity(), cap);
    for (unsigned i = 0; i < cap; ++i) array[i] = &a;
    EXPECT_EQ(array.FindFreeSlot(), none);
    EXPECT_EQ(array.Add(&b), none);
    EXPECT_EQ(array.Append(&b), none);
    EXPECT_FALSE(array.SetAt(&b, 3));
    EXPECT_EQ(array.Count(), cap);
    EXPECT_EQ(array.IndexOf(&b), -1);

    // Freeing slot 7 gives slot 3's occupant a place: SetAt moves it to 7, and the count stays at
    // the cap.
    array.RemoveAt(7);
    EXPECT_TRUE(array.SetAt(&c, 3));
    EXPECT_EQ(array[3], &c);
    EXPECT_EQ(array[7], &a);
    EXPECT_EQ(array.Count(), cap);
}

}  // namespace
