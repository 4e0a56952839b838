/*
 * Checks DeriveJobFee, which turns a negative job fee into a percentage of the prices of the parts
 * named by the job's stats. The prices come from the car registered from a car file the fixture
 * writes. Each test builds JobData by hand, derives its fee and reads back the fee, the fatal
 * messages the fixture gathers, or its level-0 progress lines.
 */
#include "torvane/JobPack.h"

#include "PackFixture.h"
#include "support/BmpWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Car 7 "Cobra" with part 3 (costs 10 to 40) and part 5 (costs 1 to 2), registered from its car file.
class JobFeeTest : public PackFixture {
protected:
    void SetUp() override
    {
        PackFixture::SetUp();
        CarDesc car;
        car.id = 7;
        car.name = "Cobra";
        PartDesc three = PartOf(3);
        three.costMin = 10.0f;
        three.costMax = 40.0f;
        PartDesc five = PartOf(5);
        five.costMin = 1.0f;
        five.costMax = 2.0f;
        car.parts = {three, five};
        // DeriveJobFee finds the car only through the registry loaded from this file, so any car
        // id but 7 is unknown, as UnknownCarOrPartIsFatal relies on.
        WriteCar("Cobra.car", car);
        LoadRegistry();
    }

    // Each stat is allocated here and handed to a job's list by Append; type 0 names a part by its
    // number, and type 1, a region, adds nothing to the fee.
    static JobStat* NewStat(int type, int subject, int condition)
    {
        auto* stat = new JobStat;
        stat->type = type;
        stat->subject = subject;
        stat->condition = condition;
        return stat;
    }

    std::vector<std::string> ProgressAfterLoading() const
    {
        std::vector<std::string> lines;
        for (const auto& [level, message] : Messages()) {
            // rfind from position 0 can match only at the start, so this keeps the level-0
            // messages that begin with Calced, one per derived job.
            if (level == 0 && message.rfind("Calced", 0) == 0)
                lines.push_back(message);
        }
        return lines;
    }
};

TEST_F(JobFeeTest, PartPricesByConditionTimesThePercentage)
{
    struct StatDesc {
        int type, subject, condition;
    };
    struct Case {
        const char* name;
        float fee;
        std::vector<StatDesc> start;
        std::vector<StatDesc> complete;
        float expected;
    };
    // A start stat prices its part at costMin + (costMax - costMin) x (3 - condition) / 3; a
    // complete stat uses condition / 3 in whole numbers instead. The sum is scaled by -fee / 100.
    // For AUTO 50: start part 3 at condition 0 gives 40, part 5 at condition 0 gives 2, complete
    // part 3 at condition 3 gives 40, and 82 x 50 / 100 = 41.
    const Case cases[] = {
        {"start condition 0 adds costMax", -100.0f, {{0, 3, 0}}, {}, 40.0f},
        {"start condition 3 adds costMin", -100.0f, {{0, 3, 3}}, {}, 10.0f},
        {"start condition 1 adds two thirds of the span", -100.0f, {{0, 3, 1}}, {}, 30.0f},
        {"complete condition 2 adds costMin (whole-number condition / 3)", -100.0f, {}, {{0, 3, 2}}, 10.0f},
        {"complete condition 3 adds costMax", -100.0f, {}, {{0, 3, 3}}, 40.0f},
        {"region stats and condition -1 add nothing", -100.0f, {{1, 3, 0}, {0, 3, -1}}, {{1, 0, 3}, {0, 5, -1}},
         0.0f},
        {"AUTO 50 halves the sum of both lists", -50.0f, {{0, 3, 0}, {0, 5, 0}}, {{0, 3, 3}}, 41.0f},
        // (3 - condition) would overflow an int: 3 + 2^31 rounds to the float 2^31; 30 x 2^31 / 3 + 10 rounds
        // to the float 5 x 2^32.
        {"the most negative condition", -100.0f, {{0, 3, INT_MIN}}, {}, 21474836480.0f},
        {"a fee of 0 or above is kept", 250.0f, {{0, 3, 0}}, {}, 250.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobData job;
        job.carId = 7;
        job.fee = c.fee;
        for (const StatDesc& s : c.start)
            job.startStats.Append(NewStat(s.type, s.subject, s.condition));
        for (const StatDesc& s : c.complete)
            job.completeStats.Append(NewStat(s.type, s.subject, s.condition));
        // Every case derives; only the fee differs, and it is compared exactly since each expected
        // value is the float the sum rounds to.
        EXPECT_TRUE(DeriveJobFee(job));
        EXPECT_EQ(job.fee, c.expected);
    }
    // No case, not even the condition INT_MIN, raised a fatal error.
    EXPECT_EQ(Fatals(), std::vector<std::string>{});
}

// The progress line gives the job id, the path of the first phase's picture, the car's name, that
// phase's text in parentheses and the fee with six decimals; later phases are not named.
TEST_F(JobFeeTest, LogMessageNamesTheFirstPhasePictureTheCarAndTheText)
{
    BmpDescription bmp;
    bmp.width = 1;
    bmp.height = 1;
    bmp.rows = {{1, 2, 3}};
    // A one-pixel bitmap in the temporary data folder, so LoadBitmap below has a real file behind
    // the backslashed data path the log line repeats.
    temp_.WriteFile("Data/Jobs/P/face.bmp", WriteBmp(bmp));

    JobData job;
    job.id = 12;
    job.carId = 7;
    job.fee = -100.0f;
    job.startStats.Append(NewStat(0, 3, 0));
    auto* phase = new JobPhase;
    phase->text = "Fix the engine";
    phase->image = Resourcer::LoadBitmap("Data\\Jobs\\P\\face.bmp", false);
    job.phases.Append(phase);
    auto* second = new JobPhase;
    second->text = "Not this one";
    job.phases.Append(second);
    ASSERT_TRUE(DeriveJobFee(job));

    // A derived-fee job without phases names no picture and no text.
    JobData bare;
    bare.id = 5;
    bare.carId = 7;
    bare.fee = -100.0f;
    // With no stats the derived fee is 0, and the picture and text fields of its line stay empty.
    ASSERT_TRUE(DeriveJobFee(bare));

    EXPECT_EQ(ProgressAfterLoading(),
              (std::vector<std::string>{
                  "Calced job fee for job: 12\n Data\\Jobs\\P\\face.bmp\n Cobra\n ( Fix the engine )\n40.000000",
                  "Calced job fee for job: 5\n \n Cobra\n (  )\n0.000000"}));
}

TEST_F(JobFeeTest, UnknownCarOrPartIsFatal)
{
    JobData unknownCar;
    unknownCar.carId = 99;
    unknownCar.fee = -100.0f;
    // Car 99 is not in the registry loaded from Cobra.car.
    EXPECT_FALSE(DeriveJobFee(unknownCar));

    JobData unknownPart;
    unknownPart.carId = 7;
    unknownPart.fee = -100.0f;
    unknownPart.completeStats.Append(NewStat(0, 8, 3));
    // Part 8 is not one of the car's parts 3 and 5, so its lookup fails even though the stat is
    // otherwise valid.
    EXPECT_FALSE(DeriveJobFee(unknownPart));

    EXPECT_EQ(Fatals(), (std::vector<std::string>{"Couldn't find Auto with ModelNumber == 99",
                                                  "Tried to find non-existent PartData with ModelNumber == 8"}));
    // A refused derivation logs no progress line.
    EXPECT_EQ(ProgressAfterLoading(), std::vector<std::string>{});
}

}  // namespace
