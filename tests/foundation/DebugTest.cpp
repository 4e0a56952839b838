/*
 * Drives the debug module through a capturing output function. SetUp installs it with DebugInit
 * before each fixture test, and TearDown removes the streams with DebugShutdown, so every message
 * built with Begin and ended with DebugBuffer::End arrives in captured as a level and a text.
 * Progress messages on LogStream arrive with level 0 and no source position. Fatal ones on
 * FatalStream arrive with level 1 and a "(file:line) " prefix. The death tests use
 * DebugDefaultOutput instead, which prints progress to standard output and ends the program with
 * code 1 on a fatal message.
 */
#include "foundation/Debug.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/QenStr.h"

namespace {

// Shared by all fixture tests; SetUp clears it, so each test sees only its own messages.
std::vector<std::pair<int, std::string>> captured;

// Stores a std::string copy of each text, so later checks read only what this vector holds.
void Capture(int level, const char* text) { captured.emplace_back(level, text); }

class DebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        captured.clear();
        DebugInit(Capture);
    }
    void TearDown() override { DebugShutdown(); }
};

TEST_F(DebugTest, ProgressLinesHaveNoSourcePosition) {
    LogStream->Begin("f.cpp", 7) << "abc" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], std::make_pair(0, std::string("abc")));
}

TEST_F(DebugTest, FatalMessagesStartWithTheSourcePosition) {
    FatalStream->Begin("f", 7) << "x" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], std::make_pair(1, std::string("(f:7) x")));
}

TEST_F(DebugTest, OutputOperatorFormats) {
    struct Case {
        const char* name;
        void (*stream)(DebugBuffer&);
        const char* expected;
    };
    // A null const char* and an empty QenStr add nothing, so the first two cases expect only the
    // non-empty part; floats print with six decimals.
    const Case cases[] = {
        {"text", [](DebugBuffer& b) { b << "abc" << static_cast<const char*>(nullptr); }, "abc"},
        {"QenStr", [](DebugBuffer& b) { b << QenStr("name") << QenStr(); }, "name"},
        {"char", [](DebugBuffer& b) { b << 'c'; }, "c"},
        {"int", [](DebugBuffer& b) { b << -1; }, "-1"},
        {"unsigned", [](DebugBuffer& b) { b << 4294967295u; }, "4294967295"},
        {"long", [](DebugBuffer& b) { b << -123456L; }, "-123456"},
        {"unsigned long", [](DebugBuffer& b) { b << 42UL; }, "42"},
        {"float", [](DebugBuffer& b) { b << 1.5f; }, "1.500000"},
        {"negative float", [](DebugBuffer& b) { b << -0.25f; }, "-0.250000"},
        {"largest float", [](DebugBuffer& b) { b << FLT_MAX; },
         // (2 - 2^-23) * 2^127, every digit printed.
         "340282346638528859811704183484516925440.000000"},
        {"mixed", [](DebugBuffer& b) { b << "part " << 3 << ':' << QenStr("Hood"); }, "part 3:Hood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captured.clear();
        // A file and line are passed, but a progress line drops them, so only the streamed text is
        // compared.
        DebugBuffer& buffer = LogStream->Begin(__FILE__, __LINE__);
        c.stream(buffer);
        buffer << DebugBuffer::End;
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].second, c.expected);
    }
}

// A progress line keeps 511 characters. A fatal message is the last word of the program: what comes after a long
// path (the reason) is kept, however long the message.
TEST_F(DebugTest, LongProgressLinesAreCutAt511CharactersAndFatalMessagesAreWhole) {
    // 600 characters plus "more" exceed the 511 kept, so the line is cut inside the run of m and
    // nothing of "more" survives.
    const std::string text(600, 'm');
    LogStream->Begin(__FILE__, __LINE__) << text.c_str() << "more" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].second, std::string(511, 'm'));

    captured.clear();
    // A 4096-character path is far past 511, yet the whole path and the reason after it must
    // arrive.
    const std::string path(4096, 'p');
    FatalStream->Begin("f", 1) << "Couldn't open file: " << path.c_str() << " (" << 13 << ")" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].second, "(f:1) Couldn't open file: " + path + " (13)");
}

TEST_F(DebugTest, EachBeginStartsAnEmptyMessage) {
    LogStream->Begin(__FILE__, __LINE__) << "first" << DebugBuffer::End;
    LogStream->Begin(__FILE__, __LINE__) << "second" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[1].second, "second");
}

TEST_F(DebugTest, AnUnterminatedMessageIsReportedAndDiscarded) {
    // No End here: the next Begin finds "residue" pending, reports it as a level 1 message with a
    // source position, and then starts "next" empty.
    LogStream->Begin(__FILE__, __LINE__) << "residue";
    LogStream->Begin(__FILE__, __LINE__) << "next" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].first, 1);
    EXPECT_EQ(captured[0].second.front(), '(');
    EXPECT_TRUE(captured[0].second.ends_with(") Last message had no terminator -- flushing residue"))
        << captured[0].second;
    EXPECT_EQ(captured[1], std::make_pair(0, std::string("next")));
}

TEST_F(DebugTest, AnUnterminatedFatalMessageIsReportedOnItself) {
    // On FatalStream the residue report goes out on the fatal stream itself, before the new
    // message.
    FatalStream->Begin("f", 1) << "residue";
    FatalStream->Begin("f", 2) << "next" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_TRUE(captured[0].second.ends_with(") Last message had no terminator -- flushing residue"));
    EXPECT_EQ(captured[1], std::make_pair(1, std::string("(f:2) next")));
}

TEST_F(DebugTest, InitAgainReplacesTheStreams) {
    // SetUp has already called DebugInit; calling it again must leave one working pair of streams,
    // so one message gives one capture.
    DebugInit(Capture);
    LogStream->Begin(__FILE__, __LINE__) << "again" << DebugBuffer::End;
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].second, "again");
}

TEST_F(DebugTest, ShutdownRemovesTheStreams) {
    // After shutdown the stream pointers and the output function read null; a new DebugInit brings
    // back the very function passed.
    DebugShutdown();
    EXPECT_EQ(LogStream, nullptr);
    EXPECT_EQ(FatalStream, nullptr);
    EXPECT_EQ(GetDebugOutput(), nullptr);
    DebugInit(Capture);
    EXPECT_EQ(GetDebugOutput(), &Capture);
}

// Points the standard output stream at a string for the life of the object.
class CapturedCout {
public:
    // rdbuf returns the buffer it replaces, and the destructor puts it back so later code writes
    // to the real standard output again.
    CapturedCout() : previous_(std::cout.rdbuf(text_.rdbuf())) {}
    ~CapturedCout() { std::cout.rdbuf(previous_); }
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

TEST(DebugDefaultOutputTest, ProgressGoesToStandardOutput) {
    const struct {
        int level;
        const char* expected;
    } cases[] = {{0, "abc\n"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        CapturedCout out;
        DebugDefaultOutput(c.level, "abc");
        EXPECT_EQ(out.Text(), c.expected);
    }
}

TEST(DebugDefaultOutputDeathTest, FatalMessageEndsTheProgramWithCodeOne) {
    // EXPECT_EXIT matches the child's standard error, where the fatal text appears after "FATAL
    // ERROR: " and ends with a newline.
    EXPECT_EXIT(
        {
            DebugInit(DebugDefaultOutput);
            FatalStream->Begin("f", 7) << "x" << DebugBuffer::End;
        },
        ::testing::ExitedWithCode(1), "^FATAL ERROR: \\(f:7\\) x\n$");
}

TEST(DebugDefaultOutputDeathTest, AnUnterminatedMessageEndsTheProgram) {
    EXPECT_EXIT(
        {
            DebugInit(DebugDefaultOutput);
            LogStream->Begin("f", 1) << "residue";
            LogStream->Begin("f", 2);
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR: \\(.*\\) Last message had no terminator -- flushing residue");
}

// The log set-up of Torvane: one file buffer that both standard streams point at, destroyed at exit. A fatal
// message must reach the file whole and end the program without using that buffer after its destruction.
void RunWithLogFile(const char* path) {
    // Static, so the buffer lives on until the program's static objects are destroyed, which is
    // the case the fatal path must survive.
    static std::filebuf log;
    log.open(path, std::ios::out | std::ios::trunc);
    std::cout.rdbuf(&log);
    std::cerr.rdbuf(&log);
    DebugInit(DebugDefaultOutput);
    LogStream->Begin("f", 1) << "progress" << DebugBuffer::End;
    FatalStream->Begin("f", 2) << "broken" << DebugBuffer::End;
}

TEST(DebugDefaultOutputDeathTest, FatalMessageReachesTheLogFile) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "foundation_debug_log.txt";
    std::filesystem::remove(path);
    // The child writes the log and exits with code 1, and the parent then reads the file, so both
    // lines must have reached it before the exit.
    EXPECT_EXIT(RunWithLogFile(path.c_str()), ::testing::ExitedWithCode(1), "");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "progress\nFATAL ERROR: (f:2) broken\n");
    std::filesystem::remove(path);
}

TEST(DebugReportFatalDeathTest, WithoutStreamsTheTextStillEndsTheProgram) {
    // No DebugInit precedes this call; with no streams the text is printed without a source
    // position and the program still exits with code 1.
    EXPECT_EXIT(DebugReportFatal("f", 1, "early"), ::testing::ExitedWithCode(1), "^FATAL ERROR: early\n$");
}

}  // namespace
