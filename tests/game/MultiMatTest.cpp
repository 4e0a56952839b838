/*
 * Round-trips multi-material records through WriteMultiMatChunk and ReadMultiMatChunk with a
 * fixture table of three material pointers. Each test compares the writer's bytes with bytes built
 * by CarFile and TagFileBytes, then reopens bytes with OpenBytes, moves onto the record with Next
 * and reads it back. Materials travel as indexes into the table, so the writer and the reader must
 * be given the same table.
 */
#include "game/MultiMat.h"

#include "ChunkFiles.h"
#include "game/PaintOnMarker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace chunkfiles;
using Bytes = std::vector<uint8_t>;

Material* FakeMaterial(int i)
{
    // Each i from 0 to 3 gets a distinct, fixed, 16-byte-aligned address, so expectations can
    // compare the pointers by identity.
    alignas(16) static unsigned char storage[4][16];
    return reinterpret_cast<Material*>(storage[i]);
}

class MultiMatTest : public ChunkFileTest {
protected:
    MultiMatTest()
    {
        for (int i = 0; i < 3; ++i)
            materials.Append(FakeMaterial(i));
    }
    // Built with NoDelete, as its entries point into FakeMaterial's static storage.
    PtrArray<Material> materials{0, NoDelete<Material>};
};

TEST_F(MultiMatTest, SwitchListIsWrittenThroughTheFirstMinusOneAndNeverPastItsLength)
{
    struct Case {
        const char* name;
        std::vector<int32_t> list;
        std::vector<uint32_t> written;
        std::vector<int32_t> readBack;
    };
    // Writing stops at the first negative value and emits 0xFFFFFFFF only for -1. Reading appends
    // -1 to a list that lacks it, so {4, 9, -5} goes out as {4, 9} and comes back as {4, 9, -1}.
    const Case cases[] = {
        {"only the end", {-1}, {0xFFFFFFFF}, {-1}},
        {"junk after the end", {2, 3, -1, 12345}, {2, 3, 0xFFFFFFFF}, {2, 3, -1}},
        {"no end value", {4, 9}, {4, 9}, {4, 9, -1}},
        {"ended below -1", {4, 9, -5}, {4, 9}, {4, 9, -1}},
        {"empty", {}, {}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiMat multiMat;
        // materials[2] sits at table position 2, so the record's MATERIALINDEX is 2.
        multiMat.materials.Append(materials[2]);
        multiMat.switchPolys = c.list;
        const Bytes file = Written([&](TagFileWriter& w) {
            EXPECT_TRUE(WriteMultiMatChunk(w, PD_MULTIMAT.Id(), multiMat, materials));
        });
        const TagFileBytes expected = CarFile([&](TagFileBytes& f) {
            Bytes list;
            for (const uint32_t v : c.written) {
                const Bytes word = TagFileBytes::Words({v});
                list.insert(list.end(), word.begin(), word.end());
            }
            f.Begin(N(PD_MULTIMAT)).Int(N(MMAT_MATERIALINDEX), 2).Raw(N(MMAT_SWITCHPOLYLIST), list).End();
        });
        EXPECT_EQ(file, expected.Data());

        OpenBytes(file);
        ASSERT_TRUE(Next(PD_MULTIMAT));
        const std::unique_ptr<MultiMat> read = ReadMultiMatChunk(reader, materials);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->switchPolys, c.readBack);
    }
}

TEST_F(MultiMatTest, MaterialIndexesOutsideTheTableReadAsNullAndKeepPositions)
{
    OpenBytes(CarFile([](TagFileBytes& f) {
        f.Begin(N(PD_MULTIMAT));
        // Against the three-entry table, 0 to 2 resolve to their materials and 666 to
        // PaintOnMarker(). 3, -1, 667 and 0x7FFFFFFF resolve to null, and each entry keeps its
        // position.
        for (const int index : {1, 3, -1, 666, 0, 2, 667, 0x7FFFFFFF})
            f.Int(N(MMAT_MATERIALINDEX), index);
        f.Raw(N(MMAT_SWITCHPOLYLIST), TagFileBytes::Words({5, 6, 7}));
        // A zero-length child with an unknown tag, which the reader passes over without failing.
        f.Header(N(MMAT_SWITCHPOLYLIST) + 1000, 0);
        f.End();
        // A sibling after the record: reading must stop at the record's end and leave this chunk
        // for NextChunk.
        f.Int(N(CD_MINSKILL), 1);
    }));
    ASSERT_TRUE(Next(PD_MULTIMAT));
    const std::unique_ptr<MultiMat> read = ReadMultiMatChunk(reader, materials);
    ASSERT_NE(read, nullptr);
    const std::vector<Material*> expected = {materials[1], nullptr, nullptr, PaintOnMarker(), materials[0],
                                             materials[2], nullptr, nullptr};
    ASSERT_EQ(read->materials.Count(), expected.size());
    for (unsigned i = 0; i < expected.size(); ++i)
        EXPECT_EQ(read->materials[i], expected[i]) << i;
    EXPECT_EQ(read->switchPolys, (std::vector<int32_t>{5, 6, 7, -1}));
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), CD_MINSKILL.Id());

    // Written back: absent entries and the marker both as 666, positions kept.
    const Bytes file = Written([&](TagFileWriter& w) { WriteMultiMatChunk(w, PD_MULTIMAT.Id(), *read, materials); });
    const TagFileBytes rewritten = CarFile([](TagFileBytes& f) {
        f.Begin(N(PD_MULTIMAT));
        for (const int index : {1, 666, 666, 666, 0, 2, 666, 666})
            f.Int(N(MMAT_MATERIALINDEX), index);
        // The -1 that the reader appended is now part of the list, so four words go out.
        f.Raw(N(MMAT_SWITCHPOLYLIST), TagFileBytes::Words({5, 6, 7, 0xFFFFFFFF})).End();
    });
    EXPECT_EQ(file, rewritten.Data());
}

TEST_F(MultiMatTest, RecordWithoutChildrenIsAnEmptyMultiMaterialAndTheWalkGoesOn)
{
    // A switch list whose length is not a multiple of 4 keeps its whole values only.
    OpenBytes(CarFile([](TagFileBytes& f) {
        // Zero payload: unlike the empty-list case above, switchPolys stays empty, because -1 is
        // only appended when a switch list chunk is read.
        f.Header(N(PD_MULTIMAT), 0);
        // Six bytes: the word 1 is kept, the trailing 9, 9 are dropped, and then -1 is appended.
        f.Begin(N(PD_MULTIMAT)).Raw(N(MMAT_SWITCHPOLYLIST), Bytes{1, 0, 0, 0, 9, 9}).End();
    }));
    ASSERT_TRUE(Next(PD_MULTIMAT));
    std::unique_ptr<MultiMat> read = ReadMultiMatChunk(reader, materials);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->materials.Count(), 0u);
    EXPECT_TRUE(read->switchPolys.empty());
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), PD_MULTIMAT.Id());
    read = ReadMultiMatChunk(reader, materials);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->switchPolys, (std::vector<int32_t>{1, -1}));
    EXPECT_FALSE(reader.NextChunk());
    EXPECT_FALSE(reader.Failed());
}

}  // namespace
