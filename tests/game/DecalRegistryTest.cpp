/*
 * Tests loading every decal pack under Data/Decals into the global AllDecalData list, and looking
 * records up with FindDecalData. Each test writes pack files into the fixture's temporary folder
 * with TagFileBytes and calls LoadAllDecalData. It then checks the loaded records, the log lines
 * and any fatal message the fixture captured. Records missing children keep DecalData's defaults,
 * and numbers shorter than four bytes keep the bytes present. Lookups for ids that match nothing
 * fall back to the first record while any is loaded.
 */
#include "game/DecalRegistry.h"

#include "game/DecalData.h"
#include "image/Image.h"
#include "ModelFixture.h"

namespace {

using namespace CarTags;

class DecalRegistryTest : public ModelFixture {
protected:
    // A decal pack whose records are given as (id, name); the first also carries a 2 x 1 image.
    void WritePack(const std::string& fileName, const std::vector<std::pair<int, std::string>>& decals,
                   uint32_t root = DECALFILE)
    {
        TagFileBytes file;
        file.Begin(root).Int(VERSION, 1);
        bool first = true;
        for (const auto& [id, name] : decals) {
            file.Begin(DECALDATA).Int(DD_ID, id).String(DD_NAME, name).Int(DD_NUMPERBUY, 3);
            file.Float(DD_COST, 2.5f).Int(DD_COLORTYPE, 1);
            if (first)
                AppendBitmap(file, DD_IMAGE, {2, 1, 24, {1, 2, 3, 4, 5, 6}});
            // Each record ends with an int under tag 9999, which no expectation reads, so the
            // loader has to step over it.
            file.Int(9999, 0).End();
            first = false;
        }
        // A CD_ID int directly under the root follows the records; only DECALDATA children become
        // decals, which keeps the count at 3 below.
        file.Int(CD_ID, 1).End();
        temp_.WriteFile("Data/Decals/" + fileName, file.Data());
    }
};

TEST_F(DecalRegistryTest, PacksLoadInSortedOrderAndLookupsFallBackToTheFirst)
{
    // Three packs are written out of name order: one has CARFILE as its root, and a folder is
    // named like a pack. Only the two DECALFILE packs count, taken in file name order, so Alpha's
    // two records come before zebra's one.
    WritePack("zebra.dpk", {{30, "stripe"}});
    WritePack("Alpha.dpk", {{10, "flame"}, {20, "star"}});
    WritePack("other.dpk", {{40, "elsewhere"}}, CARFILE);
    temp_.MakeFolder("Data/Decals/folder.dpk");
    LoadAllDecalData();

    ASSERT_EQ(AllDecalData.Count(), 3u);
    EXPECT_STREQ(AllDecalData[0]->name.c_str(), "flame");
    EXPECT_STREQ(AllDecalData[1]->name.c_str(), "star");
    EXPECT_STREQ(AllDecalData[2]->name.c_str(), "stripe");
    EXPECT_TRUE(HasLine("..Done"));

    const DecalData* flame = AllDecalData[0];
    EXPECT_EQ(flame->numPerBuy, 3);
    EXPECT_EQ(flame->cost, 2.5f);
    EXPECT_EQ(flame->colorType, 1);
    ASSERT_NE(flame->image, nullptr);
    EXPECT_EQ(flame->image->Width(), 2);
    // Only the first record of each pack gets the 2 x 1 bitmap, so star has none.
    EXPECT_EQ(AllDecalData[1]->image, nullptr);

    EXPECT_EQ(FindDecalData(20), AllDecalData[1]);
    // Id 77 matches no record, so the lookup returns AllDecalData[0].
    EXPECT_EQ(FindDecalData(77), AllDecalData[0]);
}

TEST_F(DecalRegistryTest, ARecordWrittenWithoutChildrenIsADecalOfDefaults)
{
    TagFileBytes file;
    file.Begin(DECALFILE).Int(VERSION, 1);
    // An empty DECALDATA still becomes a record, with the name Unnamed, id 0 and cost 10.
    file.Begin(DECALDATA).End();
    file.Begin(DECALDATA).Int(DD_ID, 10).String(DD_NAME, "flame").End();
    file.Begin(DECALDATA).Int(DD_ID, 20).String(DD_NAME, "star").Float(DD_COST, 4.0f).End();
    file.End();
    temp_.WriteFile("Data/Decals/pack.dpk", file.Data());
    LoadAllDecalData();

    ASSERT_EQ(AllDecalData.Count(), 3u);
    EXPECT_STREQ(AllDecalData[0]->name.c_str(), "Unnamed");
    EXPECT_EQ(AllDecalData[0]->id, 0);
    EXPECT_EQ(AllDecalData[0]->cost, 10.0f);
    EXPECT_STREQ(AllDecalData[1]->name.c_str(), "flame");
    EXPECT_EQ(AllDecalData[1]->id, 10);
    EXPECT_STREQ(AllDecalData[2]->name.c_str(), "star");
    EXPECT_EQ(AllDecalData[2]->cost, 4.0f);
    EXPECT_EQ(FindDecalData(20), AllDecalData[2]);
}

TEST_F(DecalRegistryTest, ARecordWithTheChildrenBitOverNoPayloadIsADecalOfDefaults)
{
    TagFileBytes file;
    file.Begin(DECALFILE).Int(VERSION, 1);
    // This is a header only, with the children bit set and a payload length of 0; it is read as an
    // empty record, and the two records after it still load.
    file.Header(DECALDATA | TagFileBytes::kChildren, 0);
    file.Begin(DECALDATA).Int(DD_ID, 10).String(DD_NAME, "flame").End();
    file.Begin(DECALDATA).Int(DD_ID, 20).String(DD_NAME, "star").End();
    file.End();
    temp_.WriteFile("Data/Decals/pack.dpk", file.Data());
    LoadAllDecalData();

    ASSERT_EQ(AllDecalData.Count(), 3u);
    EXPECT_STREQ(AllDecalData[0]->name.c_str(), "Unnamed");
    EXPECT_STREQ(AllDecalData[1]->name.c_str(), "flame");
    EXPECT_STREQ(AllDecalData[2]->name.c_str(), "star");
}

// A number cut short in the first decal: the bytes it holds (little-endian, the missing ones 0), and the rest of
// that decal and the decal after it as written.
TEST_F(DecalRegistryTest, ANumberCutShortKeepsTheBytesItHoldsAndTheDecalsAfterIt)
{
    const struct {
        const char* name;
        uint32_t tag;
        std::vector<uint8_t> payload;
        int id;
        float cost;
        int numPerBuy;
    } cases[] = {
        // 0x00000001 is the smallest float above 0, 2^-149.
        {"a 2-byte DD_COST", DD_COST, {0x01, 0x00}, 10, 0x1p-149f, 3},
        {"a 0-byte DD_COST", DD_COST, {}, 10, 0.0f, 3},
        {"a 3-byte DD_ID", DD_ID, {0x02, 0x01, 0x00}, 0x0102, 2.5f, 3},
        {"a 1-byte DD_NUMPERBUY", DD_NUMPERBUY, {0x09}, 10, 2.5f, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same pack path, so the registry is emptied first to keep the count
        // at 2.
        ResetDecalRegistry();
        TagFileBytes file;
        file.Begin(DECALFILE).Int(VERSION, 1).Begin(DECALDATA);
        // The three numbers are written in this order, with the one under test given as its raw
        // short payload. A 3-byte DD_ID of 02 01 00 reads as 0x0102, and a 1-byte DD_NUMPERBUY of
        // 09 reads as 9.
        for (const uint32_t tag : {DD_ID, DD_COST, DD_NUMPERBUY}) {
            if (tag == c.tag)
                file.Raw(tag, c.payload);
            else if (tag == DD_ID)
                file.Int(DD_ID, 10);
            else if (tag == DD_COST)
                file.Float(DD_COST, 2.5f);
            else
                file.Int(DD_NUMPERBUY, 3);
        }
        file.String(DD_NAME, "flame").Int(DD_COLORTYPE, 1).End();
        file.Begin(DECALDATA).Int(DD_ID, 20).String(DD_NAME, "star").End();
        file.End();
        temp_.WriteFile("Data/Decals/pack.dpk", file.Data());
        LoadAllDecalData();

        ASSERT_EQ(AllDecalData.Count(), 2u);
        const DecalData& first = *AllDecalData[0];
        EXPECT_EQ(first.id, c.id);
        EXPECT_EQ(first.cost, c.cost);
        EXPECT_EQ(first.numPerBuy, c.numPerBuy);
        EXPECT_STREQ(first.name.c_str(), "flame");
        EXPECT_EQ(first.colorType, 1);
        EXPECT_EQ(AllDecalData[1]->id, 20);
        EXPECT_STREQ(AllDecalData[1]->name.c_str(), "star");
    }
}

TEST_F(DecalRegistryTest, DefaultsOfANewDecal)
{
    DecalData decal;
    EXPECT_STREQ(decal.name.c_str(), "Unnamed");
    EXPECT_EQ(decal.id, 0);
    EXPECT_EQ(decal.colorType, 0);
    EXPECT_EQ(decal.numPerBuy, 5);
    EXPECT_EQ(decal.cost, 10.0f);
    EXPECT_EQ(decal.image, nullptr);
}

TEST_F(DecalRegistryTest, NothingRegisteredIsFatalAndAMissingFolderWritesNoClosingLine)
{
    // No pack is written, so the folder is absent: the start line is logged without ..Done,
    // nothing loads, and the lookup returns nullptr along with the fatal message.
    LoadAllDecalData();
    EXPECT_TRUE(HasLine("Loading all DecalData.."));
    EXPECT_FALSE(HasLine("..Done"));
    EXPECT_EQ(FindDecalData(1), nullptr);
    EXPECT_TRUE(HasFatal("Must have at least one decaldata loaded."));
}

TEST_F(DecalRegistryTest, DeletingEmptiesTheSlotsAndLookupsPassOverThem)
{
    WritePack("a.dpk", {{1, "one"}});
    LoadAllDecalData();
    // Deletion leaves nothing for FindDecalData to return, so id 1 gives nullptr and the same
    // fatal message as an empty load.
    DeleteAllDecalData();
    EXPECT_TRUE(HasLine("Deleting all DecalData.."));
    EXPECT_EQ(FindDecalData(1), nullptr);
    EXPECT_TRUE(HasFatal("Must have at least one decaldata loaded."));
}

}  // namespace
