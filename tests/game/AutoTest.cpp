/*
 * Tests Auto, a car built from a registered model. AddPart puts a part's attach dependencies on
 * first. CanAttach, CanAttachPart and CanRemove report a code and the blocking part ids in an
 * AttachCheck. RemovePart takes dependants off first. Part conditions, value wiggles, paint
 * textures and random part sets come from the seeded runtime generator in call order. The fixture
 * writes the rules model "Rig", whose parts are shaped for each rule, loads the registry and
 * builds a fresh car for every test.
 */
#include "game/Auto.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "game/AutoData.h"
#include "game/Part.h"
#include "game/PartData.h"
#include "platform/RuntimeRandom.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"
#include "ModelFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Model number of the rules model that every car in this file is built from.
constexpr int kRig = 7;

// Part numbers of the rules model.
enum : int {
    kBlock = 1, kHead = 2, kCam = 3,
    kCarbA = 10, kCarbB = 11, kFilterAmea = 12, kIntake = 13,
    kCustom = 20,
    kX = 30, kW = 31, kY = 32, kZ = 33,
    kP = 40, kQ = 41,
    kCycleA = 50, kCycleB = 51, kSelf = 52, kRemoveA = 53, kRemoveB = 54, kRemoveSelf = 55,
    kGreedy = 60, kFiller = 61,
    kAccessory = 70,
    kMany = 80,
    kSlotA = 100, kSlotB = 101, kSlotBoth = 102,
};

CarDesc RulesModel()
{
    CarDesc car;
    car.id = kRig;
    car.name = "Rig";
    // As these tests use it, PartOf takes an id, the parts that must be on first, the parts that
    // must come off first, and a set mask. Two parts whose masks share a bit cannot both be on:
    // kCarbA and kCarbB both use 1, and kSlotBoth's 48 (16 | 32) overlaps both kSlotA and kSlotB.
    car.parts = {
        PartOf(kBlock), PartOf(kHead, {kBlock}), PartOf(kCam, {kHead}),
        PartOf(kCarbA, {}, {}, 1), PartOf(kCarbB, {}, {}, 1), PartOf(kFilterAmea, {kCarbA}), PartOf(kIntake, {kCarbA}),
        PartOf(kCustom),
        PartOf(kX, {}, {kY}), PartOf(kW), PartOf(kY, {}, {kZ}), PartOf(kZ),
        PartOf(kP, {}, {kQ}), PartOf(kQ, {}, {}, 2),
        PartOf(kCycleA, {kCycleB}), PartOf(kCycleB, {kCycleA}), PartOf(kSelf, {kSelf}),
        PartOf(kRemoveA, {}, {kRemoveB}), PartOf(kRemoveB, {}, {kRemoveA}), PartOf(kRemoveSelf, {}, {kRemoveSelf}),
        PartOf(kGreedy, {kFiller}, {}, 4), PartOf(kFiller, {}, {}, 4),
        PartOf(kAccessory),
        PartOf(kSlotA, {}, {}, 16), PartOf(kSlotB, {}, {}, 32), PartOf(kSlotBoth, {}, {}, 48),
    };
    // Flags PartOf does not take. amea lets kFilterAmea's dependency count as met by any part
    // holding kCarbA's set. custom makes kCustom need force. special 4 marks kAccessory, which a
    // later test expects at condition 3 whatever the quality.
    for (PartDesc& part : car.parts) {
        if (part.id == kFilterAmea)
            part.amea = true;
        if (part.id == kCustom)
            part.custom = true;
        if (part.id == kAccessory)
            part.special = 4;
    }
    // kMany must come off after sixteen parts, each holding a set of its own.
    std::vector<int> many;
    for (int i = 0; i < 16; ++i) {
        // Parts 81..96 get bits 1 << 8 through 1 << 23, so no two of them share a set, and kMany
        // lists all sixteen as parts that must come off before it.
        car.parts.push_back(PartOf(81 + i, {}, {}, 1 << (8 + i)));
        many.push_back(81 + i);
    }
    car.parts.push_back(PartOf(kMany, {}, many));
    return car;
}

std::vector<int> Ids(const AttachCheck& check)
{
    // Copies only the first count ids out of the check's id array.
    return std::vector<int>(check.partIds, check.partIds + check.count);
}

class AutoTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        WriteCar("Rig.car", RulesModel());
        LoadRegistry();
        // Each test starts with an empty car of the rules model.
        car = std::make_unique<Auto>(kRig);
    }

    void TearDown() override
    {
        // The car goes first, before anything the fixture tears down.
        car.reset();
        ModelFixture::TearDown();
    }

    // Quality 3, range 0, a maxParts too large to be reached, and no force.
    bool Install(int id) { return car->AddPart(id, 3.0f, 0.0f, 99999, false); }

    std::vector<int> Installed() const
    {
        std::vector<int> ids;
        for (unsigned i = 0; i < car->parts.Count(); ++i)
            ids.push_back(car->parts[i]->model->id);
        return ids;
    }

    std::unique_ptr<Auto> car;
};

TEST_F(AutoTest, AttachChecksGiveTheirCodeAndIds)
{
    struct Case {
        const char* name;
        std::vector<int> installed;
        int part;
        bool result;
        int code;
        std::vector<int> ids;
    };
    // The codes the cases show: 1 for already installed, 5 for an occupied set, and 2 for both a
    // plain pass and a missing dependency. The ids name the blocking or missing parts. kFilterAmea
    // passes because kCarbB holds set 1, which is kCarbA's set; kIntake has no amea and still
    // lists kCarbA.
    const Case cases[] = {
        {"nothing missing", {}, kBlock, true, 2, {}},
        {"missing dependency", {}, kHead, false, 2, {kBlock}},
        {"dependency installed", {kBlock}, kHead, true, 2, {}},
        {"already installed", {kBlock}, kBlock, false, 1, {kBlock}},
        {"set occupied", {kCarbA}, kCarbB, false, 5, {kCarbA}},
        {"amea: the dependency's set is held by another part", {kCarbB}, kFilterAmea, true, 2, {}},
        {"without amea the same set does not count", {kCarbB}, kIntake, false, 2, {kCarbA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh car for every case, so that earlier installs do not carry over.
        car = std::make_unique<Auto>(kRig);
        for (int id : c.installed)
            ASSERT_TRUE(Install(id));
        AttachCheck check;
        EXPECT_EQ(car->CanAttach(c.part, check), c.result);
        EXPECT_EQ(check.code, c.code);
        EXPECT_EQ(Ids(check), c.ids);
    }
}

TEST_F(AutoTest, AddPartInstallsDependenciesFirstAndFollowsTheRules)
{
    // kCam needs kHead, which needs kBlock; the deepest dependency goes on first.
    EXPECT_TRUE(Install(kCam));
    EXPECT_EQ(Installed(), (std::vector<int>{kBlock, kHead, kCam}));
    EXPECT_TRUE(Install(kCam)) << "already installed counts as success";
    EXPECT_EQ(Installed().size(), 3u);

    EXPECT_TRUE(Install(kCarbA));
    EXPECT_FALSE(Install(kCarbB)) << "set occupied";

    EXPECT_FALSE(Install(kCustom)) << "custom parts need force";
    EXPECT_EQ(car->FindPart(kCustom), nullptr);
    EXPECT_TRUE(car->AddPart(kCustom, 3.0f, 0.0f, 99999, true));
    EXPECT_NE(car->FindPart(kCustom), nullptr);

    // The result reports whether the count is still below maxParts.
    EXPECT_FALSE(car->AddPart(kW, 3.0f, 0.0f, static_cast<int>(car->parts.Count()) + 1, false));
    EXPECT_NE(car->FindPart(kW), nullptr);
}

TEST_F(AutoTest, AddPartChecksAgainAfterTheDependenciesFilledItsSet)
{
    // kGreedy needs kFiller, and both use mask 4. kFiller goes on as a dependency, then the second
    // check finds set 4 taken, so kGreedy is refused and kFiller stays.
    EXPECT_FALSE(Install(kGreedy));
    EXPECT_EQ(Installed(), (std::vector<int>{kFiller}));
    AttachCheck check;
    EXPECT_FALSE(car->CanAttach(kGreedy, check));
    EXPECT_EQ(check.code, 5);
}

TEST_F(AutoTest, AttachCyclesEndWithoutInstallingTheCycle)
{
    // kCycleA and kCycleB need each other, and kSelf needs itself; neither attempt leaves any part
    // on the car.
    EXPECT_FALSE(Install(kCycleA));
    EXPECT_FALSE(Install(kSelf));
    EXPECT_TRUE(Installed().empty());
}

TEST_F(AutoTest, RemovePartRemovesDependantsFirst)
{
    // kX must come off after kY, and kY after kZ, so removing kX takes kZ and kY off first; kW is
    // unrelated and stays.
    for (int id : {kX, kW, kY, kZ})
        ASSERT_TRUE(Install(id));
    car->RemovePart(car->FindPart(kX));
    EXPECT_EQ(Installed(), (std::vector<int>{kW}));
}

TEST_F(AutoTest, TheSlotIsHeldByTheFirstInstalledPartSharingABit)
{
    ASSERT_TRUE(Install(kSlotB));
    ASSERT_TRUE(Install(kSlotA));
    ASSERT_TRUE(Install(kBlock));
    // kSlotB and kSlotA each share a bit with kSlotBoth; kSlotB went on first, so it holds the
    // slot.
    EXPECT_EQ(car->FindPartInSlot(kSlotBoth), car->FindPart(kSlotB)) << "first on the car, not first in the model";
    EXPECT_EQ(car->FindPartInSlot(kSlotA), car->FindPart(kSlotA));
    // Mask 0 has no bits, so kBlock is in no slot.
    EXPECT_EQ(car->FindPartInSlot(kBlock), nullptr) << "a part of set 0 is in no slot";
    AttachCheck check;
    EXPECT_FALSE(car->CanAttach(kSlotBoth, check));
    EXPECT_EQ(check.code, 5);
    EXPECT_EQ(Ids(check), (std::vector<int>{kSlotB}));

    // Reversing the install order gives the slot to kSlotA.
    car = std::make_unique<Auto>(kRig);
    ASSERT_TRUE(Install(kSlotA));
    ASSERT_TRUE(Install(kSlotB));
    EXPECT_EQ(car->FindPartInSlot(kSlotBoth), car->FindPart(kSlotA));
}

TEST_F(AutoTest, APartThatIsNotOnTheCarCannotBeRemovedAndListsNothing)
{
    // kX must come off after kY, which this car has: the other car's kX is still not this car's to remove.
    ASSERT_TRUE(Install(kY));
    Auto other(kRig);
    ASSERT_TRUE(other.AddPart(kX, 3.0f, 0.0f, 99999, false));
    AttachCheck check;
    // The check starts with a stray id 77, to show that CanRemove empties the list before it fills
    // it.
    check.AddId(77);
    EXPECT_FALSE(car->CanRemove(other.FindPart(kX), check));
    EXPECT_EQ(check.code, 3);
    EXPECT_EQ(check.count, 0);
    EXPECT_FALSE(car->CanRemove(nullptr, check));
    EXPECT_EQ(check.code, 3);
    EXPECT_EQ(check.count, 0);
}

TEST_F(AutoTest, RemoveChecksListADependantHoldingASetTwice)
{
    // kP must come off after kQ, and kQ is listed twice in the blocking ids.
    ASSERT_TRUE(Install(kP));
    ASSERT_TRUE(Install(kQ));
    AttachCheck check;
    EXPECT_FALSE(car->CanRemove(car->FindPart(kP), check));
    EXPECT_EQ(check.code, 3);
    EXPECT_EQ(Ids(check), (std::vector<int>{kQ, kQ}));
    // Nothing must come off before kQ: the result is true, the code is still 3 and the list is
    // empty.
    EXPECT_TRUE(car->CanRemove(car->FindPart(kQ), check));
    EXPECT_EQ(check.code, 3);
    EXPECT_EQ(check.count, 0);
}

TEST_F(AutoTest, RemoveCheckHoldsThirtyTwoIdsAndEveryCheckStartsEmpty)
{
    // Sixteen dependants, each listed twice, give all thirty-two entries, from 81, 81 through 96.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(Install(81 + i));
    ASSERT_TRUE(Install(kMany));
    AttachCheck check;
    EXPECT_FALSE(car->CanRemove(car->FindPart(kMany), check));
    ASSERT_EQ(check.count, 32);
    EXPECT_EQ(check.partIds[0], 81);
    EXPECT_EQ(check.partIds[1], 81);
    EXPECT_EQ(check.partIds[31], 96);

    // kBlock is not on the car yet, so its Part only exists after the install below.
    Part* part = car->FindPart(kBlock);
    ASSERT_EQ(part, nullptr);
    ASSERT_TRUE(Install(kBlock));
    part = car->FindPart(kBlock);
    // Condition 0 makes CanAttachPart fail with code 4 and list the part; the reused check shows
    // the earlier thirty-two ids were cleared.
    part->condition = 0;
    EXPECT_FALSE(car->CanAttachPart(part, check));
    EXPECT_EQ(check.code, 4);
    EXPECT_EQ(Ids(check), (std::vector<int>{kBlock}));
}

TEST_F(AutoTest, RemoveCyclesRemoveTheWholeCycle)
{
    // kRemoveA and kRemoveB must each come off after the other, and kRemoveSelf after itself;
    // removal still takes off each whole cycle and leaves kW.
    for (int id : {kRemoveA, kRemoveB, kRemoveSelf, kW})
        ASSERT_TRUE(Install(id));
    car->RemovePart(car->FindPart(kRemoveA));
    car->RemovePart(car->FindPart(kRemoveSelf));
    EXPECT_EQ(Installed(), (std::vector<int>{kW}));
}

TEST_F(AutoTest, RemovingAPartNotOnTheCarDoesNothing)
{
    ASSERT_TRUE(Install(kW));
    Auto other(kRig);
    ASSERT_TRUE(other.AddPart(kBlock, 3.0f, 0.0f, 99999, false));
    // A part from another car and a null pointer are both ignored, and the other car keeps its
    // part.
    car->RemovePart(other.FindPart(kBlock));
    car->RemovePart(nullptr);
    EXPECT_EQ(Installed(), (std::vector<int>{kW}));
    EXPECT_NE(other.FindPart(kBlock), nullptr);
}

TEST_F(AutoTest, NothingAttachableOnceEveryNonCustomPartThatCanGoOnIsOn)
{
    // Every model part is tried, including those that fail; custom parts are left out of the
    // check, and quality 3 puts every part at condition 3.
    EXPECT_FALSE(car->NothingAttachable(0));
    for (unsigned i = 0; i < car->model->parts.Count(); ++i)
        Install(car->model->parts[i]->id);
    EXPECT_TRUE(car->NothingAttachable(0));
    EXPECT_EQ(car->LowestCondition(0), 3);
}

TEST_F(AutoTest, AccessoriesArePerfectAndPerfectQualityGivesThree)
{
    // Quality 0, yet the accessory goes on at condition 3.
    ASSERT_TRUE(car->AddPart(kAccessory, 0.0f, 0.0f, 99999, false));
    EXPECT_EQ(car->FindPart(kAccessory)->condition, 3);
    // Quality 5 above the top still gives condition 3.
    ASSERT_TRUE(car->AddPart(kW, 5.0f, 0.0f, 99999, false));
    EXPECT_EQ(car->FindPart(kW)->condition, 3) << "quality 5 is brought back to Perfect";
    EXPECT_EQ(car->LowestCondition(0), 3);
}

// Seed 1 gives 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, ...
TEST_F(AutoTest, DrawsFollowTheRuntimeGeneratorInOrder)
{
    // The old car is released before seeding, so the new car's constructor makes the first draw
    // (41), for its paint texture.
    car.reset();
    RuntimeSrand(1);
    car = std::make_unique<Auto>(kRig);
    EXPECT_STREQ(car->paintOnMaterial->texture1->name.c_str(), "PaintOnTex125");  // int(41 / 32767 x 99999)

    struct Expected {
        int part;
        int condition;
        float wiggle;
    };
    // Quality 1, range 1: condition int(r / 32767 x 3), then the wiggle r / 32767 x 0.2 - 0.1.
    const Expected expected[] = {
        {kBlock, 1, -0.0613391548f},
        {kW, 2, 0.0170018617f},
        {kZ, 1, -0.029941706f},
        {kQ, 2, 0.0645680055f},
    };
    for (const Expected& e : expected) {
        // Quality 1 with range 1 makes both the condition and the wiggle come from draws.
        ASSERT_TRUE(car->AddPart(e.part, 1.0f, 1.0f, 99999, false));
        const Part* part = car->FindPart(e.part);
        EXPECT_EQ(part->condition, e.condition) << e.part;
        EXPECT_EQ(part->valueWiggle, e.wiggle) << e.part;
    }
}

TEST_F(AutoTest, TheLargestDrawGivesConditionThree)
{
    // int(32767 / 32767 x 3) = 3: the top draw gives the highest condition, not one above it.
    RuntimeSrand(4028364353u);  // the next value is 32767
    ASSERT_TRUE(car->AddPart(kW, 1.0f, 1.0f, 99999, false));
    EXPECT_EQ(car->FindPart(kW)->condition, 3);
}

TEST_F(AutoTest, UnknownModelNumbersAreFatal)
{
    // An unknown model number is reported as fatal, and that car refuses any part.
    Auto missing(99);
    EXPECT_TRUE(HasFatal("Couldn't find Auto with ModelNumber == 99"));
    EXPECT_FALSE(missing.AddPart(kBlock, 3.0f, 0.0f, 99999, false));
    AttachCheck check;
    // An unknown part number on a valid car is reported as fatal too.
    EXPECT_FALSE(car->CanAttach(12345, check));
    EXPECT_TRUE(HasFatal("Tried to find non-existent PartData with ModelNumber == 12345"));
}

class ChainTest : public ModelFixture {};

TEST_F(ChainTest, AHundredThousandPartChainGoesOnAndComesOffWithoutRecursion)
{
    // Part i needs part i - 1 installed first and must come off after part i + 1; part kLoose stands apart.
    constexpr int kParts = 100000;
    constexpr int kLoose = 1000000;
    TagFileBytes file;
    file.Begin(CarTags::CARFILE).Int(CarTags::VERSION, 1).Begin(CarTags::CARDATA).Int(CarTags::CD_ID, kRig).String(CarTags::CD_NAME, "Chain");
    for (int i = 0; i < kParts; ++i) {
        file.Begin(CarTags::CD_PARTDATA).Int(CarTags::PD_ID, i);
        // The chain's ends write an empty payload: part 0 needs nothing first, and the last part
        // has nothing to come off before it.
        file.Raw(CarTags::PD_ATTACHDEP, i > 0 ? TagFileBytes::Words({uint32_t(i - 1)}) : std::vector<uint8_t>{});
        file.Raw(CarTags::PD_REMOVEDEP, i + 1 < kParts ? TagFileBytes::Words({uint32_t(i + 1)}) : std::vector<uint8_t>{});
        file.End();
    }
    file.Begin(CarTags::CD_PARTDATA).Int(CarTags::PD_ID, kLoose).End();
    file.End().End();
    temp_.WriteFile("Data/Cars/chain.car", file.Data());
    LoadRegistry();
    Auto car(kRig);
    ASSERT_EQ(car.model->parts.Count(), size_t(kParts) + 1);

    // maxParts is far above the chain length, so both adds return true.
    ASSERT_TRUE(car.AddPart(kLoose, 3.0f, 0.0f, 99999999, false));
    // Adding the last link pulls in the whole chain after kLoose: parts[1] is part 0 and
    // parts[100000] is part 99999.
    ASSERT_TRUE(car.AddPart(kParts - 1, 3.0f, 0.0f, 99999999, false));
    ASSERT_EQ(car.parts.Count(), size_t(kParts) + 1);
    // Dependencies go on first, the deepest first.
    EXPECT_EQ(car.parts[1]->model->id, 0);
    EXPECT_EQ(car.parts[2]->model->id, 1);
    EXPECT_EQ(car.parts[kParts]->model->id, kParts - 1);
    EXPECT_TRUE(car.NothingAttachable(0));

    // Removing the chain's first part takes every part after it off first; the loose part stays.
    car.RemovePart(car.FindPart(0));
    ASSERT_EQ(car.parts.Count(), 1u);
    EXPECT_EQ(car.parts[0]->model->id, kLoose);
    EXPECT_EQ(car.FindPart(kParts - 1), nullptr);
    AttachCheck check;
    // Part 0 can go back on, but part 1 lists part 0 as missing.
    EXPECT_TRUE(car.CanAttach(0, check));
    EXPECT_FALSE(car.CanAttach(1, check));
    EXPECT_EQ(Ids(check), (std::vector<int>{0}));
}

class ShuffleTest : public ModelFixture {};

TEST_F(ShuffleTest, RandomPartsDrawEveryIndexBeforeAnyAdd)
{
    CarDesc four;
    four.id = 3;
    four.name = "Four";
    four.parts = {PartOf(1), PartOf(2), PartOf(3), PartOf(4)};  // A, B, C, D
    WriteCar("Four.car", four);
    LoadRegistry();
    {
        Auto car(3);  // draws 41 for its name
        // All index draws happen before any add, each from a pool one smaller. The comment below
        // traces C, A, D; B is left last.
        car.AddRandomParts(3.0f, 0.0f, 1.0f);
        std::vector<int> ids;
        for (unsigned i = 0; i < car.parts.Count(); ++i)
            ids.push_back(car.parts[i]->model->id);
        // int(18467 / 32767 x 3.999) = 2: C; int(6334 / 32767 x 2.999) = 0: A; int(26500 / 32767 x 1.999) = 1: D.
        EXPECT_EQ(ids, (std::vector<int>{3, 1, 4, 2}));
    }
    {
        Auto car(3);
        car.AddRandomParts(3.0f, 0.0f, 0.0f);
        // With a target of 0 the first drawn part still goes on.
        EXPECT_EQ(car.parts.Count(), 1u) << "a target of 0 still installs the first part";
    }
}

}  // namespace
