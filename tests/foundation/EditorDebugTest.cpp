/*
 * Checks the editor's variant of the debug module. DebugInit fills EditorDebug::Destinations with
 * one stream per destination number, each handing its number and the bare text to the output
 * function, and the last of them also serves as FatalStream. An unterminated message is reported
 * on destination four, and the Debugger guard reports only when the streams are missing. The
 * default output prints, stays silent or ends the program depending on the destination number.
 */
#include "foundation/EditorDebug.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> captured;

void Capture(int destination, const char* text) { captured.emplace_back(destination, text); }

class EditorDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        EditorDebug::DebugInit(Capture);
    }
    void TearDown() override { EditorDebug::DebugShutdown(); }
};

TEST_F(EditorDebugTest, EachDestinationHandsItsNumberAndNoSourcePosition) {
    for (int destination = 0; destination < EditorDebug::kDestinationCount; ++destination) {
        // Begin gets a file and line, but no destination puts them in front of the text, not even
        // the fatal one.
        EditorDebug::Destinations[destination]->Begin("f", 7) << "Bad" << DebugBuffer::End;
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "Bad"}, {1, "Bad"}, {2, "Bad"}, {3, "Bad"}, {4, "Bad"}};
    EXPECT_EQ(captured, expected);
    // Destination 4 is the same object as FatalStream, so anything written to FatalStream reaches
    // the output function as destination 4.
    EXPECT_EQ(FatalStream, EditorDebug::Destinations[4]);
}

TEST_F(EditorDebugTest, AnUnterminatedMessageIsReportedOnDestinationFour) {
    EditorDebug::Destinations[1]->Begin("f", 1) << "residue";
    EditorDebug::Destinations[1]->Begin("f", 2) << "next" << DebugBuffer::End;
    const std::vector<std::pair<int, std::string>> expected = {
        {4, "Last message had no terminator -- flushing residue"}, {1, "next"}};
    EXPECT_EQ(captured, expected);
}

TEST_F(EditorDebugTest, TheDebuggerGuardFollowsTheStreams) {
    // With streams in place Check reports nothing; after DebugShutdown every destination and
    // FatalStream is null, and DebugInit restores them before TearDown runs.
    EditorDebug::Debugger.Check();
    EXPECT_TRUE(captured.empty());
    EditorDebug::DebugShutdown();
    for (DebugBuffer* stream : EditorDebug::Destinations) EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(FatalStream, nullptr);
    EditorDebug::DebugInit(Capture);
}

TEST(EditorDebugDeathTest, TheDebuggerGuardReportsBeforeInit) {
    // No DebugInit precedes this check, so the guard's report takes the default fatal path and
    // ends the program.
    EXPECT_EXIT(EditorDebug::Debugger.Check(), ::testing::ExitedWithCode(1),
                "^FATAL ERROR: Debugger must be initialized\n$");
}

TEST(EditorDebugDefaultOutputTest, DestinationsThatReturn) {
    const struct {
        int destination;
        const char* expected;
    } cases[] = {{0, ""}, {1, "ERROR: Bad\n"}, {2, ""}, {3, "DEBUG: Bad\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        std::ostringstream text;
        std::streambuf* previous = std::cout.rdbuf(text.rdbuf());
        EditorDebug::DebugDefaultOutput(c.destination, "Bad");
        std::cout.rdbuf(previous);
        EXPECT_EQ(text.str(), c.expected);
    }
}

TEST(EditorDebugDefaultOutputDeathTest, FatalDestinationEndsTheProgram) {
    EXPECT_EXIT(
        {
            EditorDebug::DebugInit(EditorDebug::DebugDefaultOutput);
            EditorDebug::Destinations[4]->Begin("f", 1) << "Bad" << DebugBuffer::End;
        },
        ::testing::ExitedWithCode(1), "^FATAL ERROR: Bad\n$");
}

TEST(EditorDebugDefaultOutputDeathTest, UnknownDestinationIsFatal) {
    EXPECT_EXIT(
        {
            EditorDebug::DebugInit(EditorDebug::DebugDefaultOutput);
            EditorDebug::DebugDefaultOutput(7, "Bad");
        },
        ::testing::ExitedWithCode(1), "^FATAL ERROR: Unknown buffer destination\n$");
}

}  // namespace
