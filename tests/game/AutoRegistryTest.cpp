/*
 * Tests the car-model registry. LoadRegistry scans Data/Cars and registers one header-only
 * AutoData per .car file, in a sorted file order. FindAutoData resolves an id to its entry and,
 * when asked, loads that model fully in place. Each test writes its files through ModelFixture
 * before loading, then checks AllAutoData, the log lines and the random draws. RandomAutoDataId
 * uses the runtime generator, so tests that check its result seed it first.
 */
#include "game/AutoRegistry.h"

#include "game/AutoData.h"
#include "platform/RuntimeRandom.h"
#include "ModelFixture.h"

namespace {

class AutoRegistryTest : public ModelFixture {
protected:
    // Builds a one-part model description, so a full load has one part to add; an omitted skill is
    // read back below as minSkill 0.
    CarDesc Car(int id, const std::string& name, std::optional<int> skill = std::nullopt)
    {
        CarDesc car;
        car.id = id;
        car.name = name;
        car.minSkill = skill;
        car.parts = {PartOf(1)};
        return car;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Names come back in registry order, which the first test compares with the sorted file
        // order.
        for (unsigned i = 0; i < AllAutoData.Count(); ++i)
            names.push_back(AllAutoData[i]->name.c_str());
        return names;
    }

    int CountLines(const std::string& text) const
    {
        int count = 0;
        // Only level-0 messages that match the whole text are counted, so a log line written twice
        // gives 2.
        for (const auto& [level, message] : Messages())
            count += (level == 0 && message == text) ? 1 : 0;
        return count;
    }
};

TEST_F(AutoRegistryTest, ModelsAreRegisteredInSortedFileOrderHeaderOnly)
{
    WriteCar("Zed.car", Car(4, "Zed", 7));
    WriteCar("A_B.car", Car(3, "A_B"));
    WriteCar("AZ.car", Car(2, "AZ"));
    WriteCar("alpha.car", Car(1, "alpha"));
    // A folder named like a car file and a file without the .car ending are both passed over,
    // leaving four models.
    temp_.MakeFolder("Data/Cars/Sub.car");
    temp_.WriteFile("Data/Cars/notes.txt", "not a car");
    LoadRegistry();

    // This is not plain byte order, which would put lowercase "alpha" last. It is not
    // lowercase-folded order either, which puts '_' (0x5F) before 'z' (0x7A). It matches letters
    // folded to upper case, where 'Z' (0x5A) comes before '_' (0x5F).
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "AZ", "A_B", "Zed"}));
    EXPECT_TRUE(HasLine("Initing all AutoData.."));
    EXPECT_TRUE(HasLine("AutoData created: \"Data\\Cars\\alpha.car\""));
    EXPECT_TRUE(HasLine("..Done"));
    // Index 3 is "Zed" in the order checked above.
    const AutoData* zed = AllAutoData[3];
    EXPECT_EQ(zed->id, 4);
    EXPECT_EQ(zed->minSkill, 7);
    EXPECT_EQ(AllAutoData[0]->minSkill, 0) << "no CD_MINSKILL";
    // After the header read the model is not fully loaded and has no parts; they only arrive
    // through FindAutoData with a full load.
    EXPECT_FALSE(zed->loadedFull);
    EXPECT_EQ(zed->parts.Count(), 0u) << "header only";
}

TEST_F(AutoRegistryTest, ADuplicateIdResolvesToTheFirstAndLoadsOnce)
{
    WriteCar("a.car", Car(5, "first"));
    WriteCar("b.car", Car(5, "second"));
    LoadRegistry();

    // Both files carry id 5; "a.car" sorts first, so the lookup returns "first".
    AutoData* header = FindAutoData(5, false);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(std::string(header->name.c_str()), "first");
    EXPECT_FALSE(header->loadedFull);
    // Asking for a full load fills the same entry in place and returns the same pointer.
    EXPECT_EQ(FindAutoData(5, true), header);
    EXPECT_TRUE(header->loadedFull);
    EXPECT_EQ(header->parts.Count(), 1u);
    EXPECT_EQ(FindAutoData(5, true), header);
    // The second full request finds the model already loaded, so the loading line is written only
    // once.
    EXPECT_EQ(CountLines("AutoData for \"first\" loading full.."), 1);
    // An unknown id gives null even when a full load is requested.
    EXPECT_EQ(FindAutoData(6, true), nullptr);
}

TEST_F(AutoRegistryTest, TheLastIdOfTheBlockNamesTheModelBeforeAndAfterItsFullLoad)
{
    using namespace CarTags;
    // The file is built by hand so that one CARDATA block carries CD_ID twice.
    TagFileBytes file;
    file.Begin(CARFILE).Int(VERSION, 1).Begin(CARDATA);
    file.Int(CD_ID, 34).String(CD_NAME, "Twice").Int(CD_MINSKILL, 2).Int(CD_ID, 35);
    AppendPart(file, CD_PARTDATA, PartOf(1));
    file.End().End();
    temp_.WriteFile("Data/Cars/twice.car", file.Data());
    LoadRegistry();

    ASSERT_EQ(AllAutoData.Count(), 1u);
    AutoData* model = AllAutoData[0];
    // The later CD_ID (35) is kept at header time, so 34 finds nothing before the full load or
    // after it.
    EXPECT_EQ(model->id, 35);
    EXPECT_EQ(model->minSkill, 2);
    EXPECT_EQ(FindAutoData(34, false), nullptr);
    EXPECT_EQ(FindAutoData(35, true), model);
    EXPECT_EQ(model->id, 35);
    EXPECT_EQ(FindAutoData(35, false), model);
    EXPECT_EQ(FindAutoData(34, true), nullptr);
}

TEST_F(AutoRegistryTest, AModelRenumberedByItsFullLoadIsFoundByItsNewNumber)
{
    WriteCar("a.car", Car(10, "a"));
    WriteCar("b.car", Car(34, "b"));
    LoadRegistry();
    AutoData* b = FindAutoData(34, false);
    ASSERT_NE(b, nullptr);
    // The file changes between the header read and the full load.
    WriteCar("b.car", Car(35, "b"));
    // The old number 34 still finds b. The full load of the changed file then rewrites its id to
    // 35, and after that only 35 finds it.
    EXPECT_EQ(FindAutoData(34, true), b);
    EXPECT_EQ(b->id, 35);
    EXPECT_EQ(FindAutoData(35, false), b) << "no unrelated lookup in between";
    EXPECT_EQ(FindAutoData(34, false), nullptr);

    // A model renumbered in place is found by its new number, and no longer by its old one.
    AllAutoData[0]->id = 36;
    // Lookups go by each entry's current id, not by the number it was registered under.
    EXPECT_EQ(FindAutoData(36, false), AllAutoData[0]);
    EXPECT_EQ(FindAutoData(10, false), nullptr);
}

TEST_F(AutoRegistryTest, AMissingFolderWritesNoClosingLine)
{
    // No Data/Cars folder was written: the opening line is logged, the closing line is not, and
    // the registry stays empty.
    LoadRegistry();
    EXPECT_TRUE(HasLine("Initing all AutoData.."));
    EXPECT_FALSE(HasLine("..Done"));
    EXPECT_EQ(AllAutoData.Count(), 0u);
}

TEST_F(AutoRegistryTest, RandomIdsDrawAnIndexBelowTheCount)
{
    WriteCar("a.car", Car(10, "a"));
    WriteCar("b.car", Car(20, "b"));
    WriteCar("c.car", Car(30, "c"));
    LoadRegistry();
    RuntimeSrand(1);
    // int(r / 32767 x 2.999) for 41, 18467, 6334, 26500: 0, 1, 0, 2.
    EXPECT_EQ(RandomAutoDataId(), 10);
    EXPECT_EQ(RandomAutoDataId(), 20);
    EXPECT_EQ(RandomAutoDataId(), 10);
    EXPECT_EQ(RandomAutoDataId(), 30);
}

TEST_F(AutoRegistryTest, RandomIdOfAnEmptyRegistryIsMinusOneAfterItsDraw)
{
    // The empty registry still uses up one draw. The test expects the next value to be 18467, the
    // second value of the sequence listed below for seed 1.
    EXPECT_EQ(RandomAutoDataId(), -1);
    EXPECT_EQ(RuntimeRand(), 18467) << "the first value was drawn";
}

TEST_F(AutoRegistryTest, TheLargestDrawStaysBelowTheCount)
{
    // With 32,769 models, 32767 / 32767 x 32768.999 rounds to 32769 in float: one past the last index.
    for (int i = 0; i < 32769; ++i) {
        // Models are registered directly, without files, so that there are more entries than the
        // generator's largest value, 32767.
        auto* model = new AutoData;
        model->id = 100000 + i;
        RegisterAutoData(model);
    }
    RuntimeSrand(4028364353u);  // the next value is 32767
    // The test expects the last entry, index 32768, rather than the index one past it.
    EXPECT_EQ(RandomAutoDataId(), 100000 + 32768);
}

TEST_F(AutoRegistryTest, AModelMadeWithoutAFileStartsAtZero)
{
    // A default-constructed model has zero numbers, is not fully loaded and has no roots.
    AutoData model;
    EXPECT_EQ(model.id, 0);
    EXPECT_EQ(model.minSkill, 0);
    EXPECT_FALSE(model.loadedFull);
    EXPECT_EQ(model.autoRoot, nullptr);
    EXPECT_EQ(model.specRoot, nullptr);
}

TEST_F(AutoRegistryTest, DeletingLeavesNullSlotsThatLookupsPassOver)
{
    WriteCar("a.car", Car(10, "a"));
    LoadRegistry();
    // Deleting keeps each slot but sets it to null, so the count stays 1.
    DeleteAllAutoData();
    EXPECT_TRUE(HasLine("Deleting all AutoData.."));
    ASSERT_EQ(AllAutoData.Count(), 1u);
    EXPECT_EQ(AllAutoData[0], nullptr);
    // Lookups and random draws pass over null slots; with no live model the draw gives -1.
    EXPECT_EQ(FindAutoData(10, true), nullptr);
    EXPECT_EQ(RandomAutoDataId(), -1);
}

}  // namespace
