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

// Lines longer than the reader keeps are cut and named by number; a CR LF line end just past the limit cuts
// nothing.
TEST(SpecStatementsTest, CutLinesAreNamed)
{
    const std::string kept(QenStr::kMaxLine - 6, 'x');  // "B: " + kept + " / " fills the kept line
    const std::string text = "A: 1\r\n"                                             // line 1
                             "B: " + kept + " / C: 3\r\n"                            // line 2, cut
                             "D: " + std::string(QenStr::kMaxLine - 3, 'y') + "\r\n"  // line 3, whole
                             "\n"                                                     // line 4
                             "E: " + std::string(5000, 'z');                         // line 5, cut, no line end
    std::istringstream in(text);
    SpecStatements statements(in);
    std::vector<std::string> keys;
    while (statements.Next())
        keys.emplace_back(statements.Key().c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"A:", "B:", "D:", "E:"}));
    EXPECT_EQ(statements.CutLines(), (std::vector<int>{2, 5}));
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

TEST(SpecStatementsTest, AFailedStreamEndsReading)
{
    std::istringstream in("A: 1\n");
    in.setstate(std::ios::badbit);
    SpecStatements statements(in);
    EXPECT_FALSE(statements.Next());
}

}  // namespace
