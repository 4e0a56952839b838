/*
 * Tests CSpindrelDoc, which holds the car fields and an array of CSpecPart pointers, through a
 * FakeShell that supplies options (pairDep, saveCompressed) and records each warning as a text and
 * title pair. The fixture writes parts straight into doc.Parts with Put, so only the call under
 * test changes the document, and Order reads the ids back in array order. The cases cover
 * region-based ids from NewPart, deletes that also strip the id from other parts' lists, paired
 * dependency edits and their line-length limit, moves, mutual exclusion bit sets, the modified
 * flag, and new, open and save. Saves write into a TempFolder. The unwritable-folder case runs in
 * a child process that drops root rights.
 */
#include "spindrel/model/CSpindrelDoc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <memory>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "spindrel/FakeShell.h"
#include "support/TempFolder.h"

namespace {

struct PartSeed {
    int32_t id;
    int32_t region;
};

// A document whose parts are put in place directly, so no operation under test has touched it yet.
class CSpindrelDocTest : public ::testing::Test {
protected:
    CSpecPart& Put(int32_t id, int32_t region = CSpecPart::kBody)
    {
        // No check is made on the id or region, so duplicate or out-of-range ids can be set up as
        // a file might hold them. The reference lets tests edit fields directly.
        auto* part = new CSpecPart(id);
        part->Region = region;
        doc.Parts.Append(part);
        return *part;
    }

    void PutAll(const std::vector<PartSeed>& seeds)
    {
        for (const PartSeed& seed : seeds)
            Put(seed.id, seed.region);
    }

    struct ExclusionTrio {
        CSpecPart& part;
        CSpecPart& other;
        CSpecPart& third;
    };

    // Parts 1, 2 and 3 of a new document, holding the given mutual exclusion masks.
    ExclusionTrio NewExclusionTrio(uint32_t partMask, uint32_t otherMask, uint32_t thirdMask)
    {
        // Emptying the document first gives the trio indexes 0 to 2 and ids 1 to 3, so each table
        // case starts fresh.
        doc.OnNewDocument();
        const ExclusionTrio trio{Put(1), Put(2), Put(3)};
        trio.part.MutualExcMask = partMask;
        trio.other.MutualExcMask = otherMask;
        trio.third.MutualExcMask = thirdMask;
        return trio;
    }

    // Ids in array order; 0 stands for a null slot.
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        for (unsigned index = 0; index < doc.Parts.Count(); ++index)
            ids.push_back(doc.Parts[index] == nullptr ? 0 : doc.Parts[index]->Id);
        return ids;
    }

    FakeShell shell;
    CSpindrelDoc doc{shell};
};

void SetList(CSpecPart::DepList& list, std::initializer_list<int32_t> ids)
{
    // Every slot is set to -1 before the ids are copied to the front, so the list ends right after
    // the last given id.
    list.fill(-1);
    std::copy(ids.begin(), ids.end(), list.begin());
}

std::vector<int32_t> Listed(const CSpecPart::DepList& list)
{
    std::vector<int32_t> ids;
    // CSpecPart::DepCount sets the length here, unlike the CSpecPart test's helper, which scans
    // for the first negative value itself.
    for (int slot = 0; slot < CSpecPart::DepCount(list); ++slot)
        ids.push_back(list[slot]);
    return ids;
}


// Engine parts 1 to count, then the body part 101.
std::vector<PartSeed> EnginePartsAndABodyPart(int count)
{
    // With count 100 this yields engine ids 1 to 100 plus body 101, so the engine's next id, 101,
    // is taken and NewPart must go on to 102.
    std::vector<PartSeed> seeds;
    for (int32_t id = 1; id <= count; ++id)
        seeds.push_back({id, CSpecPart::kEngine});
    seeds.push_back({101, CSpecPart::kBody});
    return seeds;
}

TEST_F(CSpindrelDocTest, NewPartNumbersByRegion)
{
    struct Case {
        const char* name;
        std::vector<PartSeed> existing;
        int32_t region;
        int32_t expectedId;
    };
    // The expected rule is as follows. The region bases are 1 (engine), 101 (body) and 1001
    // (rgear). The new id is one above the highest id in that region but never below its base, and
    // when that id is held by any part, the next unheld id is used. For example, rgear parts 1500
    // and 1002 give 1501, while an unknown region 7 counts from 0 and gives 1.
    const Case cases[] = {
        {"first engine part", {}, CSpecPart::kEngine, 1},
        {"first body part", {}, CSpecPart::kBody, 101},
        {"first rgear part", {}, CSpecPart::kRGear, 1001},
        {"after the region's highest id", {{1500, CSpecPart::kRGear}, {1002, CSpecPart::kRGear}}, CSpecPart::kRGear, 1501},
        {"a low body id does not lower the base", {{50, CSpecPart::kBody}}, CSpecPart::kBody, 101},
        {"other regions do not count", {{120, CSpecPart::kBody}, {3, CSpecPart::kEngine}}, CSpecPart::kEngine, 4},
        {"ids may run into the next region's range", {{150, CSpecPart::kEngine}}, CSpecPart::kEngine, 151},
        {"an unknown region counts from 0", {{5, CSpecPart::kEngine}}, 7, 1},
        // The region's next id taken by a part of another region: the next id no part has.
        {"the first body id is an engine part's", {{101, CSpecPart::kEngine}, {102, CSpecPart::kEngine}},
         CSpecPart::kBody, 103},
        {"past a run of taken ids to the first gap",
         {{101, CSpecPart::kEngine}, {102, CSpecPart::kRGear}, {104, CSpecPart::kEngine}}, CSpecPart::kBody, 103},
        {"an id left behind by a part moved to another region",
         {{1, CSpecPart::kEngine}, {2, CSpecPart::kEngine}, {3, CSpecPart::kBody}}, CSpecPart::kEngine, 4},
        {"an id two parts of a file share", {{101, CSpecPart::kEngine}, {101, CSpecPart::kRGear}}, CSpecPart::kBody,
         102},
        {"the 101st engine part", EnginePartsAndABodyPart(100), CSpecPart::kEngine, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        PutAll(c.existing);
        const int index = doc.NewPart(c.region);
        // With no null slots the part is appended, so its index equals the number of parts put in
        // before it.
        ASSERT_EQ(index, static_cast<int>(c.existing.size()));
        EXPECT_EQ(doc.Parts[index]->Id, c.expectedId);
        EXPECT_EQ(doc.Parts[index]->Region, c.region);
        EXPECT_STREQ(doc.Parts[index]->Name.c_str(), "New Part");
    }
}

TEST_F(CSpindrelDocTest, NewPartGivesUpWhenNoHigherIdExists)
{
    // No engine id lies above INT_MAX, so NewPart answers -1 and appends nothing, while a body
    // part still gets index 1.
    Put(INT_MAX, CSpecPart::kEngine);
    EXPECT_EQ(doc.NewPart(CSpecPart::kEngine), -1);
    EXPECT_EQ(doc.Parts.Count(), 1u);
    EXPECT_EQ(doc.NewPart(CSpecPart::kBody), 1);

    // The rule's id is the largest there is, and another region's part has it.
    doc.OnNewDocument();
    // The engine's next id would be INT_MAX, which the body part already holds, and no id lies
    // beyond it.
    Put(INT_MAX - 1, CSpecPart::kEngine);
    Put(INT_MAX, CSpecPart::kBody);
    EXPECT_EQ(doc.NewPart(CSpecPart::kEngine), -1);
    EXPECT_EQ(doc.Parts.Count(), 2u);
}

TEST_F(CSpindrelDocTest, NewPartFillsTheFirstNullSlot)
{
    PutAll({{101, CSpecPart::kBody}, {102, CSpecPart::kBody}, {103, CSpecPart::kBody}});
    // The part in slot 1 goes into a unique_ptr before its slot is nulled. NewPart then reuses
    // index 1 instead of appending and numbers the part 104, one above the body maximum of 103.
    std::unique_ptr<CSpecPart> taken(doc.Parts[1]);
    doc.Parts[1] = nullptr;
    EXPECT_EQ(doc.NewPart(CSpecPart::kBody), 1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{101, 104, 103}));
}

TEST_F(CSpindrelDocTest, FindPartTakesTheFirstWithTheId)
{
    // Two parts share id 7, and FindPart returns the earlier one in array order.
    CSpecPart& first = Put(7);
    Put(7, CSpecPart::kEngine);
    EXPECT_EQ(doc.FindPart(7), &first);
    EXPECT_EQ(doc.FindPart(8), nullptr);
}

TEST_F(CSpindrelDocTest, DeletePartStripsItsIdAndClosesTheGap)
{
    CSpecPart& a = Put(1);
    CSpecPart& b = Put(2);
    CSpecPart& c = Put(3);
    // Both copies of 2 in a's list are removed, leaving only 3.
    SetList(a.AttachDeps, {2, 3, 2});  // a file may list an id twice
    SetList(c.RemoveDeps, {4, 2});
    b.MutualExcMask = 1;
    c.MutualExcMask = 1;

    doc.DeletePart(2);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Listed(a.AttachDeps), std::vector<int32_t>{3});
    EXPECT_EQ(Listed(c.RemoveDeps), std::vector<int32_t>{4});
    // The set has no other member left, yet its bit stays.
    EXPECT_EQ(c.MutualExcMask, 1u);
}

TEST_F(CSpindrelDocTest, DeletePartOfAnUnknownIdStillStripsIt)
{
    CSpecPart& a = Put(1);
    SetList(a.AttachDeps, {9, 4});
    // No part has id 9, yet a's list still loses it and the array is unchanged.
    doc.DeletePart(9);
    EXPECT_EQ(Order(), std::vector<int32_t>{1});
    EXPECT_EQ(Listed(a.AttachDeps), std::vector<int32_t>{4});
}

TEST_F(CSpindrelDocTest, PairedDependencyEdits)
{
    using Edit = bool (CSpindrelDoc::*)(CSpecPart&, int32_t);
    struct Lists {
        std::vector<int32_t> attach;
        std::vector<int32_t> remove;
    };
    struct Case {
        const char* name;
        bool pairDep;
        Edit edit;
        int32_t id;
        Lists partBefore, otherBefore;
        bool result;
        Lists partAfter, otherAfter;
    };
    // part has id 1, other has id 2.
    const Case cases[] = {
        {"add attach, unpaired", false, &CSpindrelDoc::AddAttachDep, 2, {}, {}, true, {{2}, {}}, {}},
        {"add attach, paired", true, &CSpindrelDoc::AddAttachDep, 2, {}, {}, true, {{2}, {}}, {{}, {1}}},
        {"add remove, paired", true, &CSpindrelDoc::AddRemoveDep, 2, {}, {}, true, {{}, {2}}, {{1}, {}}},
        {"remove attach, paired", true, &CSpindrelDoc::RemoveAttachDep, 2, {{5, 2, 6}, {}}, {{}, {1, 7}}, true,
         {{5, 6}, {}}, {{}, {7}}},
        {"remove remove, paired", true, &CSpindrelDoc::RemoveRemoveDep, 2, {{}, {2}}, {{1}, {}}, true, {}, {}},
        {"remove remove, unpaired", false, &CSpindrelDoc::RemoveRemoveDep, 2, {{}, {2}}, {{1}, {}}, true, {},
         {{1}, {}}},
        {"paired edit made although the first was refused", true, &CSpindrelDoc::AddAttachDep, 2, {{2}, {}}, {},
         false, {{2}, {}}, {{}, {1}}},
        {"own id, unpaired", false, &CSpindrelDoc::AddAttachDep, 1, {}, {}, false, {}, {}},
        {"own id, paired", true, &CSpindrelDoc::AddAttachDep, 1, {}, {}, false, {}, {}},
        {"no part has the id, paired", true, &CSpindrelDoc::AddAttachDep, 9, {}, {}, true, {{9}, {}}, {}},
        {"remove of an unknown id, paired", true, &CSpindrelDoc::RemoveRemoveDep, 9, {}, {}, false, {}, {}},
    };
    auto fill = [](CSpecPart& part, const Lists& lists) {
        for (int32_t id : lists.attach)
            part.AttachDeps[CSpecPart::DepCount(part.AttachDeps)] = id;
        for (int32_t id : lists.remove)
            part.RemoveDeps[CSpecPart::DepCount(part.RemoveDeps)] = id;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        CSpecPart& part = Put(1);
        CSpecPart& other = Put(2);
        fill(part, c.partBefore);
        fill(other, c.otherBefore);
        // The shell is asked per edit whether to pair, so each case sets its own answer.
        shell.pairDep = c.pairDep;

        EXPECT_EQ((doc.*c.edit)(part, c.id), c.result);
        EXPECT_EQ(Listed(part.AttachDeps), c.partAfter.attach);
        EXPECT_EQ(Listed(part.RemoveDeps), c.partAfter.remove);
        EXPECT_EQ(Listed(other.AttachDeps), c.otherAfter.attach);
        EXPECT_EQ(Listed(other.RemoveDeps), c.otherAfter.remove);
        // The flag is expected exactly when any of the four lists changed, so the
        // refused-but-paired case still counts as modified.
        const bool changed = c.partBefore.attach != c.partAfter.attach || c.partBefore.remove != c.partAfter.remove ||
                             c.otherBefore.attach != c.otherAfter.attach ||
                             c.otherBefore.remove != c.otherAfter.remove;
        EXPECT_EQ(doc.IsModified(), changed);
    }
}

// A paired edit that would make either part's list line longer than the reader keeps is undone on both parts:
// 126 six-digit ids take 1,017 characters after "RemoveDep: ", a 127th 1,025.
TEST_F(CSpindrelDocTest, PairedEditsThatWouldNotFitTheirLineAreUndoneOnBothParts)
{
    shell.pairDep = true;
    CSpecPart& part = Put(100000);
    CSpecPart& other = Put(100001);
    for (int slot = 0; slot < 126; ++slot)
        other.RemoveDeps[static_cast<size_t>(slot)] = 200000 + slot;
    const CSpecPart::DepList full = other.RemoveDeps;

    // Pairing would add part's id to other.RemoveDeps as a 127th six-digit id, 1,025 characters
    // long, so neither list changes, the flag stays clear and one warning is shown.
    EXPECT_FALSE(doc.AddAttachDep(part, 100001));
    EXPECT_TRUE(Listed(part.AttachDeps).empty());
    EXPECT_EQ(other.RemoveDeps, full);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(shell.warnings.size(), 1u);
    EXPECT_EQ(shell.warnings[0].first, "The dependency list would make a line of 1025 characters; a line of the "
                                       ".spec text holds at most 1023.");

    // The other way round the lists that grow have room: taken.
    EXPECT_TRUE(doc.AddRemoveDep(part, 100001));
    EXPECT_EQ(Listed(part.RemoveDeps), std::vector<int32_t>{100001});
    EXPECT_EQ(Listed(other.AttachDeps), std::vector<int32_t>{100000});
    EXPECT_EQ(shell.warnings.size(), 1u);

    // A shorter list is always taken, though it was too long to begin with.
    other.RemoveDeps[126] = 200126;
    EXPECT_TRUE(doc.RemoveRemoveDep(other, 200000));
    EXPECT_EQ(CSpecPart::DepCount(other.RemoveDeps), 126);
}

TEST_F(CSpindrelDocTest, MovePartLandsBesideTheTarget)
{
    struct Case {
        const char* name;
        std::vector<int32_t> before;
        int32_t moved, target;
        std::vector<int32_t> after;
    };
    // A part moved onto a later part lands after it, and one moved onto an earlier part lands
    // before it. An unknown id on either side changes nothing.
    const Case cases[] = {
        {"first onto third lands after it", {1, 2, 3}, 1, 3, {2, 3, 1}},
        {"third onto first lands before it", {1, 2, 3}, 3, 1, {3, 1, 2}},
        {"down by one", {1, 2, 3}, 1, 2, {2, 1, 3}},
        {"up by one", {1, 2, 3}, 2, 1, {2, 1, 3}},
        {"onto itself", {1, 2, 3}, 2, 2, {1, 2, 3}},
        {"unknown moved part", {1, 2, 3}, 9, 1, {1, 2, 3}},
        {"unknown target", {1, 2, 3}, 1, 9, {1, 2, 3}},
        // 0 marks a null slot; the carry stops there and the array is compacted afterwards.
        {"a null slot is absorbed", {1, 0, 2, 3}, 3, 1, {3, 1, 2}},
        {"down past a null slot", {1, 0, 2, 3}, 1, 2, {2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        for (int32_t id : c.before) {
            // A 0 in the case appends a null slot instead of a part.
            if (id == 0)
                doc.Parts.Append(nullptr);
            else
                Put(id);
        }
        doc.MovePart(c.moved, c.target);
        EXPECT_EQ(Order(), c.after);
    }
}

TEST_F(CSpindrelDocTest, MutualExclusionJoins)
{
    struct Case {
        const char* name;
        uint32_t partMask, otherMask, thirdMask;
        bool result;
        uint32_t partAfter, otherAfter;
    };
    // Bits are counted from 0. In the second case the third part holds bits 0, 1 and 3, so the
    // first free bit is 2, mask 4. Masks 5 and 4 already share bit 2, so that case is refused. A
    // part with no sets takes all of the other's (6), and in the last case the other gives up 6
    // and takes part's mask 1.
    const Case cases[] = {
        {"both without sets get the first free bit", 0, 0, 0, true, 1, 1},
        {"a bit held by a third part is passed over", 0, 0, 1 | 2 | 8, true, 4, 4},
        {"already sharing a set", 5, 4, 0, false, 5, 4},
        {"a part without sets joins all of the other's", 0, 6, 0, true, 6, 6},
        {"the other leaves its own sets for part's", 1, 6, 0, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [part, other, third] = NewExclusionTrio(c.partMask, c.otherMask, c.thirdMask);
        // The other part is named by its id 2, not passed by reference.
        EXPECT_EQ(doc.AddMutualExclusion(part, 2), c.result);
        EXPECT_EQ(part.MutualExcMask, c.partAfter);
        EXPECT_EQ(other.MutualExcMask, c.otherAfter);
        EXPECT_EQ(third.MutualExcMask, c.thirdMask);
        EXPECT_EQ(doc.IsModified(), c.result);
    }
    EXPECT_TRUE(shell.warnings.empty());
}

TEST_F(CSpindrelDocTest, MutualExclusionJoiningTwiceIsRefused)
{
    CSpecPart& part = Put(1);
    Put(2);
    // After the first join both parts share a bit, so the second join is refused.
    EXPECT_TRUE(doc.AddMutualExclusion(part, 2));
    EXPECT_FALSE(doc.AddMutualExclusion(part, 2));
}

TEST_F(CSpindrelDocTest, MutualExclusionWithItselfOrAMissingPartChangesNothing)
{
    CSpecPart& part = Put(1);
    // Both the part's own id 1 and the missing id 9 are refused.
    EXPECT_FALSE(doc.AddMutualExclusion(part, 1));
    EXPECT_FALSE(doc.AddMutualExclusion(part, 9));
    EXPECT_FALSE(doc.RemoveMutualExclusion(part, 9));
    EXPECT_EQ(part.MutualExcMask, 0u);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CSpindrelDocTest, MutualExclusionHasThirtyOneSets)
{
    // Bits 0 to 30 each held by one part; bit 31 is never handed out.
    for (int bit = 0; bit < 31; ++bit)
        Put(100 + bit).MutualExcMask = uint32_t{1} << bit;
    // Parts 100 to 130 hold bits 0 to 30, so no free bit is left for the pair.
    CSpecPart& part = Put(1);
    CSpecPart& other = Put(2);
    EXPECT_FALSE(doc.AddMutualExclusion(part, 2));
    ASSERT_EQ(shell.warnings.size(), 1u);
    EXPECT_EQ(shell.warnings[0].first, "Too many Mutual Exclusive sets!");
    EXPECT_EQ(shell.warnings[0].second, "Error");
    EXPECT_EQ(part.MutualExcMask, 0u);
    EXPECT_EQ(other.MutualExcMask, 0u);
    EXPECT_FALSE(doc.IsModified());

    // One set freed (bit 17) is the one the next pair gets.
    doc.FindPart(117)->MutualExcMask = 0;
    EXPECT_TRUE(doc.AddMutualExclusion(part, 2));
    EXPECT_EQ(part.MutualExcMask, uint32_t{1} << 17);
    EXPECT_EQ(other.MutualExcMask, uint32_t{1} << 17);
}

TEST_F(CSpindrelDocTest, MutualExclusionRemoval)
{
    struct Case {
        const char* name;
        uint32_t partMask, otherMask, thirdMask;
        uint32_t partAfter;
    };
    // In each case other ends with mask 0 and third is untouched. Part loses its whole mask in the
    // first and third cases, and keeps all of mask 3 in the second, where third also holds one of
    // part's bits.
    const Case cases[] = {
        {"a set of two dissolves", 1, 1, 0, 0},
        {"part keeps a set that a third part shares", 3, 1, 2, 3},
        {"a third part of another set does not count", 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [part, other, third] = NewExclusionTrio(c.partMask, c.otherMask, c.thirdMask);
        EXPECT_TRUE(doc.RemoveMutualExclusion(part, 2));
        EXPECT_EQ(part.MutualExcMask, c.partAfter);
        EXPECT_EQ(other.MutualExcMask, 0u);
        EXPECT_EQ(third.MutualExcMask, c.thirdMask);
    }
}

TEST_F(CSpindrelDocTest, EditsMarkTheDocumentModified)
{
    struct Case {
        const char* name;
        void (*edit)(CSpindrelDoc&);
        bool modified;
    };
    // The fixture below holds parts 1 and 2 (Body), 1 listing 2 as attach dependency, both in set bit 0.
    const Case cases[] = {
        {"new part", [](CSpindrelDoc& d) { d.NewPart(CSpecPart::kEngine); }, true},
        {"delete part", [](CSpindrelDoc& d) { d.DeletePart(2); }, true},
        {"delete of an id nobody knows", [](CSpindrelDoc& d) { d.DeletePart(9); }, false},
        {"add dependency", [](CSpindrelDoc& d) { d.AddRemoveDep(*d.FindPart(1), 2); }, true},
        {"refused dependency", [](CSpindrelDoc& d) { d.AddAttachDep(*d.FindPart(1), 2); }, false},
        {"remove dependency", [](CSpindrelDoc& d) { d.RemoveAttachDep(*d.FindPart(1), 2); }, true},
        {"move", [](CSpindrelDoc& d) { d.MovePart(1, 2); }, true},
        {"move onto itself", [](CSpindrelDoc& d) { d.MovePart(1, 1); }, false},
        {"leave a set", [](CSpindrelDoc& d) { d.RemoveMutualExclusion(*d.FindPart(1), 2); }, true},
        {"refused set", [](CSpindrelDoc& d) { d.AddMutualExclusion(*d.FindPart(1), 2); }, false},
        {"form edit in place", [](CSpindrelDoc& d) { d.SetModifiedFlag(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        CSpecPart& one = Put(1);
        CSpecPart& two = Put(2);
        one.AttachDeps[0] = 2;
        one.MutualExcMask = 1;
        two.MutualExcMask = 1;
        ASSERT_FALSE(doc.IsModified());
        c.edit(doc);
        EXPECT_EQ(doc.IsModified(), c.modified);
    }
}

TEST_F(CSpindrelDocTest, NewDocumentEmptiesAllButTheFolder)
{
    doc.CarName = "Rig";
    doc.Car3dFile = "Rig.3ds";
    doc.CarID = "12";
    doc.CarMinSkill = 3;
    doc.Directory = "D:\\Cars\\Rig\\";
    Put(1);
    doc.SetModifiedFlag();

    // Only Directory survives; the car fields, parts, path name and flag are all reset.
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(doc.CarName.IsEmpty());
    EXPECT_TRUE(doc.Car3dFile.IsEmpty());
    EXPECT_TRUE(doc.CarID.IsEmpty());
    EXPECT_EQ(doc.CarMinSkill, 0);
    EXPECT_EQ(doc.Parts.Count(), 0u);
    EXPECT_STREQ(doc.Directory.c_str(), "D:\\Cars\\Rig\\");
    EXPECT_TRUE(doc.PathName().IsEmpty());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CSpindrelDocTest, DirectoryFromPath)
{
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"D:\\Data\\Cars\\Rusty\\Rusty.spec", "D:\\Data\\Cars\\Rusty\\"},
        {"/home/me/cars/a.spec", "/home/me/cars/"},
        {"Data\\Cars/mixed.spec", "Data\\Cars/"},
        {"plain.spec", "./"},  // a file named without a folder is in the working folder
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        doc.SetDirectoryFromPath(c.path);
        EXPECT_STREQ(doc.Directory.c_str(), c.directory);
    }
}

TEST_F(CSpindrelDocTest, SaveWritesTheFileAndClearsTheFlag)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "Rig.spec").string();
    doc.CarName = "Rig";
    // NewPart alone marks the document modified. The engine part gets id 1, which the file writes
    // as "0001".
    doc.NewPart(CSpecPart::kEngine);
    ASSERT_TRUE(doc.IsModified());

    std::string error;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), &error)) << error;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_STREQ(doc.PathName().c_str(), path.c_str());
    EXPECT_EQ(std::string(doc.Directory.c_str()), folder.Path().string() + "/");
    const std::string longForm = folder.ReadFile("Rig.spec");
    // The long form puts each field on its own line, ending in CR LF, while the compressed form
    // joins the fields on one line with " / ".
    EXPECT_NE(longForm.find("Part#: 0001\r\nName: \"New Part\" Stock\r\n"), std::string::npos);

    shell.saveCompressed = true;
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str(), &error)) << error;
    EXPECT_NE(folder.ReadFile("Rig.spec").find("Part#: 0001 / Name: \"New Part\" Stock / Region: Engine / "),
              std::string::npos);
}

TEST_F(CSpindrelDocTest, SaveThatCannotBeWrittenIsReported)
{
    TempFolder folder;
    const std::string good = (folder.Path() / "Rig.spec").string();
    // The first save sets the path name and folder, and the failed save later must leave both as
    // they were.
    ASSERT_TRUE(doc.OnSaveDocument(good.c_str()));
    Put(1);
    doc.SetModifiedFlag();

    // The "missing" folder does not exist, and the failed save must neither create it nor clear
    // the flag.
    const std::string bad = (folder.Path() / "missing" / "Rig.spec").string();
    std::string error;
    EXPECT_FALSE(doc.OnSaveDocument(bad.c_str(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_STREQ(doc.PathName().c_str(), good.c_str());
    EXPECT_EQ(std::string(doc.Directory.c_str()), folder.Path().string() + "/");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

// Runs check as a user without root's rights, in a child process that gives them up when the test runs as root
// (root writes into any folder). The answer is check's, or -1 when the child could not run it.
int AsOrdinaryUser(const std::function<int()>& check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // Supplementary groups and the gid are dropped while still root, because setgid fails once
        // the uid is no longer root. Exit code 255 marks a failed drop, so check must not return
        // 255 itself.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(255);
        ::_exit(check());
    }
    int status = 0;
    // A child that failed to start, was killed by a signal or exited with 255 gives -1.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// A writable file in a folder the user cannot write: no temporary file can be made beside it, and the file is
// not written in place either (a write that failed half way would leave neither the old file nor the new).
TEST_F(CSpindrelDocTest, AFileInAFolderTheUserCannotWriteIsLeftAlone)
{
    TempFolder folder;
    const std::string before = "Car: \"Before\"\r\n";
    const std::filesystem::path spec = folder.WriteFile("sealed/Rig.spec", before);
    // The outer folder gets 0755 so the dropped user can reach the file, the file itself stays
    // writable, and only its folder is made read-only.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(spec.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(spec.parent_path().c_str(), 0555), 0);

    // 0 when the save is refused for want of a temporary file and the document stays modified.
    const int outcome = AsOrdinaryUser([&] {
        FakeShell userShell;
        CSpindrelDoc user(userShell);
        user.CarName = "After";
        user.SetModifiedFlag();
        std::string error;
        const bool refused = !user.OnSaveDocument(spec.string().c_str(), &error);
        // 0 only when the save fails, the document stays modified and the error starts with the
        // temporary-file message.
        return refused && user.IsModified() && error.starts_with("cannot create a temporary file beside") ? 0 : 1;
    });
    ::chmod(spec.parent_path().c_str(), 0755);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(folder.ReadFile("sealed/Rig.spec"), before);
    // The folder still holds exactly one entry, so no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(spec.parent_path()), {}), 1);
}

TEST_F(CSpindrelDocTest, OpenReplacesThePartsAndKeepsCarFieldsTheFileLacks)
{
    TempFolder folder;
    // The file names a CarID and two parts but no car name; only the first part carries a Region
    // line.
    folder.WriteFile("cars/rusty.spec",
                     "CarID: 7\r\n"
                     "Part#: 0001\r\nRegion: Engine\r\n"
                     "Part#: 0101\r\n");
    doc.CarName = "Earlier";
    Put(55);
    doc.SetModifiedFlag();

    const std::string path = (folder.Path() / "cars" / "rusty.spec").string();
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    // Part 55 is gone, since opening replaces all parts, while CarName keeps its old value because
    // the file has no car name.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 101}));
    EXPECT_EQ(doc.Parts[0]->Region, CSpecPart::kEngine);
    EXPECT_STREQ(doc.CarID.c_str(), "7");
    EXPECT_STREQ(doc.CarName.c_str(), "Earlier");
    EXPECT_EQ(std::string(doc.Directory.c_str()), folder.Path().string() + "/cars/");
    EXPECT_STREQ(doc.PathName().c_str(), path.c_str());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CSpindrelDocTest, OpenOfAFileThatCannotBeReadKeepsTheDocument)
{
    TempFolder folder;
    Put(55);
    doc.SetModifiedFlag();
    // A missing file, a folder, a name that differs only in case, and an empty path all fail,
    // leaving the parts, the flag and the empty path name as they were.
    EXPECT_FALSE(doc.OnOpenDocument((folder.Path() / "none.spec").string().c_str()));
    EXPECT_FALSE(doc.OnOpenDocument(folder.Path().string().c_str()));
    // The path the user gave names its file as it stands: a file whose name differs only in case is another one.
    folder.WriteFile("rusty.spec", "Part#: 0001\r\n");
    EXPECT_FALSE(doc.OnOpenDocument((folder.Path() / "Rusty.SPEC").string().c_str()));
    EXPECT_FALSE(doc.OnOpenDocument(""));
    EXPECT_EQ(Order(), (std::vector<int32_t>{55}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.PathName().IsEmpty());
}

}  // namespace

namespace {

TEST_F(CSpindrelDocTest, TextSettersRefuseWhatTheSpecTextCannotCarry)
{
    CSpecPart& part = Put(1, CSpecPart::kEngine);
    part.MeshName = "#block";
    // The flag is cleared first so the refusals below can be shown to leave it clear.
    doc.SetModifiedFlag(false);

    // A space in the mesh name, a double quote in the car name and a comma in the cost are each
    // refused, and the warnings follow in call order, each naming its field.
    EXPECT_FALSE(doc.SetPartText(part, SpecField::MeshName, "#big block"));
    EXPECT_STREQ(part.MeshName.c_str(), "#block");
    EXPECT_FALSE(doc.SetCarText(SpecField::CarName, "The \"Rig\""));
    EXPECT_TRUE(doc.CarName.IsEmpty());
    EXPECT_FALSE(doc.SetPartText(part, SpecField::MinCost, "1,5"));
    EXPECT_STREQ(part.MinCost.c_str(), "10");
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(shell.warnings.size(), 3u);
    EXPECT_NE(shell.warnings[0].first.find("mesh name"), std::string::npos);
    EXPECT_NE(shell.warnings[1].first.find("car name"), std::string::npos);
    EXPECT_NE(shell.warnings[2].first.find("minimum cost"), std::string::npos);

    // A value that only differs in case is a change.
    EXPECT_TRUE(doc.SetPartText(part, SpecField::MeshName, "#BLOCK"));
    EXPECT_STREQ(part.MeshName.c_str(), "#BLOCK");
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    // Setting the value it already holds answers true but leaves the flag clear.
    EXPECT_TRUE(doc.SetPartText(part, SpecField::MeshName, "#BLOCK"));
    EXPECT_FALSE(doc.IsModified());
    // A value longer than its line could hold is refused like one the text cannot carry: "Car: " and the quotes
    // take 7 characters besides the name.
    EXPECT_FALSE(doc.SetCarText(SpecField::CarName, std::string(1017, 'R').c_str()));
    EXPECT_TRUE(doc.CarName.IsEmpty());
    EXPECT_FALSE(doc.IsModified());
    ASSERT_EQ(shell.warnings.size(), 4u);
    EXPECT_EQ(shell.warnings[3].first,
              "The car name would make a line of 1024 characters; a line of the .spec text holds at most 1023.");
    EXPECT_TRUE(doc.SetCarText(SpecField::CarName, std::string(1016, 'R').c_str()));
    EXPECT_EQ(doc.CarName.Length(), 1016);

    // The rule the setters apply, asked without applying it: the same answer, nothing changed, nothing shown.
    doc.SetModifiedFlag(false);
    // TextRefusal returns the warning text, or an empty string when the value is allowed. A null
    // part stands for a car field.
    EXPECT_EQ(doc.TextRefusal(nullptr, SpecField::CarName, std::string(1017, 'S').c_str()),
              "The car name would make a line of 1024 characters; a line of the .spec text holds at most 1023.");
    EXPECT_EQ(doc.TextRefusal(&part, SpecField::Name, "a \"b\""),
              "The part name cannot hold a double quote or a line break.");
    EXPECT_EQ(doc.TextRefusal(&part, SpecField::MaxCost, "1500"), "");
    EXPECT_EQ(doc.CarName.Length(), 1016);
    EXPECT_STREQ(part.MaxCost.c_str(), "100");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(shell.warnings.size(), 4u);
    // A field of the wrong kind is refused by either setter.
    EXPECT_FALSE(doc.SetCarText(SpecField::Name, "a car field only"));
    EXPECT_FALSE(doc.SetPartText(part, SpecField::CarID, "a part field only"));
}

TEST(CSpecPartSetters, AnswerFalseAndNameTheField)
{
    // The default-built part has an empty mesh name and the default name. The setters report
    // through the out string.
    CSpecPart part;
    std::string refusal;
    EXPECT_FALSE(part.SetMeshName("front door", &refusal));
    EXPECT_NE(refusal.find("mesh name"), std::string::npos) << refusal;
    EXPECT_TRUE(part.MeshName.IsEmpty());
    EXPECT_FALSE(part.SetName("a \"b\"", &refusal));
    EXPECT_STREQ(part.Name.c_str(), "New Part");
    EXPECT_FALSE(part.SetIgSound("a\"", &refusal));
    EXPECT_FALSE(part.SetMaxCost("", &refusal));
    EXPECT_TRUE(part.SetMinCost("  15", &refusal));
    // The refusal string still held earlier text, so a successful setter clears it. Leading spaces
    // in a cost are kept as given, while an empty maximum cost is refused.
    EXPECT_EQ(refusal, "");
    EXPECT_STREQ(part.MinCost.c_str(), "  15");
}

}  // namespace
