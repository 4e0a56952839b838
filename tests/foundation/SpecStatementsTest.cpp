#include "foundation/SpecStatements.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Each statement as "key|first value token".
std::vector<std::string> Statements(const std::string& text)
{
    std::istringstream in(text);
    SpecStatements statements(in);
    std::vector<std::string> seen;
    while (statements.Next())
        seen.push_back(std::string(statements.Key().c_str()) + "|" + statements.Rest().NextTokenOf(0, "").c_str());
    return seen;
}

TEST(SpecStatementsTest, KeysValuesCommentsAndContinuations)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"one per line", "A: 1\nB: 2\n", {"A:|1", "B:|2"}},
        {"comments with and without blank", ";x\n  ; y\nA: 1\n", {"A:|1"}},
        {"key glued to a comment", "A:;rest\n", {"A:|;rest"}},
        {"slash continues on the same line", "A: 1 / B: 2 / C: 3\n", {"A:|1", "B:|2", "C:|3"}},
        {"anything else ends the line", "A: 1 2 / B: 2\nC: 3\n", {"A:|1", "C:|3"}},
        {"blank lines and CR LF", "\r\nA: 1\r\n\r\nB: 2\r\n", {"A:|1", "B:|2"}},
        {"last line without line feed", "A: 1\nB: 2 / C: 3", {"A:|1", "B:|2", "C:|3"}},
        {"last line without line feed after CR LF", "A: 1\r\nB: 2 / C: 3 / D: 4", {"A:|1", "B:|2", "C:|3", "D:|4"}},
        {"only line without line feed", "B: 2 / C: 3", {"B:|2", "C:|3"}},
        {"blank lines after the last statement", "B: 2 / C: 3\r\n\r\n\n", {"B:|2", "C:|3"}},
        {"last line a comment without line feed", "A: 1\n; B: 2 / C: 3", {"A:|1"}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Statements(c.text), c.expected);
    }
}

// Lines longer than the reader keeps and lines holding a NUL byte are cut and named by number, each with its
// cause; a CR LF line end just past the limit cuts nothing. CutLines names the long ones alone.
TEST(SpecStatementsTest, CutLinesAreNamedWithTheirCause)
{
    using Cut = SpecStatements::CutLine;
    const std::string kept(QenStr::kMaxLine - 6, 'x');  // "B: " + kept + " / " fills the kept line
    const std::string nul(1, '\0');
    const std::string text = "A: 1\r\n"                                             // line 1
                             "B: " + kept + " / C: 3\r\n"                            // line 2, cut
                             "D: " + std::string(QenStr::kMaxLine - 3, 'y') + "\r\n"  // line 3, whole
                             "\n"                                                     // line 4
                             "F: 15" + nul + "0 / G: 1\n"                             // line 5, cut at the NUL
                             "E: " + std::string(5000, 'z');                         // line 6, cut, no line end
    std::istringstream in(text);
    SpecStatements statements(in);
    std::vector<std::string> keys;
    while (statements.Next())
        keys.emplace_back(statements.Key().c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"A:", "B:", "D:", "F:", "E:"}));
    EXPECT_EQ(statements.Cuts(), (std::vector<Cut>{{2, QenStr::LineCut::kTooLong}, {5, QenStr::LineCut::kAtNul},
                                                   {6, QenStr::LineCut::kTooLong}}));
    EXPECT_EQ(statements.CutLines(), (std::vector<int>{2, 6}));
}

// Megabytes in hostile shapes: every line far past the limit and made of "/" continuations, the last one a
// megabyte long without a line end. Reading comes to its end, each line giving the statements of its kept part,
// and every line is named as cut.
TEST(SpecStatementsTest, MegabytesOfOverlongContinuedLinesEnd)
{
    std::string line;
    while (line.size() < 4000)
        line += "A: 1 / ";
    const int lines = 1000;  // about 4 MB
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += line + "\r\n";
    while (text.size() < (5u << 20))
        text += "A: 1 / ";
    std::istringstream in(text);
    SpecStatements statements(in);
    int count = 0;
    while (statements.Next()) {
        statements.Rest().NextTokenOf(0, "");
        ++count;
    }
    // A kept line of 1023 characters holds 146 whole "A: 1 / " statements and the key "A" of one more.
    EXPECT_EQ(count, (lines + 1) * 147);
    EXPECT_EQ(statements.CutLines().size(), static_cast<size_t>(lines + 1));
}

// Megabytes of NUL bytes: lines of NULs after a statement, long lines made of nothing else, and a last line of a
// megabyte of them without a line end. Each line gives the statement before its first NUL and is named as cut
// there.
TEST(SpecStatementsTest, MegabytesOfNulBytesEnd)
{
    const std::string nuls(3000, '\0');
    const int lines = 1500;  // about 4.5 MB
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += (i % 2 == 0 ? "A: 1 " : "") + nuls + " / B: 2\r\n";
    text += std::string(1u << 20, '\0');
    std::istringstream in(text);
    SpecStatements statements(in);
    int count = 0;
    while (statements.Next()) {
        EXPECT_STREQ(statements.Key().c_str(), "A:");
        ++count;
    }
    EXPECT_EQ(count, lines / 2);
    ASSERT_EQ(statements.Cuts().size(), static_cast<size_t>(lines + 1));
    for (size_t i = 0; i < statements.Cuts().size(); ++i) {
        EXPECT_EQ(statements.Cuts()[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(statements.Cuts()[i].cause, QenStr::LineCut::kAtNul);
    }
}

TEST(SpecStatementsTest, AFailedStreamEndsReading)
{
    std::istringstream in("A: 1\n");
    in.setstate(std::ios::badbit);
    SpecStatements statements(in);
    EXPECT_FALSE(statements.Next());
}

}  // namespace
