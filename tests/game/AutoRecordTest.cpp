/*
 * Checks that an Auto's save writes one exact chunk layout and that its load reads such chunks
 * back, including damaged or empty records. SetUp writes two car models, ids 7 and 8, with the
 * same two parts, and loads the registry. Saved writes a car under kCarTag inside a CARFILE and
 * returns the bytes. Loaded writes the given bytes to a file, finds the first kCarTag chunk, makes
 * a car for kCar and calls Load on it. Expected files are built with TagFileBytes, where each
 * Begin opens a nested chunk that a matching End closes.
 */
#include "game/Auto.h"

#include "engine/Material.h"
#include "engine/Texture.h"
#include "game/AutoData.h"
#include "game/Part.h"
#include "game/PartData.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "ModelFixture.h"

#include <memory>

namespace {

using namespace CarTags;

constexpr int kCar = 7;
constexpr int kOther = 8;
// Saved writes under this tag, and Loaded and RecordStart use the same tag, so every record a test
// builds can be found again.
constexpr uint32_t kCarTag = 1408;  // the tag a mechanic's file stores its cars under

class AutoRecordTest : public ModelFixture {
protected:
    // The registry is loaded only after both files are written, so a load that names either model
    // id can resolve it.
    void SetUp() override
    {
        ModelFixture::SetUp();
        CarDesc car;
        car.id = kCar;
        car.name = "Rig";
        car.parts = {PartOf(1), PartOf(2, {1})};
        // The second model reuses the same part list and changes only its id and name.
        WriteCar("Rig.car", car);
        car.id = kOther;
        car.name = "Van";
        WriteCar("Van.car", car);
        LoadRegistry();
    }

    // The car chunk sits inside a CARFILE root opened with its own tag, as a mechanic's file would
    // hold it.
    std::vector<uint8_t> Saved(Auto& car)
    {
        TagFileWriter writer;
        EXPECT_TRUE(writer.Open("car.bin", static_cast<int>(CARFILE)));
        car.Save(static_cast<int>(kCarTag), writer);
        EXPECT_TRUE(writer.Close());
        return temp_.ReadBytes("car.bin");
    }

    // Loaded expects Open to return 1 and the car tag to be found before Load runs, so Load always
    // starts at the car chunk itself.
    std::unique_ptr<Auto> Loaded(const std::vector<uint8_t>& bytes)
    {
        temp_.WriteFile("in.bin", bytes);
        TagFileReader reader;
        EXPECT_EQ(reader.Open("in.bin", static_cast<int>(CARFILE)), 1);
        EXPECT_TRUE(reader.Find(static_cast<int>(kCarTag)));
        // The car is made for some model first, as a mechanic's file loads into a car it creates.
        auto car = std::make_unique<Auto>(kCar);
        car->Load(reader);
        return car;
    }

    // The fields are written in this order: id, top flag, repair time, repair cost, purchase cost,
    // career number. The root and the car chunk are left open, so the caller adds parts and a
    // texture and then closes both with End().End().
    static TagFileBytes RecordStart(int careerNum)
    {
        TagFileBytes file;
        file.Begin(CARFILE).Int(VERSION, 1);
        file.Begin(kCarTag)
            .Int(CAR_ID, kCar)
            .Int(CAR_ISTOP, 1)
            .Int(CAR_REPAIRTIME, 30)
            .Float(CAR_REPAIRCOST, 12.5f)
            .Float(CAR_PURCHASECOST, 900.0f)
            .Int(CAR_CAREERNUM, careerNum);
        return file;
    }
};

TEST_F(AutoRecordTest, RecordBytes)
{
    Auto car(kCar);  // PaintOnTex125 from the first draw, 41
    // Only part 2 is added, yet the expected record lists part 1 and then part 2, both with
    // condition 3.
    ASSERT_TRUE(car.AddPart(2, 3.0f, 0.0f, 99999, false));
    car.IsTop = true;
    car.RepairTime = 30;
    car.RepairCost = 12.5f;
    car.PurchaseCost = 900.0f;
    EXPECT_EQ(car.CareerNum, 0) << "a new car's career number";
    // The wiggles are drawn when the parts are made, so the expected bytes copy them rather than
    // fixing them.
    const float wiggle1 = car.parts[0]->valueWiggle;
    const float wiggle2 = car.parts[1]->valueWiggle;

    TagFileBytes expected = RecordStart(0);
    expected.Begin(CAR_PART).Int(PART_ID, 1).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 3);
    expected.Float(PART_VALUEWIGGLE, wiggle1).End();
    expected.Begin(CAR_PART).Int(PART_ID, 2).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 3);
    expected.Float(PART_VALUEWIGGLE, wiggle2).End();
    // Empty pixel data stands for the blank 256 by 256, 16-bit texture a new car paints on.
    AppendTexture(expected, CAR_PAINTONTEX, {"PaintOnTex125", 1, {256, 256, 16, {}}});
    expected.End().End();
    EXPECT_EQ(Saved(car), expected.Data());
}

TEST_F(AutoRecordTest, RoundTripReplacesThePaintOnTexture)
{
    TagFileBytes file = RecordStart(4);
    file.Begin(CAR_PART).Int(PART_ID, 1).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 2);
    file.Float(PART_VALUEWIGGLE, 0.05f).End();
    // At 16 bits, each of the 256 by 256 pixels takes two bytes, 131072 in all. One nonzero byte
    // makes this texture differ from the blank one.
    std::vector<uint8_t> pixels(256 * 256 * 2, 0);
    pixels[0] = 0x1F;
    AppendTexture(file, CAR_PAINTONTEX, {"Painted", 1, {256, 256, 16, pixels}});
    file.End().End();

    std::unique_ptr<Auto> car = Loaded(file.Data());
    EXPECT_TRUE(car->IsTop);
    EXPECT_EQ(car->RepairTime, 30);
    EXPECT_EQ(car->RepairCost, 12.5f);
    EXPECT_EQ(car->PurchaseCost, 900.0f);
    EXPECT_EQ(car->CareerNum, 4);
    ASSERT_EQ(car->parts.Count(), 1u);
    EXPECT_EQ(car->parts[0]->condition, 2);
    EXPECT_NE(car->FindPart(1), nullptr) << "loaded parts are found by the rules";
    Texture* texture = car->paintOnMaterial->texture1;
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->name.c_str(), "Painted");
    // The loaded texture replaces the blank one in the car's own list, so the list holds exactly
    // one entry.
    EXPECT_EQ(car->textures.Find("Painted"), texture);
    EXPECT_EQ(car->textures.Count(), 1);

    // Saving the loaded car must give the same bytes as the file it came from, with the name and
    // pixels kept.
    TagFileBytes again = RecordStart(4);
    again.Begin(CAR_PART).Int(PART_ID, 1).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 2);
    again.Float(PART_VALUEWIGGLE, 0.05f).End();
    AppendTexture(again, CAR_PAINTONTEX, {"Painted", 1, {256, 256, 16, pixels}});
    again.End().End();
    EXPECT_EQ(Saved(*car), again.Data());
}

TEST_F(AutoRecordTest, APaintOnRecordWithoutATextureKeepsTheBlankOne)
{
    TagFileBytes file = RecordStart(0);
    file.Begin(CAR_PAINTONTEX).String(TEX_NAME, "NoBitmap").End();
    file.End().End();
    std::unique_ptr<Auto> car = Loaded(file.Data());
    Texture* texture = car->paintOnMaterial->texture1;
    ASSERT_NE(texture, nullptr);
    // An rfind at position 0 is a prefix test. The blank texture's generated name stays in place.
    EXPECT_EQ(std::string(texture->name.c_str()).rfind("PaintOnTex", 0), 0u);
    EXPECT_EQ(texture->Width(), 256);
}

TEST_F(AutoRecordTest, LoadTakesTheModelOfTheRecordWhereverItsIdStands)
{
    TagFileBytes file;
    file.Begin(CARFILE).Int(VERSION, 1);
    file.Begin(kCarTag).Int(CAR_REPAIRTIME, 3);
    file.Begin(CAR_PART).Int(PART_ID, 2).Int(PART_AUTOID, kOther).End();
    // CAR_ID comes after the part. Load still uses model 8, and part 2 is matched against that
    // model's part data.
    file.Int(CAR_ID, kOther).End().End();
    std::unique_ptr<Auto> car = Loaded(file.Data());
    ASSERT_NE(car->model, nullptr);
    EXPECT_EQ(car->model->id, kOther);
    EXPECT_EQ(car->RepairTime, 3);
    ASSERT_EQ(car->parts.Count(), 1u);
    EXPECT_EQ(car->parts[0]->model, car->model->FindPartData(2));
}

TEST_F(AutoRecordTest, APartRecordWrittenWithoutChildrenLeavesTheChunksAfterIt)
{
    TagFileBytes file;
    file.Begin(CARFILE).Int(VERSION, 1);
    file.Begin(kCarTag).Int(CAR_ID, kCar);
    // This part record has no fields, so its part keeps the default values.
    file.Begin(CAR_PART).End();
    file.Begin(CAR_PART).Int(PART_ID, 2).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 1);
    file.Float(PART_VALUEWIGGLE, 0.0f).End();
    file.Int(CAR_REPAIRTIME, 30).Int(CAR_CAREERNUM, 6).End();
    // The repair time of 99 sits at the root, after the car chunk closes. A load that ran past its
    // record would pick it up.
    file.Int(CAR_REPAIRTIME, 99).End();
    std::unique_ptr<Auto> car = Loaded(file.Data());

    // The empty record is a part of the defaults: car model 0, which does not exist.
    EXPECT_TRUE(HasFatal("Couldn't find Auto with ModelNumber == 0"));
    // The empty record still adds a part, with a null model, ahead of the real part 2.
    ASSERT_EQ(car->parts.Count(), 2u);
    EXPECT_EQ(car->parts[0]->model, nullptr);
    const Part* real = car->FindPart(2);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->condition, 1);
    EXPECT_EQ(car->RepairTime, 30) << "the chunk after the record, not the root's";
    EXPECT_EQ(car->CareerNum, 6);

    // The part without a model comes off like any other.
    car->RemovePart(car->parts[0]);
    ASSERT_EQ(car->parts.Count(), 1u);
    EXPECT_EQ(car->parts[0], real);
    EXPECT_EQ(car->FindPart(2), real);
}

TEST_F(AutoRecordTest, APartRecordWithTheChildrenBitOverNoPayloadLeavesTheChunksAfterIt)
{
    TagFileBytes file;
    file.Begin(CARFILE).Int(VERSION, 1);
    file.Begin(kCarTag).Int(CAR_ID, kCar);
    // This header sets the children bit but gives a payload size of zero, so the chunks after it
    // belong to the car record, not to the part.
    file.Header(CAR_PART | TagFileBytes::kChildren, 0);
    file.Int(CAR_REPAIRTIME, 30).Int(CAR_CAREERNUM, 6).End();
    file.Int(CAR_REPAIRTIME, 99).End();
    std::unique_ptr<Auto> car = Loaded(file.Data());
    EXPECT_EQ(car->parts.Count(), 1u);
    EXPECT_EQ(car->RepairTime, 30);
    EXPECT_EQ(car->CareerNum, 6);
}

// An empty car record, written as an empty container or as a bare header with the children bit, loads nothing and
// leaves the next record to the caller, whole.
TEST_F(AutoRecordTest, AnEmptyCarRecordTakesNoModelFromTheNextRecord)
{
    // Both ways of encoding an empty record must give the same result.
    for (const bool childrenBit : {false, true}) {
        SCOPED_TRACE(childrenBit ? "children bit set" : "no children bit");
        Messages().clear();
        TagFileBytes file;
        file.Begin(CARFILE).Int(VERSION, 1);
        if (childrenBit)
            file.Header(kCarTag | TagFileBytes::kChildren, 0);
        else
            file.Begin(kCarTag).End();
        // The second record names model 8, which shows whether the load of the empty record
        // strayed into it.
        file.Begin(kCarTag).Int(CAR_ID, kOther).Int(CAR_REPAIRTIME, 9).End();
        file.End();
        temp_.WriteFile("in.bin", file.Data());
        TagFileReader reader;
        ASSERT_EQ(reader.Open("in.bin", static_cast<int>(CARFILE)), 1);
        ASSERT_TRUE(reader.Find(static_cast<int>(kCarTag)));
        auto car = std::make_unique<Auto>(kCar);
        car->Load(reader);
        EXPECT_TRUE(HasFatal("Couldn't find Auto with ModelNumber == 0")) << "no CAR_ID in the empty record";
        EXPECT_EQ(car->RepairTime, 0);

        // The reader must stand at the second record, so the load of the empty record consumed
        // nothing beyond it.
        ASSERT_TRUE(reader.NextChunk());
        EXPECT_EQ(reader.Tag(), static_cast<int>(kCarTag));
        Auto next(kCar);
        next.Load(reader);
        ASSERT_NE(next.model, nullptr);
        EXPECT_EQ(next.model->id, kOther);
        EXPECT_EQ(next.RepairTime, 9);
    }
}

// The expected names depend on how many texture names were drawn before, so this test creates its
// cars in a fixed order.
TEST_F(AutoRecordTest, LoadDrawsANewNameThroughInit)
{
    TagFileBytes file = RecordStart(0);
    file.End().End();
    {
        Auto first(kCar);  // 41: PaintOnTex125
        EXPECT_STREQ(first.paintOnMaterial->texture1->name.c_str(), "PaintOnTex125");
    }
    // The loaded car does not keep the name its constructor drew, because Load draws another one.
    std::unique_ptr<Auto> car = Loaded(file.Data());  // 18467 for the car made, 6334 for the load
    EXPECT_STREQ(car->paintOnMaterial->texture1->name.c_str(), "PaintOnTex19330");
}

}  // namespace
