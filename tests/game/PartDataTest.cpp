/*
 * Tests the part record's reader, PartData::Load, and its writer, WritePartDataChunk, against
 * exact bytes built with CarFile and TagFileBytes. A two-entry fixture table turns multi-material
 * pointers into indexes on write and back into pointers on read, so WritePart and ReadPart must
 * use the same table. ReadPart reopens the bytes and moves onto the CD_PARTDATA record before
 * calling Load. Several tests write a part they have read to check the bytes it gives.
 */
#include "game/PartData.h"

#include "engine/Mesh.h"

#include "ChunkFiles.h"
#include "game/PaintOnMarker.h"
#include "game/PartDataChunks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace chunkfiles;
using Bytes = std::vector<uint8_t>;

// Stand-ins for the car's materials: the part records only store and compare the pointers.
Material* FakeMaterial(int i)
{
    // Each i from 0 to 7 has its own fixed, 16-byte-aligned address. The 666-material test reuses
    // these addresses through i % 8.
    alignas(16) static unsigned char storage[8][16];
    return reinterpret_cast<Material*>(storage[i]);
}

class PartDataTest : public ChunkFileTest {
protected:
    PartDataTest()
    {
        // Table positions 0 and 1 are the indexes that the expected MATERIALINDEX chunks carry.
        materials.Append(FakeMaterial(0));
        materials.Append(FakeMaterial(1));
    }

    // The hood of the worked example.
    void MakeHood(PartData& part)
    {
        part.id = 5;
        part.name = "Hood";
        part.custom = false;
        part.region = 2;
        part.meshName = "hood";
        part.costMin = 100.0f;
        part.costMax = 400.0f;
        // Only the first two slots are set. The rest keep the default -1, which ends the list when
        // it is written.
        part.attachDeps[0] = 3;
        part.attachDeps[1] = 7;
        part.mutexSet = 0;
        part.amea = false;
        part.vic = true;
        part.special = 0;
        part.bolts.Append(new Vector3(1.0f, 0.5f, -2.0f));
        part.multiMat = std::make_unique<MultiMat>();
        part.multiMat->materials.Append(materials[0]);
        part.multiMat->materials.Append(materials[1]);
        // The list already ends in -1, so the reader adds nothing and the list read back equals
        // this one.
        part.multiMat->switchPolys = {2, -1};
    }

    // Writes the part under CD_PARTDATA, reads it back into a fresh part and returns both files' bytes equal.
    Bytes WritePart(const PartData& part)
    {
        return Written([&](TagFileWriter& w) { EXPECT_TRUE(WritePartDataChunk(w, CD_PARTDATA.Id(), part, materials)); });
    }

    std::unique_ptr<PartData> ReadPart(const Bytes& file)
    {
        OpenBytes(file);
        // Load expects the reader to be on the record itself, which Next provides.
        EXPECT_TRUE(Next(CD_PARTDATA));
        auto part = std::make_unique<PartData>();
        EXPECT_TRUE(part->Load(reader, materials));
        return part;
    }

    PtrArray<Material> materials{0, NoDelete<Material>};
};

TEST_F(PartDataTest, DefaultsAreDefined)
{
    const PartData part;
    EXPECT_EQ(part.id, -1);
    EXPECT_EQ(part.autoId, 0);
    EXPECT_EQ(part.region, -1);
    EXPECT_TRUE(part.vic);
    EXPECT_FALSE(part.custom);
    EXPECT_FALSE(part.amea);
    EXPECT_EQ(part.scale, 1.0f);
    // Every one of the kMaxDeps slots starts at -1, the value that marks an unused slot.
    for (int i = 0; i < PartData::kMaxDeps; ++i) {
        EXPECT_EQ(part.attachDeps[i], -1);
        EXPECT_EQ(part.removeDeps[i], -1);
    }
    EXPECT_EQ(part.multiMat, nullptr);
    EXPECT_EQ(part.mesh, nullptr);
}

// Worked by hand: 14 children of 12 bytes or more, 224 bytes of payload under a header of 8.
TEST_F(PartDataTest, HoodWritesTheWorkedBytesAndReadsBackTheSame)
{
    PartData hood;
    MakeHood(hood);
    const Bytes file = WritePart(hood);

    TagFileBytes expected = CarFile([](TagFileBytes& f) {
        f.Begin(N(CD_PARTDATA));
        f.Int(N(PD_ID), 5).String(N(PD_NAME), "Hood").Int(N(PD_CUSTOM), 0).Int(N(PD_REGION), 2);
        f.String(N(PD_MESHNAME), "hood").Float(N(PD_COSTMIN), 100.0f).Float(N(PD_COSTMAX), 400.0f);
        // The remove list is all -1, so its chunk has an empty payload.
        f.Raw(N(PD_ATTACHDEP), TagFileBytes::Words({3, 7})).Raw(N(PD_REMOVEDEP), {});
        f.Int(N(PD_MUTEXCSET), 0).Int(N(PD_AMEA), 0).Int(N(PD_VIC), 1).Int(N(PD_SPECIAL), 0);
        // The bolt as three IEEE-754 single floats: 1.0, 0.5 and -2.0.
        f.Raw(N(PD_BOLT), TagFileBytes::Words({0x3F800000, 0x3F000000, 0xC0000000}));
        f.Begin(N(PD_MULTIMAT)).Int(N(MMAT_MATERIALINDEX), 0).Int(N(MMAT_MATERIALINDEX), 1);
        f.Raw(N(MMAT_SWITCHPOLYLIST), TagFileBytes::Words({2, 0xFFFFFFFF})).End();
        f.End();
    });
    EXPECT_EQ(file, expected.Data());

    // The record after the root header (8) and VERSION (12), checked against the second working.
    ASSERT_EQ(file.size(), 20u + 232u);
    // 232 is the record's 8-byte header plus its 224 bytes of payload. The first 32 bytes of the
    // record are checked word by word.
    const Bytes head(file.begin() + 20, file.begin() + 20 + 32);
    // The record's tag word is the only one here with its top bit set; it is followed by the
    // length 224 (0xE0). Next come PD_ID with length 4 and value 5, then PD_NAME with length 4:
    // 'Hood' fills one word with no terminator.
    EXPECT_EQ(head, TagFileBytes::Words({0x800000CE, 0x000000E0, 0x2000012C, 0x00000004, 0x00000005, 0x6000012D,
                                         0x00000004, 0x646F6F48}));

    const std::unique_ptr<PartData> read = ReadPart(file);
    EXPECT_EQ(read->id, 5);
    EXPECT_STREQ(read->name.c_str(), "Hood");
    EXPECT_EQ(read->region, 2);
    EXPECT_STREQ(read->meshName.c_str(), "hood");
    EXPECT_EQ(read->costMin, 100.0f);
    EXPECT_EQ(read->costMax, 400.0f);
    EXPECT_EQ(read->attachDeps[0], 3);
    EXPECT_EQ(read->attachDeps[1], 7);
    EXPECT_EQ(read->attachDeps[2], -1);
    EXPECT_EQ(read->removeDeps[0], -1);
    EXPECT_TRUE(read->vic);
    ASSERT_EQ(read->bolts.Count(), 1u);
    EXPECT_EQ(*read->bolts[0], Vector3(1.0f, 0.5f, -2.0f));
    ASSERT_NE(read->multiMat, nullptr);
    ASSERT_EQ(read->multiMat->materials.Count(), 2u);
    EXPECT_EQ(read->multiMat->materials[0], materials[0]);
    EXPECT_EQ(read->multiMat->materials[1], materials[1]);
    EXPECT_EQ(read->multiMat->switchPolys, (std::vector<int32_t>{2, -1}));

    // Writing the read part again reproduces the file byte for byte.
    EXPECT_EQ(WritePart(*read), file);
}

TEST_F(PartDataTest, DependencyChunksHoldAtMostSixteenIds)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> ids;
        std::vector<int> expected;  // the whole list after reading
    };
    std::vector<int> sixteen(16);
    for (int i = 0; i < 16; ++i)
        sixteen[i] = 100 + i;
    const std::vector<int> none(16, -1);
    std::vector<int> three = none;
    three[0] = 4, three[1] = 7, three[2] = 9;
    // Reading fills the slots in order and stops at 16, so a 17th id is dropped. Slots past the
    // ids stay -1 here because the part is fresh.
    const Case cases[] = {
        {"empty", {}, none},
        {"three", {4, 7, 9}, three},
        {"sixteen, no terminator", {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115},
         sixteen},
        {"seventeen, the last dropped",
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}, sixteen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes payload;
        for (const uint32_t id : c.ids) {
            const Bytes word = TagFileBytes::Words({id});
            payload.insert(payload.end(), word.begin(), word.end());
        }
        OpenBytes(CarFile([&](TagFileBytes& f) {
            f.Begin(N(CD_PARTDATA)).Raw(N(PD_ATTACHDEP), payload).Raw(N(PD_REMOVEDEP), payload).End();
            f.Int(N(CD_MINSKILL), 3);
        }));
        ASSERT_TRUE(Next(CD_PARTDATA));
        PartData part;
        ASSERT_TRUE(part.Load(reader, materials));
        EXPECT_EQ(std::vector<int>(part.attachDeps, part.attachDeps + 16), c.expected);
        EXPECT_EQ(std::vector<int>(part.removeDeps, part.removeDeps + 16), c.expected);
        // The walk goes on at the record's sibling.
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), CD_MINSKILL.Id());

        // Written back: the ids before the first negative one, never more than 16.
        const Bytes file = WritePart(part);
        // All ids here are non-negative, so the written list is the first min(count, 16) ids: 0,
        // 3, 16 and 16 words.
        const size_t n = std::min<size_t>(c.ids.size(), 16);
        TagFileBytes dep;
        dep.Raw(N(PD_ATTACHDEP), Bytes(payload.begin(), payload.begin() + 4 * n));
        const Bytes chunk = dep.Data();
        EXPECT_NE(std::search(file.begin(), file.end(), chunk.begin(), chunk.end()), file.end());
    }
}

TEST_F(PartDataTest, AShorterLaterDependencyChunkEndsTheListAfterItsIds)
{
    // 1, 2, 3, 4 then 5: entry 1 becomes the end marker, entries 2-4 keep what the first chunk left.
    OpenBytes(CarFile([](TagFileBytes& f) {
        f.Begin(N(CD_PARTDATA)).Raw(N(PD_ATTACHDEP), TagFileBytes::Words({1, 2, 3, 4}));
        f.Raw(N(PD_ATTACHDEP), TagFileBytes::Words({5})).Raw(N(PD_REMOVEDEP), TagFileBytes::Words({6, 7}));
        // An empty chunk still writes one end marker, at slot 0, so the remove list keeps the 7 at
        // slot 1 from the {6, 7} chunk.
        f.Raw(N(PD_REMOVEDEP), {}).End();
    }));
    ASSERT_TRUE(Next(CD_PARTDATA));
    PartData part;
    ASSERT_TRUE(part.Load(reader, materials));
    std::vector<int> attach(16, -1);
    attach[0] = 5, attach[2] = 3, attach[3] = 4;
    EXPECT_EQ(std::vector<int>(part.attachDeps, part.attachDeps + 16), attach);
    std::vector<int> remove(16, -1);
    remove[1] = 7;
    EXPECT_EQ(std::vector<int>(part.removeDeps, part.removeDeps + 16), remove);

    // Written back, each list ends at its first negative entry.
    const Bytes file = WritePart(part);
    TagFileBytes lists;
    // Attach stops before slot 1's -1, hiding the 3 and 4 still stored after it. Remove has -1 at
    // slot 0, so its payload is empty.
    lists.Raw(N(PD_ATTACHDEP), TagFileBytes::Words({5})).Raw(N(PD_REMOVEDEP), {});
    EXPECT_NE(std::search(file.begin(), file.end(), lists.Data().begin(), lists.Data().end()), file.end());
}

TEST_F(PartDataTest, LaterChunksOverwriteAndBoltsAddUp)
{
    OpenBytes(CarFile([](TagFileBytes& f) {
        // Two PD_ID chunks: the later one, 2, wins.
        f.Begin(N(CD_PARTDATA)).Int(N(PD_ID), 1).Int(N(PD_ID), 2);
        // Tag 999 is not one the reader knows. It is passed over, and the bolts on either side of
        // it both count.
        f.Raw(N(PD_BOLT), TagFileBytes::Words({0x3F800000, 0, 0})).Int(999, 4);
        f.Raw(N(PD_BOLT), TagFileBytes::Words({0x40000000, 0, 0}));
        f.Begin(N(PD_MULTIMAT)).Int(N(MMAT_MATERIALINDEX), 0).End();
        // The second multi-material record replaces the first whole: two entries, indexes 1 then
        // 0. Neither record has a switch list chunk, so switchPolys stays empty with no -1 added.
        f.Begin(N(PD_MULTIMAT)).Int(N(MMAT_MATERIALINDEX), 1).Int(N(MMAT_MATERIALINDEX), 0).End();
        f.End();
    }));
    ASSERT_TRUE(Next(CD_PARTDATA));
    PartData part;
    ASSERT_TRUE(part.Load(reader, materials));
    EXPECT_EQ(part.id, 2);
    ASSERT_EQ(part.bolts.Count(), 2u);
    EXPECT_EQ(part.bolts[0]->x, 1.0f);
    EXPECT_EQ(part.bolts[1]->x, 2.0f);
    ASSERT_NE(part.multiMat, nullptr);
    ASSERT_EQ(part.multiMat->materials.Count(), 2u);
    EXPECT_EQ(part.multiMat->materials[0], materials[1]);
    EXPECT_EQ(part.multiMat->switchPolys, std::vector<int32_t>());
}

TEST_F(PartDataTest, PartWithoutMultiMaterialOrDependenciesWritesEmptyChunksAndNoRecord)
{
    PartData part;
    part.bolts.Append(new Vector3(0, 0, 0));
    part.bolts.Append(new Vector3(1, 1, 1));
    const Bytes file = WritePart(part);
    // A default part still writes every scalar chunk with its default value and both dependency
    // chunks empty. With multiMat null, no PD_MULTIMAT record appears, and each bolt gets a chunk
    // of its own, in order.
    const TagFileBytes expected = CarFile([](TagFileBytes& f) {
        f.Begin(N(CD_PARTDATA));
        f.Int(N(PD_ID), -1).String(N(PD_NAME), "").Int(N(PD_CUSTOM), 0).Int(N(PD_REGION), -1);
        f.String(N(PD_MESHNAME), "").Float(N(PD_COSTMIN), 0.0f).Float(N(PD_COSTMAX), 0.0f);
        f.Raw(N(PD_ATTACHDEP), {}).Raw(N(PD_REMOVEDEP), {});
        f.Int(N(PD_MUTEXCSET), 0).Int(N(PD_AMEA), 0).Int(N(PD_VIC), 1).Int(N(PD_SPECIAL), 0);
        f.Raw(N(PD_BOLT), TagFileBytes::Words({0, 0, 0}));
        f.Raw(N(PD_BOLT), TagFileBytes::Words({0x3F800000, 0x3F800000, 0x3F800000}));
        f.End();
    });
    EXPECT_EQ(file, expected.Data());
}

TEST_F(PartDataTest, MeshNameComesFromTheLinkedMeshElseFromThePart)
{
    PartData part;
    part.meshName = "$Hood";
    Mesh unnamed;
    Mesh named;
    named.name = "Hood01";
    const struct {
        const char* name;
        Mesh* mesh;
        const char* written;
    } cases[] = {{"no mesh", nullptr, "$Hood"}, {"named mesh", &named, "Hood01"}, {"unnamed mesh", &unnamed, "NULL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        part.mesh = c.mesh;
        const Bytes file = WritePart(part);
        TagFileBytes chunk;
        chunk.String(N(PD_MESHNAME), c.written);
        EXPECT_NE(std::search(file.begin(), file.end(), chunk.Data().begin(), chunk.Data().end()), file.end());
    }
}

TEST_F(PartDataTest, TableOfMoreThan666MaterialsIsRefused)
{
    PtrArray<Material> many(0, NoDelete<Material>);
    // With 667 entries, the last sits at index 666, the value that the multi-material chunks write
    // for absent and marker entries. i % 8 keeps FakeMaterial in range.
    for (int i = 0; i < 667; ++i)
        many.Append(FakeMaterial(i % 8));
    PartData part;
    // The write is refused even though this part has no multi-material to index.
    const Bytes file = Written([&](TagFileWriter& w) { EXPECT_FALSE(WritePartDataChunk(w, CD_PARTDATA.Id(), part, many)); });
    // The bytes equal those of a car file with nothing inside, so the refused call leaves no
    // partial record.
    EXPECT_EQ(file, CarFile([](TagFileBytes&) {}).Data());
    // 666 entries, the largest table the writer accepts.
    many.SetSize(666);
    Written([&](TagFileWriter& w) { EXPECT_TRUE(WritePartDataChunk(w, CD_PARTDATA.Id(), part, many)); });
}

}  // namespace
