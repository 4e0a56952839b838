/*
 * Tests EngineString, a text holder whose c_str() reads "NULL" when no text is set but "" for an
 * empty text. The cases cover construction, Set, assignment from text, copies, self-assignment,
 * moves and streaming onto a DebugBuffer. Copies are checked to outlive their original. Streaming
 * is checked through a capture callback that is installed with SetDebugOutput and removed at the
 * end.
 */
#include "engine/EngineString.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/DebugBuffer.h"

namespace {

TEST(EngineStringTest, EmptyNamePrintsNullButEmptyTextDoesNot)
{
    EXPECT_STREQ(EngineString().c_str(), "NULL");
    EngineString name;
    name.Set("");
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_STREQ(EngineString("Wheel").c_str(), "Wheel");
    name = "Door";
    EXPECT_STREQ(name.c_str(), "Door");
    // A null pointer returns the name to the no-text state, which prints "NULL", not to an empty
    // text.
    name.Set(nullptr);
    EXPECT_STREQ(name.c_str(), "NULL");
}

TEST(EngineStringTest, CopiesOwnTheirText)
{
    struct Case {
        const char* name;
        const char* text;  // null for a name without text
        const char* expected;
    };
    const Case cases[] = {
        {"named", "Bonnet", "Bonnet"},
        {"empty text", "", ""},
        {"no text", nullptr, "NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The original lives on the heap so that reset() can free it before the copies are read,
        // which shows each copy reads its own text.
        auto original = std::make_unique<EngineString>();
        original->Set(c.text);

        EngineString constructed(*original);
        EngineString assigned("previous");
        assigned = *original;
        // With no text set, both names may print the same "NULL" text, so pointer inequality is
        // checked only when text was given.
        if (c.text != nullptr) {
            EXPECT_NE(constructed.c_str(), original->c_str());
            EXPECT_NE(assigned.c_str(), original->c_str());
        }
        original.reset();
        EXPECT_STREQ(constructed.c_str(), c.expected);
        EXPECT_STREQ(assigned.c_str(), c.expected);
    }
}

TEST(EngineStringTest, SelfAssignmentKeepsTheText)
{
    EngineString name("Hood");
    const EngineString& alias = name;
    name = alias;
    EXPECT_STREQ(name.c_str(), "Hood");

    // Setting a name from its own text copies before the old block goes.
    name = name.c_str();
    EXPECT_STREQ(name.c_str(), "Hood");
    // Set from a pointer into its own block: "ood" must be copied before the old block is
    // released.
    name.Set(name.c_str() + 1);
    EXPECT_STREQ(name.c_str(), "ood");

    EngineString empty;
    const EngineString& emptyAlias = empty;
    empty = emptyAlias;
    EXPECT_STREQ(empty.c_str(), "NULL");
}

TEST(EngineStringTest, MovedNamesKeepTheirText)
{
    EngineString source("Axle");
    EngineString moved(std::move(source));
    EXPECT_STREQ(moved.c_str(), "Axle");
    EngineString target("old");
    target = std::move(moved);
    EXPECT_STREQ(target.c_str(), "Axle");
}

// Collects each message that the debug output callback receives; the test that uses it clears it
// first.
std::vector<std::string> captured;

void Capture(int, const char* text)
{
    captured.emplace_back(text);
}

TEST(EngineStringTest, StreamsOntoAMessageBufferAsPrinted)
{
    captured.clear();
    SetDebugOutput(Capture);
    DebugBuffer buffer(0, false);
    buffer.Begin(__FILE__, __LINE__) << "mesh " << EngineString("Wheel") << DebugBuffer::End;
    buffer.Begin(__FILE__, __LINE__) << "mesh " << EngineString() << DebugBuffer::End;
    // The callback is cleared so that later output does not go into captured.
    SetDebugOutput(nullptr);
    EXPECT_EQ(captured, (std::vector<std::string>{"mesh Wheel", "mesh NULL"}));
}

} // namespace
