/*
 * Tests Part and PartBank against a registry that the fixture builds from one written car file:
 * car 12, with a seat priced 100 to 400 and a radio marked as an accessory. The tests cover how
 * Init clamps the condition and derives values, the exact tag-file bytes Save writes, and what
 * Load rebuilds from them. They also cover Load's defaults for missing or out-of-range tags,
 * random paint filling a car's paint-on texture, and where a bank's Load leaves the reader. Saved
 * writes a record to bytes and OpenRecord positions a reader on it, so each round trip uses both
 * in that order.
 */
#include "game/Part.h"

#include "engine/Material.h"
#include "engine/Polygon.h"
#include "engine/Texture.h"
#include "game/Auto.h"
#include "game/AutoData.h"
#include "game/PartBank.h"
#include "game/PartData.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "ModelFixture.h"

#include <bit>

namespace {

using namespace CarTags;

constexpr int kCar = 12;
constexpr int kSeat = 4;
constexpr int kRadio = 9;  // an accessory
// Save takes the record's tag from its caller, so the bank tests choose their own.
constexpr uint32_t kBankTag = 1407;

class PartTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        CarDesc car;
        car.id = kCar;
        car.name = "Coupe";
        PartDesc seat = PartOf(kSeat);
        seat.costMin = 100.0f;
        seat.costMax = 400.0f;
        PartDesc radio = PartOf(kRadio);
        // Special 4 is what the tests below treat as an accessory: Init and Load both hold the
        // radio at condition 3 whatever they are given.
        radio.special = 4;
        car.parts = {seat, radio};
        WriteCar("Coupe.car", car);
        // LoadRegistry must follow WriteCar, since Init and Load look car 12 up among the loaded
        // models and report a fatal when it is missing.
        LoadRegistry();
    }

    std::vector<uint8_t> Saved(Serializable& record, int tag)
    {
        TagFileWriter writer;
        EXPECT_TRUE(writer.Open("record.bin", CARFILE));
        record.Save(tag, writer);
        EXPECT_TRUE(writer.Close());
        // The bytes always start with a CARFILE chunk holding VERSION 1, as every expected record
        // below shows, and the record follows inside it.
        return temp_.ReadBytes("record.bin");
    }

    // Positions a reader on the record of a saved file.
    void OpenRecord(TagFileReader& reader, const std::vector<uint8_t>& bytes, uint32_t tag)
    {
        temp_.WriteFile("read.bin", bytes);
        ASSERT_EQ(reader.Open("read.bin", CARFILE), 1);
        // Find leaves the reader on the record's own chunk, which is where both Part::Load and
        // PartBank::Load start reading.
        ASSERT_TRUE(reader.Find(static_cast<int>(tag)));
    }
};

TEST_F(PartTest, ValuesFollowTheConditionAndTheWiggle)
{
    struct Case {
        int condition;
        float value, lower, gapHalf;
    };
    // With the seat's 100 to 400, value 200 lies a third of the way up the range and 300 two
    // thirds, condition 3 gets the full 400, and condition 0 is worth nothing. The lower value
    // rises and the half gap halves at each step, reaching 300 and 0 at condition 3.
    const Case cases[] = {
        {0, 0.0f, 100.0f, 200.0f},
        {1, 200.0f, 166.66667f, 100.0f},
        {2, 300.0f, 233.33333f, 50.0f},
        {3, 400.0f, 300.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Part part;
        part.Init(kCar, kSeat, c.condition, 0.0f);
        EXPECT_EQ(part.Value(), c.value);
        EXPECT_FLOAT_EQ(part.LowerValue(), c.lower);
        EXPECT_EQ(part.ValueGapHalf(), c.gapHalf);
    }
    Part rich;
    rich.Init(kCar, kSeat, 3, 0.1f);
    // A wiggle of 0.1 at condition 3 lifts the value 30 above 400, a tenth of the 300-wide cost
    // range, and leaves the half gap at 0.
    EXPECT_EQ(rich.Value(), 430.0f);
    EXPECT_EQ(rich.ValueGapHalf(), 0.0f);
}

TEST_F(PartTest, InitKeepsAccessoriesPerfectAndConditionsInRange)
{
    Part radio;
    radio.Init(kCar, kRadio, 1, 0.0f);
    EXPECT_EQ(radio.condition, 3);
    Part high;
    high.Init(kCar, kSeat, 5, 0.0f);
    EXPECT_EQ(high.condition, 3);
    Part low;
    low.Init(kCar, kSeat, -1, 0.0f);
    EXPECT_EQ(low.condition, 0);
}

TEST_F(PartTest, UnknownCarModelIsFatal)
{
    Part part;
    // Car 55 was never written, so Init reports a fatal and leaves the model null; Value still
    // answers 0 without a model.
    part.Init(55, kSeat, 2, 0.0f);
    EXPECT_TRUE(HasFatal("Couldn't find Auto with ModelNumber == 55"));
    EXPECT_EQ(part.model, nullptr);
    EXPECT_EQ(part.Value(), 0.0f);
}

TEST_F(PartTest, RecordBytesAndRoundTrip)
{
    Part part;
    part.Init(kCar, kSeat, 2, 0.25f);
    TagFileBytes expected;
    expected.Begin(CARFILE).Int(VERSION, 1);
    // Save writes the id, the car, the condition and the wiggle in this order, and the bytes must
    // match exactly, so reordering those writes breaks this test.
    expected.Begin(CAR_PART)
        .Int(PART_ID, kSeat)
        .Int(PART_AUTOID, kCar)
        .Int(PART_CONDITION, 2)
        .Float(PART_VALUEWIGGLE, 0.25f)
        .End();
    expected.End();
    const std::vector<uint8_t> bytes = Saved(part, CAR_PART);
    EXPECT_EQ(bytes, expected.Data());

    TagFileReader reader;
    OpenRecord(reader, bytes, CAR_PART);
    Part loaded;
    loaded.Load(reader);
    // The loaded model is the same registry entry, found again from the saved part and car ids.
    EXPECT_EQ(loaded.model, part.model);
    EXPECT_EQ(loaded.condition, 2);
    EXPECT_EQ(loaded.valueWiggle, 0.25f);
}

TEST_F(PartTest, LoadDefaultsAndRules)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> ints;
        int condition;
    };
    // The last case puts the condition before the ids, so clamping to 0 holds whatever order the
    // tags come in.
    const Case cases[] = {
        {"no condition: Perfect", {{PART_ID, kSeat}, {PART_AUTOID, kCar}}, 3},
        {"accessory stays Perfect", {{PART_ID, kRadio}, {PART_AUTOID, kCar}, {PART_CONDITION, 0}}, 3},
        {"condition past the table", {{PART_ID, kSeat}, {PART_AUTOID, kCar}, {PART_CONDITION, 9}}, 3},
        {"negative condition", {{PART_CONDITION, -3}, {PART_ID, kSeat}, {PART_AUTOID, kCar}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagFileBytes file;
        file.Begin(CARFILE).Int(VERSION, 1).Begin(CAR_PART);
        for (const auto& [tag, value] : c.ints)
            file.Int(tag, value);
        // Tag 7777 means nothing to Part, yet every case still loads, so Load passes over tags it
        // does not know.
        file.Int(7777, 1).End().End();
        TagFileReader reader;
        OpenRecord(reader, file.Data(), CAR_PART);
        Part part;
        part.Load(reader);
        EXPECT_EQ(part.condition, c.condition);
        EXPECT_EQ(part.valueWiggle, 0.0f) << "a missing wiggle is 0";
        ASSERT_NE(part.model, nullptr);
    }
}

TEST_F(PartTest, BankRecordBytesAndRoundTrip)
{
    PartBank bank;
    bank.autoId = kCar;
    auto* binned = new Part;
    binned->Init(kCar, kSeat, 1, 0.0f);
    auto* yarded = new Part;
    yarded->Init(kCar, kRadio, 3, -0.5f);
    bank.bin.Add(binned);
    bank.yard.Add(yarded);

    TagFileBytes expected;
    expected.Begin(CARFILE).Int(VERSION, 1);
    // The bank writes its car id first, then each bin part and then each yard part, each as a full
    // part record under its own chunk tag.
    expected.Begin(kBankTag).Int(PBANK_AUTOID, kCar);
    expected.Begin(PBANK_INBINPART).Int(PART_ID, kSeat).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 1);
    expected.Float(PART_VALUEWIGGLE, 0.0f).End();
    expected.Begin(PBANK_INYARDPART).Int(PART_ID, kRadio).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 3);
    expected.Float(PART_VALUEWIGGLE, -0.5f).End();
    expected.End().End();
    const std::vector<uint8_t> bytes = Saved(bank, kBankTag);
    EXPECT_EQ(bytes, expected.Data());

    TagFileReader reader;
    OpenRecord(reader, bytes, kBankTag);
    PartBank loaded;
    loaded.Load(reader);
    EXPECT_EQ(loaded.autoId, kCar);
    ASSERT_EQ(loaded.bin.Count(), 1u);
    ASSERT_EQ(loaded.yard.Count(), 1u);
    EXPECT_EQ(loaded.bin[0]->model->id, kSeat);
    EXPECT_EQ(loaded.yard[0]->valueWiggle, -0.5f);
}

class PaintRandomTest : public ModelFixture {};

TEST_F(PaintRandomTest, AFaceMappedOverAThousandTexturesPaintsEveryTexelOnce)
{
    // A body part whose paint-on face maps to (0,0) (1000,0) (0,1000): 256,000 texels each way on the car's
    // 256 x 256 paint-on texture, which it covers whole.
    CarDesc car;
    car.id = 30;
    car.name = "Wide";
    MeshDesc body;
    body.name = "$0body";
    body.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    PolyDesc face;
    face.material = 666;
    face.uv = {{{0, 0}, {1000, 0}, {0, 1000}}};
    body.polygons = {face};
    car.meshes = {body};
    PartDesc panel = PartOf(1);
    panel.region = 2;
    panel.meshName = "$0body";
    car.parts = {panel};
    WriteCar("Wide.car", car);
    LoadRegistry();

    Auto wide(30);  // draws 41 for its texture's name
    ASSERT_TRUE(wide.AddPart(1, 3.0f, 0.0f, 99999, false));  // 18467 for the condition, 6334 for the wiggle
    Part* part = wide.FindPart(1);
    ASSERT_EQ(part->model->paintOnPolygons.Count(), 1u);
    part->PaintRandom(&wide);
    // The colour is 26500, 19169, 15724 over 32767, times 0.99: 0.80065, 0.57916, 0.47507, and its 5-6-5 word
    // int(0.80065 x 32) << 11 | int(0.57916 x 64) << 5 | int(0.47507 x 32) = 25 << 11 | 37 << 5 | 15 = 0xCCAF.
    const Texture* texture = wide.paintOnMaterial->texture1;
    ASSERT_EQ(texture->Width(), 256);
    ASSERT_EQ(texture->Height(), 256);
    int painted = 0;
    for (int i = 0; i < 256 * 256; ++i)
        painted += texture->Pixels()[2 * i] == 0xAF && texture->Pixels()[2 * i + 1] == 0xCC ? 1 : 0;
    EXPECT_EQ(painted, 256 * 256);
    // Besides filling the texture, PaintRandom points the paint-on polygon at the car's paint-on
    // material.
    EXPECT_EQ(part->model->paintOnPolygons[0]->material, wide.paintOnMaterial);
}

TEST_F(PartTest, BankRecordsWrittenWithoutChildrenLeaveTheChunksAfterThem)
{
    TagFileBytes file;
    file.Begin(CARFILE).Int(VERSION, 1);
    file.Begin(kBankTag);
    // Even an empty bin chunk gives the bin one part, built from defaults.
    file.Begin(PBANK_INBINPART).End();
    file.Begin(PBANK_INYARDPART).Int(PART_ID, kSeat).Int(PART_AUTOID, kCar).Int(PART_CONDITION, 2).End();
    // Here the bank's own car id follows its children, and Load still reads it.
    file.Int(PBANK_AUTOID, kCar).End();
    file.Begin(kBankTag).End();
    // A second, empty bank follows, then a PBANK_AUTOID of 77 that sits outside any bank and must
    // not be taken by either Load.
    file.Int(PBANK_AUTOID, 77).End();
    TagFileReader reader;
    OpenRecord(reader, file.Data(), kBankTag);
    PartBank bank;
    bank.Load(reader);
    EXPECT_EQ(bank.autoId, kCar);
    ASSERT_EQ(bank.bin.Count(), 1u);
    EXPECT_EQ(bank.bin[0]->model, nullptr) << "the defaults ask for car model 0";
    ASSERT_EQ(bank.yard.Count(), 1u);
    ASSERT_NE(bank.yard[0]->model, nullptr);
    EXPECT_EQ(bank.yard[0]->model->id, kSeat);
    EXPECT_EQ(bank.yard[0]->condition, 2);

    // An empty bank reads nothing and leaves its sibling to the caller.
    ASSERT_TRUE(reader.NextChunk());
    PartBank empty;
    empty.Load(reader);
    EXPECT_EQ(empty.autoId, 0);
    // The next chunk is the stray id of 77, so the empty bank's Load moved the reader no further
    // than its own chunk.
    ASSERT_TRUE(reader.NextChunk());
    EXPECT_EQ(reader.Tag(), static_cast<int>(PBANK_AUTOID));
}

}  // namespace
