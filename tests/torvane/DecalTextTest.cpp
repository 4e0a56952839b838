/*
 * Tests ReadDecalText, which reads decal statements from a stream into an OwnedPtrArray of
 * DevDecal, asks a picture loader for each decal's file, and returns a refusal whose text is empty
 * when the reading succeeds. ReadText wires a PackTextSource for pack "P" to a FakePictures loader
 * and turns each decal into one line through Describe, so a case compares plain strings. The
 * loader's asked list shows which picture paths were requested and in what order, which proves
 * that a path or line refusal comes before any picture is loaded.
 */
#include "torvane/DecalText.h"

#include "PackFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// One decal as "id name colour numPerBuy cost picture-path".
std::string Describe(const DevDecal& decal, const FakePictures& pictures)
{
    std::ostringstream out;
    out << decal.id << " " << decal.name.c_str() << " " << decal.colorType << " " << decal.numPerBuy << " "
        << decal.cost << " " << pictures.PathOf(decal.image);
    return out.str();
}

// What one reading produced: the decal descriptions, the refusal text and the picture paths the
// loader was asked for.
struct Read {
    std::vector<std::string> decals;
    std::string refusal;
    std::vector<std::string> asked;
};

Read ReadText(std::istream& in, FakePictures& pictures)
{
    // Picture names are joined to "Data\\Decals/P/", so star.bmp is asked for as
    // Data\\Decals/P/star.bmp; "Data\\Decals/P/P.txt" is the file named in the messages.
    const PackTextSource source{"Data\\", "P", "Data\\Decals/P/P.txt", pictures.Loader()};
    // Each decal is freed through DeleteItem<DevDecal> when the array goes out of scope.
    OwnedPtrArray<DevDecal> decals(0, DeleteItem<DevDecal>);
    Read read;
    read.refusal = ReadDecalText(in, source, decals).text.c_str();
    for (unsigned i = 0; i < decals.Count(); ++i)
        read.decals.push_back(Describe(*decals[i], pictures));
    read.asked = pictures.asked;
    return read;
}

// Takes the loader by value, so each call starts with its own loader state; the default loader
// refuses no path.
Read ReadText(const std::string& text, FakePictures pictures = {})
{
    std::istringstream in(text);
    return ReadText(in, pictures);
}

// The defaults shown are name "Unnamed", colour 0, numPerBuy 5 and cost 10; "tint" gives colour 1
// and "key" gives colour 2.
TEST(DecalTextTest, StatementsFillTheDecalsInTextOrder)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> decals;
    };
    const Case cases[] = {
        {"quoted name, tint, defaults for the rest",
         "ID: 3\nName: \"Big Star\"\nFile: star.bmp\nColor: tint\n",
         {"3 Big Star 1 5 10 Data\\Decals/P/star.bmp"}},
        {"statements before the first ID: are ignored",
         "Name: \"Lost\"\nColor: key\nNum: 9\nID: 1\nFile: a.bmp\n",
         {"1 Unnamed 0 5 10 Data\\Decals/P/a.bmp"}},
        {"key colour, numbers, keys and words in any case",
         "id: 4\nNAME: Flame\nfile: f.png\ncolor: KEY\nnum: 3\ncost: 2.5\n",
         {"4 Flame 2 3 2.5 Data\\Decals/P/f.png"}},
        {"an unknown colour word leaves the colour",
         "ID: 1\nColor: tint\nColor: purple\nFile: a.bmp\n",
         {"1 Unnamed 1 5 10 Data\\Decals/P/a.bmp"}},
        {"empty text", "", {}},
        {"text order kept, duplicate ids written as they are",
         "ID: 2\nFile: a.bmp\nID: 2\nFile: b.bmp\nID: 1\nFile: a.bmp\n",
         {"2 Unnamed 0 5 10 Data\\Decals/P/a.bmp", "2 Unnamed 0 5 10 Data\\Decals/P/b.bmp",
          "1 Unnamed 0 5 10 Data\\Decals/P/a.bmp"}},
        {"comments, unknown keys and statements joined by /",
         "; stickers\n;ID: 8\nID: 5 / File: s.bmp / Num: 2 ; trailing words\nSize: 12\nCost: 1 2\n",
         {"5 Unnamed 0 2 1 Data\\Decals/P/s.bmp"}},
        {"a name in the pack's sibling folder stays in the data folder",
         "ID: 6\nFile: ../Shared/x.bmp\n",
         {"6 Unnamed 0 5 10 Data\\Decals/P/../Shared/x.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadText(c.text);
        EXPECT_EQ(read.refusal, "");
        EXPECT_EQ(read.decals, c.decals);
    }
}

// In the first case the picture of decal 1 is asked for before decal 2 is refused for having no
// File:, so decals are checked as they are completed.
TEST(DecalTextTest, RefusalsNameTheDecalOrThePath)
{
    struct Case {
        const char* name;
        std::string text;
        std::string refusal;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"a decal without File:", "ID: 1\nName: \"Star\"\nFile: a.bmp\nID: 2\nName: Moon\n",
         "No Image for Decal: Moon", {"Data\\Decals/P/a.bmp"}},
        // The shared statement reader reads a last line without line feed whole.
        {"File: after / on a last line without line feed", "ID: 1 / Name: Sun / File: missing.bmp",
         "No Image for Decal: Sun", {"Data\\Decals/P/missing.bmp"}},
        {"a picture the loader cannot give", "ID: 1\nName: Gone\nFile: missing.bmp\n", "No Image for Decal: Gone",
         {"Data\\Decals/P/missing.bmp"}},
        {"a name leading out of the data folder, before any picture is loaded",
         "ID: 1\nFile: ../../../etc/passwd\nID: 2\nFile: a.bmp\n",
         "File outside the data folder: Data\\Decals/P/../../../etc/passwd", {}},
        {"a rooted name", "ID: 1\nFile: /etc/passwd\n", "File outside the data folder: Data\\Decals/P//etc/passwd",
         {}},
        // "Cost: 12.5" cut after its first digit would sell the decal for 1.
        {"a line longer than the reader keeps", "ID: 1\nFile: a.bmp /" + std::string(1005, ' ') + "Cost: 12.5\n",
         "Line longer than 1023 characters in decaldata file: Data\\Decals/P/P.txt, line 2", {}},
        {"a line of four megabytes", "ID: 1\nName: \"" + std::string(4 << 20, 'n') + "\"\nFile: a.bmp\n",
         "Line longer than 1023 characters in decaldata file: Data\\Decals/P/P.txt, line 2", {}},
        // "Cost: 2<NUL>0" would sell the decal for 2.
        {"a NUL byte inside a cost", "ID: 1\nFile: a.bmp\nCost: 2" + std::string(1, '\0') + "0\n",
         "Line with a NUL byte in decaldata file: Data\\Decals/P/P.txt, line 3", {"Data\\Decals/P/a.bmp"}},
        {"a NUL byte in a name", "ID: 1\nName: \"Fla" + std::string(1, '\0') + "me\"\nFile: a.bmp\n",
         "Line with a NUL byte in decaldata file: Data\\Decals/P/P.txt, line 2", {}},
        {"a cut first line stops the reading before anything is loaded",
         "ID: 1 / File: a.bmp /" + std::string(1100, ' ') + "\nID: 2\n",
         "Line longer than 1023 characters in decaldata file: Data\\Decals/P/P.txt, line 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePictures pictures;
        // Only this path is refused by the loader; every other picture is given.
        pictures.refuse.insert("Data\\Decals/P/missing.bmp");
        const Read read = ReadText(c.text, std::move(pictures));
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_EQ(read.asked, c.asked);
    }
}

// Setting badbit before reading makes the stream fail at once, and the reader must name the text
// file instead of returning an empty list.
TEST(DecalTextTest, TextThatCannotBeReadIsRefused)
{
    std::istringstream in("ID: 1\nFile: a.bmp\n");
    in.setstate(std::ios::badbit);
    FakePictures pictures;
    EXPECT_EQ(ReadText(in, pictures).refusal, "Couldn't read decaldata file: Data\\Decals/P/P.txt");
}

}  // namespace
