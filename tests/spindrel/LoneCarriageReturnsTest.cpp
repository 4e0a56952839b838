/*
 * Checks LoneCarriageReturns, a stream buffer placed over a source buffer. It passes every byte
 * through unchanged while noting each line in which a carriage return is not followed by a line
 * feed. FirstLines holds the first such line numbers, and Count holds how many lines there are in
 * all.
 */
#include "spindrel/model/LoneCarriageReturns.h"

#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The buffer the watch reads its source in: carriage returns at its end are judged by the next one's first byte.
constexpr size_t kBuffer = 64 * 1024;

TEST(LoneCarriageReturns, NotesEachLineWhoseCarriageReturnEndsNoLine)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<int> lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", {}},
        {"LF", "a\nb\n", {}},
        {"CRs before an LF", "a\r\r\r\nb\r\r\n", {}},
        {"a CR ending the text", "a\nb\r", {}},
        {"a CR inside a line", "a\nb\rc\n", {2}},
        {"lines ended by CR alone", "a\rb\rc\r", {1}},
        {"a CR starting a line", "a\n\rb\n", {2}},
        {"several lines", "a\rb\nc\nd\re\rf\r\n\r\rg", {1, 3, 4}},
        {"CRs at the end of a buffer, a byte after them", std::string(kBuffer - 2, 'x') + "\r\ry\n", {1}},
        {"CRs at the end of a buffer, an LF after them", std::string(kBuffer - 2, 'x') + "\r\r\ny\rz", {2}},
        {"a buffer of CRs", "a\n" + std::string(3 * kBuffer, '\r') + "b\n", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream source(c.text);
        LoneCarriageReturns watch(source.rdbuf());
        std::istream in(&watch);
        // Reading the stream to its end drives the watch; the bytes that come out must equal the
        // input.
        const std::string passed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(passed, c.text);
        EXPECT_EQ(watch.FirstLines(), c.lines);
        EXPECT_EQ(watch.Count(), static_cast<int>(c.lines.size()));
    }
}

// Megabytes of lines each holding one: the first few are kept by number, the rest counted.
TEST(LoneCarriageReturns, KeepsTheFirstLinesAndCountsTheRest)
{
    std::string text;
    for (int line = 1; line <= 500'000; ++line)
        text += line % 2 == 0 ? "Name: \"a\"\rb\r\r\n" : "Name: \"a\"\r\n";
    ASSERT_GT(text.size(), 6'000'000u);
    std::istringstream source(text);
    LoneCarriageReturns watch(source.rdbuf());
    std::istream in(&watch);
    std::string line;
    // The loop only drains the stream through getline's buffered reads.
    while (std::getline(in, line)) {
    }
    EXPECT_EQ(watch.FirstLines(), (std::vector<int>{2, 4, 6, 8, 10}));
    EXPECT_EQ(watch.Count(), 250'000);
}

}  // namespace
