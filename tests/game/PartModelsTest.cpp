#include "game/PartModels.h"

#include "game/AutoData.h"
#include "game/MultiMat.h"
#include "game/PartData.h"
#include "ModelFixture.h"

#include <vector>

namespace {

using namespace CarTags;

class PartModelsTest : public ModelFixture {
protected:
    // A header-only model of the car file written as Data\Cars\car.car, completed with its part models alone.
    std::unique_ptr<AutoData> PartModelsOf(const std::vector<uint8_t>& bytes)
    {
        temp_.WriteFile("Data/Cars/car.car", bytes);
        auto model = std::make_unique<AutoData>("Data\\Cars\\car.car");
        LoadPartModels(*model);
        return model;
    }
};

TEST_F(PartModelsTest, PartModelsAreTheFullLoadsOnes)
{
    CarDesc car;
    car.id = 32;
    car.name = "Coupe";
    car.materials = {MaterialDesc{}};
    PartDesc hood = PartOf(1, {}, {2});
    hood.multiMat = MultiMatDesc{{0, 666}, {4, -1}};
    car.parts = {hood, PartOf(2, {1}, {}, 3)};
    std::unique_ptr<AutoData> model = PartModelsOf(CarFile(car));

    EXPECT_TRUE(model->loadedFull);
    EXPECT_EQ(model->id, 32);
    ASSERT_EQ(model->parts.Count(), 2u);
    const PartData& first = *model->parts[0];
    EXPECT_EQ(first.autoId, 32);
    EXPECT_EQ(first.removeDeps[0], 2);
    EXPECT_EQ(first.removeDeps[1], -1);
    ASSERT_NE(first.multiMat, nullptr);
    // No material is read: the multi-material keeps its positions, the paint-on one as the marker.
    ASSERT_EQ(first.multiMat->materials.Count(), 2u);
    EXPECT_EQ(first.multiMat->materials[0], nullptr);
    EXPECT_EQ(first.multiMat->switchPolys, (std::vector<int32_t>{4, -1}));
    const PartData& second = *model->parts[1];
    EXPECT_EQ(second.attachDeps[0], 1);
    EXPECT_EQ(second.mutexSet, 3);
    EXPECT_EQ(model->FindPartData(2), &second);
}

TEST_F(PartModelsTest, AnEmptyCarDataBlockGivesAnEmptyModelBitOrNoBit)
{
    for (const bool bit : {false, true}) {
        SCOPED_TRACE(bit ? "children bit set" : "written without children");
        // The chunks after the empty block belong to the root, not to the model.
        TagFileBytes file;
        file.Begin(CARFILE).Int(VERSION, 1);
        if (bit)
            file.Header(CARDATA | TagFileBytes::kChildren, 0);
        else
            file.Begin(CARDATA).End();
        file.Int(CD_ID, 32).String(CD_NAME, "Outside");
        AppendPart(file, CD_PARTDATA, PartOf(1));
        file.End();
        std::unique_ptr<AutoData> model = PartModelsOf(file.Data());
        EXPECT_TRUE(model->loadedFull);
        EXPECT_EQ(model->id, 0);
        EXPECT_STREQ(model->name.c_str(), "");
        EXPECT_EQ(model->parts.Count(), 0u);
    }
}

TEST_F(PartModelsTest, AChunkReadInPartLeavesThePartModelsAfterIt)
{
    TagFileBytes file;
    file.Begin(CARFILE).Int(VERSION, 1).Begin(CARDATA).Int(CD_ID, 32);
    AppendPart(file, CD_PARTDATA, PartOf(1));
    file.Begin(CD_PARTDATA).Int(PD_ID, 2).Raw(PD_ATTACHDEP, std::vector<uint8_t>{1, 0}).Int(PD_REGION, 3).End();
    AppendPart(file, CD_PARTDATA, PartOf(3));
    file.End().End();
    std::unique_ptr<AutoData> model = PartModelsOf(file.Data());
    ASSERT_EQ(model->parts.Count(), 3u);
    EXPECT_EQ(model->parts[1]->attachDeps[0], -1);
    EXPECT_EQ(model->parts[1]->region, 3);
    EXPECT_EQ(model->parts[2]->id, 3);
}

}  // namespace
