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

// Where a chunk of a car file starts, the end of the chunk that holds it, and the record (the child of CARDATA)
// that holds it, walked here byte by byte: the root is at depth 0, CARDATA at 1, the records at 2.
struct ChunkPlace {
    size_t at;
    size_t parentEnd;
    uint32_t record;
};

void ChunkPlaces(const std::vector<uint8_t>& bytes, size_t begin, size_t end, int depth, uint32_t record,
                 std::vector<ChunkPlace>& places)
{
    const auto word = [&](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    for (size_t at = begin; at + 8 <= end; at += 8 + word(at + 4)) {
        places.push_back({at, end, record});
        if ((word(at) & TagFileBytes::kChildren) != 0)
            ChunkPlaces(bytes, at + 8, at + 8 + word(at + 4), depth + 1, depth == 2 ? word(at) & 0x1FFFFFFF : record,
                        places);
    }
}

// Every chunk inside a texture, material or mesh record of a car file made to run past the chunk that holds it,
// by one byte or by gigabytes: the full load, which reads those records, and the part-models load, which passes
// over them, both give the car's four part models.
TEST_F(PartModelsTest, DamageInsideATextureMaterialOrMeshRecordLeavesBothLoadsTheSameParts)
{
    CarDesc car;
    car.id = 32;
    car.name = "Coupe";
    car.textures = {{"PaintOnBody.bmp", 1, {2, 2, 16, {}}}, {"wheel.bmp", 1, {2, 1, 24, {}}}};
    car.materials = {{"paint", {1, 0, 0}, 2, 0, 0}, {"rubber", {0, 0, 0}, 2, 0, 1}};
    MeshDesc hood;
    hood.name = "hood";
    hood.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    hood.polygons = {PolyDesc{{0, 1, 2}, 666, {}}, PolyDesc{{2, 1, 0}, 1, {}}};
    MeshDesc wheel = hood;
    wheel.name = "wheel";
    wheel.index = 1;
    car.meshes = {hood, wheel};
    car.specMeshes = {hood};
    PartDesc first = PartOf(1, {}, {2});
    first.meshName = "hood";
    first.region = 2;
    first.multiMat = MultiMatDesc{{0, 666}, {1, -1}};
    PartDesc fourth = PartOf(4, {1});
    fourth.meshName = "wheel";
    car.parts = {first, PartOf(2), PartOf(3, {2}), fourth};
    const std::vector<uint8_t> bytes = CarFile(car);
    std::vector<ChunkPlace> places;
    ChunkPlaces(bytes, 0, bytes.size(), 0, 0, places);

    const auto partIds = [](const AutoData* model) {
        std::vector<int> ids;
        for (unsigned i = 0; model != nullptr && i < model->parts.Count(); ++i)
            ids.push_back(model->parts[i]->id);
        return ids;
    };
    int damaged = 0;
    for (const ChunkPlace& place : places) {
        if (place.record != CD_TEXTURE && place.record != CD_MATERIAL && place.record != CD_AUTOMESH &&
            place.record != CD_SPECMESH)
            continue;
        for (const uint32_t length : {uint32_t(place.parentEnd - place.at - 8 + 1), 0xFFFFFFF0u}) {
            SCOPED_TRACE("chunk at " + std::to_string(place.at) + ", length " + std::to_string(length));
            std::vector<uint8_t> file = bytes;
            for (int i = 0; i < 4; ++i)
                file[place.at + 4 + size_t(i)] = uint8_t(length >> (8 * i));
            ResetAutoRegistry();
            std::unique_ptr<AutoData> partModels = PartModelsOf(file);
            LoadRegistry();
            EXPECT_EQ(partIds(FindAutoData(32, true)), (std::vector<int>{1, 2, 3, 4}));
            EXPECT_EQ(partIds(partModels.get()), (std::vector<int>{1, 2, 3, 4}));
            ++damaged;
        }
    }
    EXPECT_GT(damaged, 100) << "the records hold that many chunks";
}

}  // namespace
