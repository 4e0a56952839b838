/*
 * Tests the CSpecPart defaults, its Reset, and its two fixed-size dependency lists, where the live
 * entries end at the first negative slot. The local Listed helper reads a list the same way, so
 * each check compares only the live part of the list and ignores stale values left behind it. The
 * cases cover which ids an add refuses, lookups that stop at the end mark, removals that keep the
 * order of what remains, an end mark other than -1, and a list filled to its last slot with no end
 * mark left.
 */
#include "spindrel/model/CSpecPart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids before the first negative slot.
std::vector<int32_t> Listed(const CSpecPart::DepList& list)
{
    std::vector<int32_t> ids;
    for (int32_t id : list) {
        // Any negative value ends the list, not only -1, so the ids written behind an end mark in
        // later tests stay hidden here.
        if (id < 0)
            break;
        ids.push_back(id);
    }
    return ids;
}

TEST(CSpecPart, NewPartHasTheDefaults)
{
    const CSpecPart part(7);
    EXPECT_STREQ(part.IgSound.c_str(), "None");
    EXPECT_STREQ(part.Name.c_str(), "New Part");
    EXPECT_STREQ(part.MeshName.c_str(), "");
    EXPECT_STREQ(part.MinCost.c_str(), "10");
    EXPECT_STREQ(part.MaxCost.c_str(), "100");
    EXPECT_EQ(part.Id, 7);
    EXPECT_EQ(part.Region, CSpecPart::kBody);
    EXPECT_EQ(part.Special, CSpecPart::kNoSpecial);
    // Every slot of both lists starts at -1, so a new part lists no dependencies.
    for (int slot = 0; slot < CSpecPart::kDepSlots; ++slot) {
        EXPECT_EQ(part.AttachDeps[slot], -1);
        EXPECT_EQ(part.RemoveDeps[slot], -1);
    }
    EXPECT_FALSE(part.Custom);
    EXPECT_TRUE(part.VIC);
    EXPECT_FALSE(part.AMEA);
    EXPECT_EQ(part.MutualExcMask, 0u);
}

TEST(CSpecPart, ResetKeepsTheMeshName)
{
    CSpecPart part(5);
    // The mesh name is set before Reset to show that it survives, while the id drops to 0 rather
    // than back to 5, and the name, lists and mask return to their defaults.
    part.MeshName = "$hood";
    part.Name = "Hood";
    part.AddAttachDep(9);
    part.MutualExcMask = 4;
    part.Reset();
    EXPECT_STREQ(part.MeshName.c_str(), "$hood");
    EXPECT_STREQ(part.Name.c_str(), "New Part");
    EXPECT_EQ(part.Id, 0);
    EXPECT_EQ(part.AttachDeps[0], -1);
    EXPECT_EQ(part.MutualExcMask, 0u);
}

TEST(CSpecPart, AddRefusesOwnIdNegativeIdsAndDuplicates)
{
    CSpecPart part(5);
    // The ids land in call order (3, then 0), so 0 counts as a real id. Only negative ids, the
    // part's own id 5 and ids already listed are refused.
    EXPECT_TRUE(part.AddAttachDep(3));
    EXPECT_TRUE(part.AddAttachDep(0));
    EXPECT_FALSE(part.AddAttachDep(3));
    EXPECT_FALSE(part.AddAttachDep(5));
    EXPECT_FALSE(part.AddAttachDep(-1));
    EXPECT_FALSE(part.AddAttachDep(-7));
    EXPECT_EQ(Listed(part.AttachDeps), (std::vector<int32_t>{3, 0}));
    // Adding attach dependencies leaves the remove list empty, because the two lists are kept
    // apart.
    EXPECT_EQ(Listed(part.RemoveDeps), std::vector<int32_t>{});

    EXPECT_TRUE(part.AddRemoveDep(8));
    EXPECT_FALSE(part.AddRemoveDep(5));
    EXPECT_EQ(Listed(part.RemoveDeps), std::vector<int32_t>{8});
    EXPECT_EQ(Listed(part.AttachDeps), (std::vector<int32_t>{3, 0}));
}

TEST(CSpecPart, HasFindsOnlyIdsBeforeTheEndMark)
{
    CSpecPart part(5);
    // As a file may leave it: 9 stands behind the end mark and is no longer listed.
    part.AttachDeps[0] = 2;
    // Slot 1 still holds -1, so the 9 in slot 2 lies behind the end mark.
    part.AttachDeps[2] = 9;
    part.RemoveDeps[0] = 5;
    EXPECT_TRUE(part.HasAttachDep(2));
    EXPECT_FALSE(part.HasAttachDep(9));
    EXPECT_FALSE(part.HasAttachDep(-1));
    // The own id 5 is written straight into the list, yet the lookup still does not report it.
    EXPECT_FALSE(part.HasRemoveDep(5));  // the own id never counts
    EXPECT_FALSE(part.HasRemoveDep(2));
}

TEST(CSpecPart, RemoveKeepsTheOrderOfTheRest)
{
    struct Case {
        const char* name;
        std::vector<int32_t> before;
        int32_t removed;
        bool result;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"middle", {1, 2, 3, 4}, 2, true, {1, 3, 4}},
        {"first", {1, 2, 3}, 1, true, {2, 3}},
        {"last", {1, 2, 3}, 3, true, {1, 2}},
        {"only", {4}, 4, true, {}},
        {"absent", {1, 2}, 9, false, {1, 2}},
        {"own id", {1, 5}, 5, false, {1, 5}},
        {"empty list", {}, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on both lists of a part with id 5, so in the "own id" case the 5 is
        // listed, yet the removal answers false and leaves the list as it was.
        for (bool attach : {true, false}) {
            CSpecPart part(5);
            CSpecPart::DepList& list = attach ? part.AttachDeps : part.RemoveDeps;
            // Only the leading slots get the case's ids; the rest stay -1 and mark the end.
            for (size_t slot = 0; slot < c.before.size(); ++slot)
                list[slot] = c.before[slot];
            const bool result = attach ? part.RemoveAttachDep(c.removed) : part.RemoveRemoveDep(c.removed);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(Listed(list), c.after);
        }
    }
}

TEST(CSpecPart, RemoveMovesAnOddEndMarkUp)
{
    CSpecPart part(5);
    part.AttachDeps[0] = 1;
    part.AttachDeps[1] = 2;
    // The end mark here is -9. Removing 1 moves 2 into slot 0 and moves the -9 itself into slot 1,
    // instead of writing a fresh -1 there.
    part.AttachDeps[2] = -9;
    part.AttachDeps[3] = 7;
    EXPECT_TRUE(part.RemoveAttachDep(1));
    EXPECT_EQ(part.AttachDeps[0], 2);
    EXPECT_EQ(part.AttachDeps[1], -9);
    EXPECT_EQ(Listed(part.AttachDeps), std::vector<int32_t>{2});
}

TEST(CSpecPart, ListsStayWithinTheirSlots)
{
    // The own id is -1000 so that none of the ids from 0 up is refused as the part's own.
    CSpecPart part(-1000);
    for (int32_t id = 0; id < CSpecPart::kDepSlots; ++id)
        ASSERT_TRUE(part.AddAttachDep(id)) << id;
    // The indexes 126 and 127 below take kDepSlots to be 128, with slot 127 as the last one.
    EXPECT_EQ(CSpecPart::DepCount(part.AttachDeps), CSpecPart::kDepSlots);
    // No end mark is left: a further id, new or known, is refused without a scan past the last slot.
    EXPECT_FALSE(part.AddAttachDep(500));
    EXPECT_FALSE(part.AddAttachDep(127));
    EXPECT_TRUE(part.HasAttachDep(127));
    EXPECT_FALSE(part.HasAttachDep(500));
    EXPECT_FALSE(part.RemoveAttachDep(500));

    // Removing from the full list shifts the rest down and gives it its end mark back in the last slot.
    EXPECT_TRUE(part.RemoveAttachDep(0));
    EXPECT_EQ(part.AttachDeps[0], 1);
    EXPECT_EQ(part.AttachDeps[126], 127);
    EXPECT_EQ(part.AttachDeps[127], -1);
    EXPECT_EQ(CSpecPart::DepCount(part.AttachDeps), CSpecPart::kDepSlots - 1);
    // The one slot freed takes exactly one new id, and it goes into slot 127.
    EXPECT_TRUE(part.AddAttachDep(500));
    EXPECT_EQ(part.AttachDeps[127], 500);

    EXPECT_TRUE(part.RemoveAttachDep(500));
    EXPECT_EQ(part.AttachDeps[127], -1);
}

}  // namespace
