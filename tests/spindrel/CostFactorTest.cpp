/*
 * Checks cost multiplication at two levels: MultipliedCost turns one cost text and a factor into a
 * rounded text padded to four characters, or into no value, and MultiplyCosts applies a factor
 * text to the minimum and/or maximum cost of every part in a CSpindrelDoc. The fixture builds a
 * document over a FakeShell and adds parts through NewPart. After a multiplication the tests check
 * the cost texts, the document's modified flag and the shell's recorded warnings.
 */
#include "spindrel/model/CostFactor.h"

#include <gtest/gtest.h>

#include <string>

#include "spindrel/FakeShell.h"
#include "spindrel/model/CSpindrelDoc.h"

namespace {

TEST(MultipliedCost, RoundsHalvesAwayFromZeroAndPadsToFour)
{
    // Worked row: "25" times 0.5 is 12.5, which rounds away from zero to 13 and is padded with two
    // blanks to "  13". A result already five characters wide, like "99999", gets no padding.
    const struct {
        const char* cost;
        float factor;
        const char* expected;  // null: not a number, stays as typed
    } cases[] = {
        {"10", 1.5f, "  15"},
        {"100", 1.5f, " 150"},
        {"12.5", 2.0f, "  25"},
        {"150", 10.0f, "1500"},
        {"99999", 1.0f, "99999"},
        {"25", 0.5f, "  13"},  // 12.5: away from zero, not to even
        {"-25", 0.5f, " -13"},
        {"  10", 1.0f, "  10"},
        {"7abc", 2.0f, "  14"},  // the leading number, as the conversion takes it
        {"abc", 2.0f, nullptr},
        {"", 2.0f, nullptr},
        {"1e38", 10.0f, nullptr},  // beyond single precision: not finite
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("cost [") + c.cost + "] x " + std::to_string(c.factor));
        const std::optional<std::string> cost = MultipliedCost(c.cost, c.factor);
        // gtest evaluates the streamed message only when the check fails, so *cost is read only
        // when a value is actually present.
        if (c.expected == nullptr)
            EXPECT_FALSE(cost.has_value()) << *cost;
        else
            EXPECT_EQ(cost, std::string(c.expected));
    }
}

class MultiplyCostsTest : public ::testing::Test {
protected:
    // NewPart returns the index of the part it added, and Parts is indexed with it. Both cost
    // texts are stored exactly as given.
    CSpecPart& Put(int32_t region, const char* minCost, const char* maxCost)
    {
        CSpecPart& part = *doc.Parts[static_cast<unsigned>(doc.NewPart(region))];
        part.MinCost = minCost;
        part.MaxCost = maxCost;
        return part;
    }

    FakeShell shell;
    // Members are built in declaration order, so shell exists before doc takes it.
    CSpindrelDoc doc{shell};
};

TEST_F(MultiplyCostsTest, ActsOnEveryPartOfEveryRegion)
{
    CSpecPart& engine = Put(CSpecPart::kEngine, "10", "100");
    CSpecPart& body = Put(CSpecPart::kBody, "20", "abc");
    CSpecPart& gear = Put(CSpecPart::kRGear, "1", "3");
    // The flag is cleared after the setup, so IsModified afterwards shows only what the
    // multiplication changed.
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(MultiplyCosts(doc, "1.5", true, true));
    EXPECT_STREQ(engine.MinCost.c_str(), "  15");
    EXPECT_STREQ(engine.MaxCost.c_str(), " 150");
    EXPECT_STREQ(body.MinCost.c_str(), "  30");
    // A cost that is not a number is left as typed, and it raises no warning in the shell.
    EXPECT_STREQ(body.MaxCost.c_str(), "abc");
    EXPECT_STREQ(gear.MinCost.c_str(), "   2");  // 1.5
    EXPECT_STREQ(gear.MaxCost.c_str(), "   5");  // 4.5
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(shell.warnings.empty());
}

TEST_F(MultiplyCostsTest, OnlyTheChosenBoxes)
{
    CSpecPart& part = Put(CSpecPart::kEngine, "10", "100");
    doc.SetModifiedFlag(false);
    // With neither box chosen, the call still returns true but changes nothing, and the document
    // stays unmodified.
    EXPECT_TRUE(MultiplyCosts(doc, "2", false, false));
    EXPECT_STREQ(part.MinCost.c_str(), "10");
    EXPECT_STREQ(part.MaxCost.c_str(), "100");
    EXPECT_FALSE(doc.IsModified());

    // Each box is handled on its own: this call doubles only the maximum, and the next doubles
    // only the minimum.
    EXPECT_TRUE(MultiplyCosts(doc, "2", false, true));
    EXPECT_STREQ(part.MinCost.c_str(), "10");
    EXPECT_STREQ(part.MaxCost.c_str(), " 200");
    EXPECT_TRUE(MultiplyCosts(doc, "2", true, false));
    EXPECT_STREQ(part.MinCost.c_str(), "  20");
    EXPECT_STREQ(part.MaxCost.c_str(), " 200");
}

TEST_F(MultiplyCostsTest, AFactorThatIsNotANumberChangesNothing)
{
    CSpecPart& part = Put(CSpecPart::kEngine, "10", "100");
    doc.SetModifiedFlag(false);
    // "1e39" lies beyond single precision, so it is refused like text is: false is returned, and
    // neither the costs nor the flag change.
    for (const char* factor : {"abc", "", "x2", "1e39"}) {
        SCOPED_TRACE(factor);
        EXPECT_FALSE(MultiplyCosts(doc, factor, true, true));
        EXPECT_STREQ(part.MinCost.c_str(), "10");
        EXPECT_STREQ(part.MaxCost.c_str(), "100");
        EXPECT_FALSE(doc.IsModified());
    }
}

}  // namespace
