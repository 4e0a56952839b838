/*
 * Checks QenStr, a string whose copies share one counted block until one of them changes, and the
 * free functions built on it. Each changing method first gives the changed string a block of its
 * own, and the empty string uses one shared block that copies do not count. Capacity is the
 * request with its four low bits set, and comparisons fold only ASCII letters. Cutting methods
 * clamp counts and read negatives from the other end. ReadLine keeps at most 1023 characters of a
 * line, NextToken splits on white space, delimiters and optionally quotes, and number parsing
 * follows atoi and atof.
 */
#include "foundation/QenStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Debug.h"

namespace {

TEST(QenStrTest, CopiesShareUntilOneChanges) {
    QenStr a("abc");
    QenStr b(a);
    // The copy holds the same block, so the c_str pointers match and the count is 2.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.RefCount(), 2);

    // Appending to b first gives b a new block; a keeps the old one, now counted once.
    b += "d";
    EXPECT_STREQ(a.c_str(), "abc");
    EXPECT_STREQ(b.c_str(), "abcd");
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(b.RefCount(), 1);
}

TEST(QenStrTest, ChangingACopyLeavesTheOriginal) {
    struct Case {
        const char* name;
        std::function<void(QenStr&)> change;
    };
    const Case cases[] = {
        {"append", [](QenStr& s) { s += "x"; }},
        {"assign text", [](QenStr& s) { s = "other"; }},
        {"DropLeft", [](QenStr& s) { s.DropLeft(1); }},
        {"DropRight", [](QenStr& s) { s.DropRight(1); }},
        {"SplitLeft", [](QenStr& s) { s.SplitLeft(2); }},
        {"Truncate", [](QenStr& s) { s.Truncate(2); }},
        {"Trim", [](QenStr& s) { s.Trim(); }},
        {"ReplaceAll", [](QenStr& s) { s.ReplaceAll("a", "z", true); }},
        {"NextToken", [](QenStr& s) { s.NextTokenOf(0, ""); }},
        {"Format", [](QenStr& s) { s.Format("%i", 5); }},
        {"ReadLine", [](QenStr& s) {
             std::istringstream in("line\n");
             s.ReadLine(in);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QenStr original(" a b ");
        QenStr copy(original);
        // Every change listed must detach the copy before writing, leaving original as the only
        // holder with its text unchanged.
        c.change(copy);
        EXPECT_STREQ(original.c_str(), " a b ");
        EXPECT_EQ(original.RefCount(), 1);
    }
}

TEST(QenStrTest, EmptyStringsShareOneBlockThatIsNeverCounted) {
    QenStr a;
    QenStr b("");
    QenStr c(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    // Three empty strings share the block, yet the count stays at 2, and the capacity of 1 is the
    // terminator alone.
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(a.Capacity(), 1);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_TRUE(a.IsEmpty());
}

TEST(QenStrTest, CapacityIsTheRequestWithItsFourLowBitsSet) {
    // Request = characters + 1; capacity = request | 15.
    const struct {
        int characters;
        int capacity;
    } cases[] = {{1, 15}, {14, 15}, {15, 31}, {16, 31}, {30, 31}, {31, 47}, {100, 111}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        // For 15 characters the request is 16, and 16 | 15 = 31; for 14 it is 15, which is already
        // 15 | 15.
        QenStr s(std::string(c.characters, 'x').c_str());
        EXPECT_EQ(s.Capacity(), c.capacity);
        EXPECT_EQ(s.Length(), c.characters);
    }
}

TEST(QenStrTest, AppendsReuseThePrivateBlockWhileTheCapacityHolds) {
    QenStr s("a");
    const char* block = s.c_str();
    // 14 characters request 15 bytes, which fits capacity 15, so the block stays in place.
    for (int i = 0; i < 13; ++i) s += 'b';
    EXPECT_EQ(s.Length(), 14);
    EXPECT_EQ(s.c_str(), block);
    EXPECT_EQ(s.Capacity(), 15);
    s += 'c';  // 15 characters request 16 bytes
    EXPECT_EQ(s.Capacity(), 31);
    EXPECT_STREQ(s.c_str(), "abbbbbbbbbbbbbc");
}

TEST(QenStrTest, AppendingOrAssigningAStringToItselfIsSafe) {
    struct Case {
        const char* name;
        std::function<void(QenStr&)> change;
        const char* expected;
    };
    // Start: 16 characters in a block of capacity 31.
    const Case cases[] = {
        {"append itself", [](QenStr& s) { s += s; }, "0123456789abcdef0123456789abcdef"},
        {"append own text", [](QenStr& s) { s += s.c_str(); }, "0123456789abcdef0123456789abcdef"},
        {"append own tail", [](QenStr& s) { s += s.c_str() + 10; }, "0123456789abcdefabcdef"},
        {"assign itself", [](QenStr& s) { s = s; }, "0123456789abcdef"},
        {"assign own text", [](QenStr& s) { s = s.c_str(); }, "0123456789abcdef"},
        {"assign own tail", [](QenStr& s) { s = s.c_str() + 12; }, "cdef"},
        {"assign own middle", [](QenStr& s) { s = s.c_str() + 1; }, "123456789abcdef"},
        {"format with own text", [](QenStr& s) { s.Format("%s-%s", s.c_str(), s.c_str() + 14); },
         "0123456789abcdef-ef"},
        {"replace with itself", [](QenStr& s) { s.ReplaceAll(s, s + "!", true); }, "0123456789abcdef!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QenStr s("0123456789abcdef");
        // Each source lies in s's own block, which the change may grow or overwrite; the expected
        // text is what that source held before the change.
        c.change(s);
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.Length(), static_cast<int>(std::string(c.expected).size()));
    }
}

TEST(QenStrTest, AssignmentFromCharacters) {
    QenStr s;
    // A NUL character, like a null pointer, assigns the empty string.
    s = 'x';
    EXPECT_STREQ(s.c_str(), "x");
    s = '\0';
    EXPECT_TRUE(s.IsEmpty());
    s = "abc";
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(QenStrTest, JoiningLeavesTheOperandsAlone) {
    const QenStr ab("ab");
    // + builds a new string; adding '\0' or an empty text adds nothing, and ab itself is never
    // altered.
    EXPECT_STREQ((ab + 'c').c_str(), "abc");
    EXPECT_STREQ((ab + "cd").c_str(), "abcd");
    EXPECT_STREQ((ab + QenStr("x")).c_str(), "abx");
    EXPECT_STREQ((ab + '\0').c_str(), "ab");
    EXPECT_STREQ((QenStr() + "").c_str(), "");
    EXPECT_STREQ(ab.c_str(), "ab");
    QenStr s("ab");
    s += '\0';
    s += "";
    s += QenStr();
    EXPECT_STREQ(s.c_str(), "ab");
}

TEST(QenStrTest, EqualityIgnoresAsciiCase) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Hello", "hello", true},
        {"Car", "CAR", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", "", true},
        {"a1_[", "A1_[", true},
        {"[", "{", false},  // neighbours of the letters are not folded
        {"@", "`", false},
        {"\xE4", "\xE4", true},
        {"\xE4", "\xC4", false},  // only ASCII letters fold
        {"\xFF", "\xDF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // == and != fold ASCII letters only, against another QenStr and against plain text alike;
        // bytes above 127 must match exactly.
        EXPECT_EQ(QenStr(c.a) == QenStr(c.b), c.equal);
        EXPECT_EQ(QenStr(c.a) != QenStr(c.b), !c.equal);
        EXPECT_EQ(QenStr(c.a) == c.b, c.equal);
        EXPECT_EQ(QenStr(c.a) != c.b, !c.equal);
    }
}

TEST(QenStrTest, EqualsCharNoCase) {
    const struct {
        const char* text;
        char c;
        bool equal;
    } cases[] = {
        {"a", 'A', true}, {"A", 'a', true}, {"/", '/', true}, {"ab", 'a', false},
        {"", 'a', false}, {"", '\0', false}, {"b", 'a', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " vs " + c.c);
        // True only for a one-character string that matches c without regard to ASCII case; an
        // empty string never matches, not even '\0'.
        EXPECT_EQ(QenStr(c.text).EqualsCharNoCase(c.c), c.equal);
    }
}

TEST(QenStrTest, CopyToAlwaysTerminates) {
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size counts the terminator, so size 4 keeps three characters, and size 0 writes nothing
    // at all.
    QenStr("abcdef").CopyTo(buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    QenStr().CopyTo(buffer, 4);
    EXPECT_STREQ(buffer, "");
    std::memset(buffer, '#', sizeof buffer);
    QenStr("abc").CopyTo(buffer, 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST(QenStrTest, CuttingClampsAsDocumented) {
    struct Case {
        const char* name;
        std::function<QenStr(QenStr&)> cut;
        const char* returned;
        const char* left;
    };
    const Case cases[] = {
        {"Left(2)", [](QenStr& s) { return s.Left(2); }, "ab", "abcde"},
        {"Left(-2)", [](QenStr& s) { return s.Left(-2); }, "abc", "abcde"},
        {"Left(-9)", [](QenStr& s) { return s.Left(-9); }, "abcde", "abcde"},
        {"Left(5)", [](QenStr& s) { return s.Left(5); }, "abcde", "abcde"},
        {"Left(0)", [](QenStr& s) { return s.Left(0); }, "", "abcde"},
        {"Right(2)", [](QenStr& s) { return s.Right(2); }, "de", "abcde"},
        {"Right(-2)", [](QenStr& s) { return s.Right(-2); }, "cde", "abcde"},
        {"Right(9)", [](QenStr& s) { return s.Right(9); }, "abcde", "abcde"},
        {"Right(0)", [](QenStr& s) { return s.Right(0); }, "", "abcde"},
        {"DropLeft(2)", [](QenStr& s) { s.DropLeft(2); return QenStr(); }, "", "cde"},
        {"DropLeft(-2)", [](QenStr& s) { s.DropLeft(-2); return QenStr(); }, "", "de"},
        {"DropLeft(-9)", [](QenStr& s) { s.DropLeft(-9); return QenStr(); }, "", ""},
        {"DropLeft(0)", [](QenStr& s) { s.DropLeft(0); return QenStr(); }, "", "abcde"},
        {"DropRight(2)", [](QenStr& s) { s.DropRight(2); return QenStr(); }, "", "abc"},
        {"DropRight(-2)", [](QenStr& s) { s.DropRight(-2); return QenStr(); }, "", "ab"},
        {"DropRight(5)", [](QenStr& s) { s.DropRight(5); return QenStr(); }, "", ""},
        {"SplitLeft(2)", [](QenStr& s) { return s.SplitLeft(2); }, "ab", "cde"},
        {"SplitLeft(-2)", [](QenStr& s) { return s.SplitLeft(-2); }, "abc", "de"},
        {"SplitLeft(9)", [](QenStr& s) { return s.SplitLeft(9); }, "abcde", ""},
        {"SplitLeft(0)", [](QenStr& s) { return s.SplitLeft(0); }, "", "abcde"},
        {"SplitRight(2)", [](QenStr& s) { return s.SplitRight(2); }, "de", "abc"},
        {"SplitRight(-2)", [](QenStr& s) { return s.SplitRight(-2); }, "cde", "ab"},
        {"SplitRight(-5)", [](QenStr& s) { return s.SplitRight(-5); }, "abcde", ""},
        {"Truncate(3)", [](QenStr& s) { s.Truncate(3); return QenStr(); }, "", "abc"},
        {"Truncate(9)", [](QenStr& s) { s.Truncate(9); return QenStr(); }, "", "abcde"},
        {"Truncate(0)", [](QenStr& s) { s.Truncate(0); return QenStr(); }, "", ""},
        {"Truncate(-1)", [](QenStr& s) { s.Truncate(-1); return QenStr(); }, "", ""},
        // The most negative count reaches past either end like any other.
        {"Left(INT_MIN)", [](QenStr& s) { return s.Left(INT_MIN); }, "abcde", "abcde"},
        {"Right(INT_MIN)", [](QenStr& s) { return s.Right(INT_MIN); }, "abcde", "abcde"},
        {"DropLeft(INT_MIN)", [](QenStr& s) { s.DropLeft(INT_MIN); return QenStr(); }, "", ""},
        {"SplitRight(INT_MIN)", [](QenStr& s) { return s.SplitRight(INT_MIN); }, "abcde", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QenStr s("abcde");
        // Negative counts work from the other end: Left(-2) on abcde drops the last two and
        // returns abc, and DropLeft(-2) keeps only the last two, de; counts past the length take
        // the whole string, and Truncate to a negative length empties it.
        const QenStr returned = c.cut(s);
        EXPECT_STREQ(returned.c_str(), c.returned);
        EXPECT_EQ(returned.Length(), static_cast<int>(std::strlen(c.returned)));
        EXPECT_STREQ(s.c_str(), c.left);
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.left)));
    }
}

TEST(QenStrTest, CuttingAnEmptyStringGivesEmpty) {
    QenStr s;
    // Every cut of an empty string, whatever the count, returns and leaves empty strings.
    EXPECT_TRUE(s.Left(-1).IsEmpty());
    EXPECT_TRUE(s.Right(3).IsEmpty());
    EXPECT_TRUE(s.SplitLeft(1).IsEmpty());
    EXPECT_TRUE(s.SplitRight(-1).IsEmpty());
    s.DropLeft(2);
    s.DropRight(-2);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(QenStrTest, Find) {
    const struct {
        const char* text;
        const char* sub;
        int start;
        bool caseSensitive;
        int expected;
    } cases[] = {
        {"aab", "ab", 0, true, 1},
        {"aab", "b", 0, true, 2},
        {"aab", "ab", 1, true, 1},
        {"aab", "ab", 2, true, -1},  // 2 + 2 > 3
        {"aab", "AB", 0, true, -1},
        {"aab", "AB", 0, false, 1},
        {"abcabc", "c", 3, true, 5},
        {"aab", "", 0, true, -1},
        {"aab", nullptr, 0, true, -1},
        {"", "a", 0, true, -1},
        {"ab", "abc", 0, true, -1},
        {"aab", "a", 3, true, -1},
        {"x\xE4y", "\xC4", 0, false, -1},
        {"x\xE4y", "\xE4Y", 0, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.sub == nullptr ? "(null)" : c.sub));
        // Find returns -1 for an empty or null sub, a start too late for sub to fit, or no match;
        // a case-blind search folds only ASCII, so \xE4 matches itself but not \xC4.
        EXPECT_EQ(QenStr(c.text).Find(c.sub, c.start, c.caseSensitive), c.expected);
    }
}

TEST(QenStrTest, ReplaceAllNeverReplacesWhatItInserted) {
    const struct {
        const char* text;
        const char* from;
        const char* to;
        bool caseSensitive;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"abab", "ab", "", true, ""},
        {"Hello hello", "HELLO", "x", false, "x x"},
        {"Hello hello", "HELLO", "x", true, "Hello hello"},
        {"a.b.c", ".", "\\", true, "a\\b\\c"},
        {"abc", "", "x", true, "abc"},
        {"", "a", "x", true, ""},
        {"xyz", "xyz", "xyzxyz", true, "xyzxyz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to);
        QenStr s(c.text);
        // Matches are looked for in the original text only: aaa with a to aa gives six a's and no
        // endless loop, and an empty from leaves the text as it is.
        s.ReplaceAll(c.from, c.to, c.caseSensitive);
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(QenStrTest, TrimRemovesCLocaleWhiteSpaceOnly) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  a b \t\r\n", "a b"},
        {"\v\fx\f\v", "x"},
        {"   ", ""},
        {"", ""},
        {"abc", "abc"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // no-break space of Latin-1 is not white space here
        {"\x85y", "\x85y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QenStr s(c.text);
        // Only the C locale's white space is removed (space, tab, newline, return, vertical tab,
        // form feed); high bytes stay.
        s.Trim();
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(QenStrTest, ToInt) {
    const struct {
        const char* text;
        bool accepted;
        int value;
    } cases[] = {
        {" 42 ", true, 42},
        {"12abc", true, 12},
        {"-7", true, -7},
        {"-", true, 0},
        {"007", true, 7},
        {"x1", false, 99},
        {"+5", false, 99},
        {"", false, 99},
        {"  ", false, 99},
        {".5", false, 99},
        {"99999999999", true, INT_MAX},  // the runtime's atoi saturates
        {"-99999999999", true, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 99;
        // ToInt accepts text whose first non-blank character is a digit or '-', then takes atoi's
        // value; otherwise value is left untouched, so '-' alone gives 0 while '+' is refused.
        EXPECT_EQ(QenStr(c.text).ToInt(&value), c.accepted);
        EXPECT_EQ(value, c.value);
    }
}

TEST(QenStrTest, ToFloat) {
    const struct {
        const char* text;
        bool accepted;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},
        {" -2.25 ", true, -2.25f},
        {".5", true, 0.5f},
        {"-.75", true, -0.75f},
        {"3abc", true, 3.0f},
        {"0.1", true, static_cast<float>(0.1)},  // through double, as atof gives it
        {"1e2", true, 100.0f},
        {"-", true, 0.0f},
        {"x", false, 9.0f},
        {"+1", false, 9.0f},
        {"", false, 9.0f},
        // Out of a double's range, as atof gives it: infinity for too large, 0 for too small.
        {"1e400", true, HUGE_VALF},
        {"-1e400", true, -HUGE_VALF},
        {"1e-400", true, 0.0f},
        {"-0.00001e-399", true, 0.0f},
        {"1e99999999999999999999", true, HUGE_VALF},
        {"1e39", true, HUGE_VALF},  // a double, too large for a float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        float value = 9.0f;
        // ToFloat also accepts a leading '.', then takes atof's value narrowed to float, so a
        // double too large for a float becomes infinity.
        EXPECT_EQ(QenStr(c.text).ToFloat(&value), c.accepted);
        EXPECT_EQ(value, c.value);
    }
}

// A decimal comma as the program's locale (a desktop program's locale may use one) does not change what is read.
// The C library's locales are not all installed everywhere, so the C++ one is built here.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(QenStrTest, ToFloatReadsAPointWhateverTheLocale) {
    // The global C++ locale gets a decimal comma; 2.5 is still read with its point, 1,5 stops at
    // the comma and gives 1, and the old locale is restored before any check.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    float point = 0.0f;
    float comma = 0.0f;
    const bool pointAccepted = QenStr("2.5").ToFloat(&point);
    const bool commaAccepted = QenStr("1,5").ToFloat(&comma);
    std::locale::global(previous);
    EXPECT_TRUE(pointAccepted);
    EXPECT_EQ(point, 2.5f);
    EXPECT_TRUE(commaAccepted);
    EXPECT_EQ(comma, 1.0f);
}

// Reads the way the text readers do: until the stream reports end of file, with a guard against spinning.
std::vector<std::string> ReadAllLines(const std::string& input) {
    std::istringstream in(input);
    std::vector<std::string> lines;
    QenStr line;
    // ReadLine is called once more even after the last newline, so input that ends in a newline
    // yields a final empty line; the cap of 10 stops a stream that never reaches end of file.
    while (!in.eof() && lines.size() < 10) {
        line.ReadLine(in);
        lines.emplace_back(line.c_str());
    }
    return lines;
}

TEST(QenStrTest, ReadLineKeepsAtMost1023CharactersAndGoesOn) {
    const std::string l1022(1022, 'a');
    const std::string l1023(1023, 'b');
    const std::string l1024(1024, 'c');
    const std::string l3000(3000, 'd');
    const struct {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    } cases[] = {
        {"two lines, no final feed", "abc\ndef", {"abc", "def"}},
        {"final feed gives an empty last read", "abc\n", {"abc", ""}},
        {"empty lines", "\n\nx", {"", "", "x"}},
        {"carriage returns dropped", "a\r\nb\r\n", {"a", "b", ""}},
        {"carriage return inside kept", "a\rb\n", {"a\rb", ""}},
        {"carriage return at the end of the file", "a\r", {"a"}},
        {"exactly 1023", l1023 + "\nx", {l1023, "x"}},
        {"1022 and a carriage return", l1022 + "\r\nx", {l1022, "x"}},
        {"1023 and a carriage return", l1023 + "\r\nx", {l1023, "x"}},
        {"1024 cut", l1024 + "\nx", {std::string(1023, 'c'), "x"}},
        {"3000 cut", l3000 + "\nnext\n", {std::string(1023, 'd'), "next", ""}},
        {"long last line", l3000, {std::string(1023, 'd')}},
        {"empty input", "", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A line's trailing carriage return is dropped but one inside is kept; a line longer than
        // 1023 characters keeps its first 1023, and the rest up to the newline is skipped, so the
        // next read gets the next line.
        EXPECT_EQ(ReadAllLines(c.input), c.lines);
    }
}

TEST(QenStrTest, ReadLineSaysWhenAndWhyItCutALine) {
    using Cut = QenStr::LineCut;
    const std::string l1023(1023, 'b');
    const std::string nul(1, '\0');
    const struct {
        const char* name;
        std::string input;
        Cut cut;
        // The characters kept.
        size_t kept;
    } cases[] = {
        {"short", "abc\nx", Cut::kWhole, 3},
        {"exactly 1023", l1023 + "\nx", Cut::kWhole, 1023},
        {"exactly 1023 at the end", l1023, Cut::kWhole, 1023},
        {"1023 and CR LF", l1023 + "\r\nx", Cut::kWhole, 1023},
        {"1023 and CR at the end", l1023 + "\r", Cut::kWhole, 1023},
        {"1024", l1023 + "c\nx", Cut::kTooLong, 1023},
        {"1023, CR and more", l1023 + "\rc\nx", Cut::kTooLong, 1023},
        // Windows' text mode writes a CR LF as CR CR LF: the carriage returns that end a line are its line end.
        {"1023, CR CR LF", l1023 + "\r\r\nx", Cut::kWhole, 1023},
        {"1023, CR CR at the end", l1023 + "\r\r", Cut::kWhole, 1023},
        {"1023, CR CR and more", l1023 + "\r\rc\nx", Cut::kTooLong, 1023},
        {"long last line", std::string(3000, 'd'), Cut::kTooLong, 1023},
        {"NUL inside a value", "Cost: 15" + nul + "0, 220\nx", Cut::kAtNul, 8},
        {"NUL first", nul + "abc\nx", Cut::kAtNul, 0},
        {"NUL before CR LF", "ab" + nul + "\r\nx", Cut::kAtNul, 2},
        {"NUL alone", nul + "\nx", Cut::kAtNul, 0},
        {"NUL in the last line", "ab" + nul + "c", Cut::kAtNul, 2},
        {"NUL as the 1023rd character of a long line", std::string(1022, 'e') + nul + "ff\nx", Cut::kAtNul, 1022},
        {"NUL only past the kept part", l1023 + "c" + nul + "\nx", Cut::kTooLong, 1023},
        {"NUL just past 1023, then CR LF", l1023 + nul + "\r\nx", Cut::kTooLong, 1023},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.input);
        QenStr line;
        // cut starts at a value other than the expected one, so a ReadLine that left it unset
        // would fail the check.
        Cut cut = c.cut == Cut::kWhole ? Cut::kTooLong : Cut::kWhole;
        line.ReadLine(in, &cut);
        EXPECT_EQ(cut, c.cut);
        // kWhole when the line fit, kTooLong when characters past 1023 were dropped, and kAtNul
        // when a NUL byte within the first 1023 ended the kept text, which holds the characters
        // before it.
        EXPECT_EQ(std::string(line.c_str()), c.input.substr(0, c.kept));
        // What follows is the next line, whole.
        QenStr next;
        next.ReadLine(in);
        EXPECT_STREQ(next.c_str(), c.input.ends_with("\nx") ? "x" : "");
    }
}

TEST(QenStrTest, ReadLineAfterALongLineLeavesTheStreamGood) {
    std::istringstream in(std::string(2000, 'x') + "\nshort\n");
    QenStr line;
    EXPECT_TRUE(line.ReadLine(in));
    // The cut line still counts as a successful read, and the stream stays usable for the next
    // one.
    EXPECT_EQ(line.Length(), 1023);
    EXPECT_TRUE(line.ReadLine(in));
    EXPECT_STREQ(line.c_str(), "short");
}

TEST(QenStrTest, Format) {
    QenStr s;
    // Format replaces the text and returns the string; an empty result gives #ERROR#, and 204799
    // characters is the most it keeps, since one more also gives #ERROR#.
    EXPECT_STREQ(s.Format("%i-%s-%02i", 5, "x", 3).c_str(), "5-x-03");
    EXPECT_EQ(s.Length(), 6);
    EXPECT_STREQ(s.Format("%s", "").c_str(), "#ERROR#");

    const std::string longest(204799, 'y');
    s.Format("%s", longest.c_str());
    EXPECT_EQ(s.Length(), 204799);
    const std::string tooLong(204800, 'z');
    EXPECT_STREQ(s.Format("%s", tooLong.c_str()).c_str(), "#ERROR#");
}

struct TokenCase {
    const char* name;
    int flags;
    const char* delimiters;
    const char* text;
    std::vector<std::string> tokens;
};

// Takes tokens until the string is empty, then one more, which must be empty.
std::vector<std::string> AllTokens(const TokenCase& c) {
    QenStr s(c.text);
    std::vector<std::string> tokens;
    while (!s.IsEmpty() && tokens.size() < 20) tokens.emplace_back(s.NextTokenOf(c.flags, c.delimiters).c_str());
    tokens.emplace_back(s.NextTokenOf(c.flags, c.delimiters).c_str());
    return tokens;
}

TEST(QenStrTest, NextTokenOf) {
    const TokenCase cases[] = {
        {"quoted value", QenStr::kQuotes, ":", "Name: \"Big Car\" x", {"Name", ":", "\"Big Car\"", "x", ""}},
        {"quotes without the flag", 0, ":", "Name: \"Big Car\" x", {"Name", ":", "\"Big", "Car\"", "x", ""}},
        {"delimiter characters", 0, "=,", "a=b", {"a", "=", "b", ""}},
        {"delimiters back to back", 0, "=,", "a,,b", {"a", ",", ",", "b", ""}},
        {"quote inside a token", QenStr::kQuotes, "", "abc\"d e\"f g", {"abc\"d e\"", "f", "g", ""}},
        {"unclosed quote", QenStr::kQuotes, "", "\"abc def", {"\"abc def", ""}},
        {"delimiter inside quotes", QenStr::kQuotes, ";", "\"a;b\";c", {"\"a;b\"", ";", "c", ""}},
        {"comment line", 0, ";", "  ; comment", {";", "comment", ""}},
        {"white space only", 0, "", " \t ", {"", ""}},
        {"all white space kinds", 0, "", "a\tb\nc\rd\ve\ff", {"a", "b", "c", "d", "e", "f", ""}},
        {"high bytes are not white space", 0, "", "\xA0x \xA0", {"\xA0x", "\xA0", ""}},
        {"trailing blanks", 0, "/", "a / b  ", {"a", "/", "b", "", ""}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Tokens split at white space, and each listed delimiter character is a token of its own;
        // with kQuotes a quote keeps white space and delimiters in the token up to the closing
        // quote, or to the end if none closes it, and once the text is used up a call gives an
        // empty token.
        EXPECT_EQ(AllTokens(c), c.tokens);
    }
}

TEST(QenStrTest, NextTokenLeavesTheRestWithItsLeadingWhiteSpace) {
    QenStr s("Name: x");
    EXPECT_STREQ(s.NextTokenOf(0, ":").c_str(), "Name");
    // The token and the white space before it are removed, but the white space after it stays at
    // the front of the rest.
    EXPECT_STREQ(s.c_str(), ": x");
    EXPECT_STREQ(s.NextTokenOf(0, ":").c_str(), ":");
    EXPECT_STREQ(s.c_str(), " x");
    EXPECT_STREQ(s.NextTokenOf(0, ":").c_str(), "x");
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(s.NextTokenOf(0, ":").IsEmpty());
}

TEST(QenStrTest, NextTokenWithDelimiterTexts) {
    // The first delimiter of the list that starts at a position wins; the list may end at an empty text.
    const char* const longFirst[] = {"::", ":", nullptr};
    const char* const shortFirst[] = {":", "::", "", "b"};
    QenStr s("a::b c");
    // With the two-character text listed first, :: becomes one token.
    EXPECT_STREQ(s.NextToken(0, longFirst).c_str(), "a");
    EXPECT_STREQ(s.NextToken(0, longFirst).c_str(), "::");
    EXPECT_STREQ(s.NextToken(0, longFirst).c_str(), "b");
    s = "a::b";
    EXPECT_STREQ(s.NextToken(0, shortFirst).c_str(), "a");
    // Here : comes first and wins at each position, so :: gives two tokens; the empty text ends
    // the list, so b is never a delimiter.
    EXPECT_STREQ(s.NextToken(0, shortFirst).c_str(), ":");
    EXPECT_STREQ(s.NextToken(0, shortFirst).c_str(), ":");
    EXPECT_STREQ(s.NextToken(0, shortFirst).c_str(), "b");
    s = "a b";
    // A null delimiter list splits on white space only.
    EXPECT_STREQ(s.NextToken(0, nullptr).c_str(), "a");
}

std::vector<std::pair<int, std::string>> captured;

void Capture(int level, const char* text) { captured.emplace_back(level, text); }

TEST(QenStrTest, TooManyDelimiterCharactersAreReported) {
    captured.clear();
    DebugInit(Capture);
    const std::string fortyNine(49, ',');
    QenStr s("a,b");
    // 49 delimiter characters are accepted without a report.
    EXPECT_STREQ(s.NextTokenOf(0, fortyNine.c_str()).c_str(), "a");
    EXPECT_TRUE(captured.empty());

    const std::string fifty = std::string(49, ',') + ";";
    // With 50 the call reports on the fatal stream, yet ',' still acts as a delimiter, so the
    // token from ",b" is ",".
    EXPECT_STREQ(s.NextTokenOf(0, fifty.c_str()).c_str(), ",");
    DebugShutdown();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].first, 1);
    EXPECT_NE(captured[0].second.find(") Too many tokens -- rewrite me"), std::string::npos) << captured[0].second;
}

TEST(QenStrTest, StreamOutputWritesTheCharacters) {
    std::ostringstream out;
    // An empty QenStr writes nothing.
    out << QenStr("abc") << QenStr() << '|';
    EXPECT_EQ(out.str(), "abc|");
}

TEST(QenStrTest, PathFunctions) {
    const struct {
        const char* path;
        const char* fileName;
        const char* directory;
        const char* extension;
        const char* withSlash;
    } cases[] = {
        {"Data\\Cars\\a.car", "a.car", "Data\\Cars\\", "car", "Data\\Cars\\a.car/"},
        {"car.spec", "car.spec", "", "spec", "car.spec/"},
        {"a.b.c", "a.b.c", "", "b.c", "a.b.c/"},
        {"Data\\Decals/P/P.txt", "P.txt", "Data\\Decals/P/", "txt", "Data\\Decals/P/P.txt/"},
        {"dir.x/file", "file", "dir.x/", "x", "dir.x/file/"},
        {"Data\\", "", "Data\\", "", "Data\\"},
        {"Data/", "", "Data/", "", "Data/"},
        {"noext", "noext", "", "", "noext/"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(FileNameOf(c.path).c_str(), c.fileName);
        EXPECT_STREQ(DirectoryOf(c.path).c_str(), c.directory);
        EXPECT_STREQ(ExtensionOf(c.path).c_str(), c.extension);
        EXPECT_STREQ(WithTrailingSlash(c.path).c_str(), c.withSlash);
    }
    EXPECT_TRUE(IsPathSeparator('\\'));
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator(':'));
}

TEST(QenStrTest, StripQuotes) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"\"Big Car\"", "Big Car"},
        {"ab\"cd\"ef", "cd"},
        {"a\"b\"c\"d", "b\"c"},
        {"one \" quote", ""},
        {"\"\"", ""},
        {"no quotes", "no quotes"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QenStr s(c.text);
        // StripQuotes keeps the text between the first and the last quote; a single quote gives
        // empty, and text with no quote stays as it is.
        StripQuotes(s);
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.Length(), static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(QenStrTest, TimeToText) {
    const struct {
        int seconds;
        bool clock;
        const char* expected;
    } cases[] = {
        {59, true, "00:00:59"},
        {3725, true, "01:02:05"},
        {1, false, "1 second"},
        {0, false, "0 second"},
        {2, false, "2 seconds"},
        {120, false, "2 minutes and 0 second"},
        {61, false, "1 minute and 1 second"},
        {3725, false, "1 hour and 2 minutes and 5 seconds"},
        {7200, false, "2 hours and 0 second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // With clock set the time prints as hh:mm:ss; otherwise each nonzero larger unit is named,
        // seconds always close the text, and only counts above 1 take the plural.
        EXPECT_STREQ(TimeToText(c.seconds, c.clock).c_str(), c.expected);
    }
}

TEST(QenStrTest, BoundedCopyAndConcatenation) {
    char buffer[8];
    // The size includes the terminator, so 4 copies three characters, and size 0 leaves the buffer
    // untouched.
    StrNCopy(buffer, "abcdef", 4);
    EXPECT_STREQ(buffer, "abc");
    StrNCopy(buffer, "ab", 8);
    EXPECT_STREQ(buffer, "ab");
    StrNCopy(buffer, "zz", 0);
    EXPECT_STREQ(buffer, "ab");

    StrNCat(buffer, "cdef", 5);  // room for 4 characters
    EXPECT_STREQ(buffer, "abcd");
    // Size 5 is already filled by abcd and its terminator, so nothing more fits.
    StrNCat(buffer, "x", 5);
    EXPECT_STREQ(buffer, "abcd");
    StrNCat(buffer, "x", 8);
    EXPECT_STREQ(buffer, "abcdx");
    StrNCat(buffer, "y", 0);
    EXPECT_STREQ(buffer, "abcdx");
}

TEST(QenStrTest, IsVowel) {
    // Only the ten ASCII vowels count, and y is not one of them.
    for (char c : std::string("aeiouAEIOU")) EXPECT_TRUE(IsVowel(c)) << c;
    for (char c : std::string("yYbz1 \xE4")) EXPECT_FALSE(IsVowel(c)) << c;
    EXPECT_FALSE(IsVowel('\0'));
}

}  // namespace
