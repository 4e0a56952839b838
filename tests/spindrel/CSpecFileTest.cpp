/*
 * Tests how CSpecFile reads and writes the text of a car specification to and from a CSpindrelDoc,
 * with reading's warnings collected by a FakeShell. Sample files give the exact bytes expected of
 * the long and compressed forms. Other tests build text in memory, read it into fresh documents
 * and compare the parts with ones built by MakePart, or write documents and compare the text.
 * Reading is checked for case, comments, line ends, lines over 1023 characters, NUL bytes, lone
 * carriage returns, shared ids and the 4096-part limit. Each of these is reported in a single
 * warning. Save, Load and IsReadOnly are checked against real files in a temporary folder,
 * including read-only files, symbolic links and paths that differ only in case.
 */
#include "spindrel/model/CSpecFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "spindrel/FakeShell.h"
#include "spindrel/model/CSpindrelDoc.h"
#include "support/TempFolder.h"

namespace {

// The sample spec files are read straight from the source tree rooted at QR_SOURCE_DIR.
const std::filesystem::path kSamples = std::filesystem::path(QR_SOURCE_DIR) / "tests" / "data" / "spec";

// What the note on lines cut for their length or at a NUL byte says of the values cut there.
const std::string kCutValues = " A value cut there keeps its beginning, and a Custom mark after a cut name is lost. "
                               "Saving writes what was read once every line fits in 1023 characters: a value that "
                               "makes its line longer must be shortened first.";

// Opens in binary mode so every byte, CR LF line ends included, stays as it is for exact
// comparison; a file that cannot be opened yields an empty string.
std::string ReadSample(const char* name)
{
    std::ifstream in(kSamples / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every slot is first set to -1, then the ids fill the leading slots, so {5} gives 5, -1, -1 and
// so on; the list must have at least as many slots as ids given.
void SetList(CSpecPart::DepList& list, std::initializer_list<int32_t> ids)
{
    list.fill(-1);
    std::copy(ids.begin(), ids.end(), list.begin());
}

// Compares the strings by their text and the other fields with ==, so a failure names the field
// that differs rather than a whole part.
void ExpectSamePart(const CSpecPart& expected, const CSpecPart& actual)
{
    EXPECT_STREQ(actual.IgSound.c_str(), expected.IgSound.c_str());
    EXPECT_STREQ(actual.Name.c_str(), expected.Name.c_str());
    EXPECT_STREQ(actual.MeshName.c_str(), expected.MeshName.c_str());
    EXPECT_STREQ(actual.MinCost.c_str(), expected.MinCost.c_str());
    EXPECT_STREQ(actual.MaxCost.c_str(), expected.MaxCost.c_str());
    EXPECT_EQ(actual.Id, expected.Id);
    EXPECT_EQ(actual.Region, expected.Region);
    EXPECT_EQ(actual.Special, expected.Special);
    EXPECT_EQ(actual.AttachDeps, expected.AttachDeps);
    EXPECT_EQ(actual.RemoveDeps, expected.RemoveDeps);
    EXPECT_EQ(actual.Custom, expected.Custom);
    EXPECT_EQ(actual.VIC, expected.VIC);
    EXPECT_EQ(actual.AMEA, expected.AMEA);
    EXPECT_EQ(actual.MutualExcMask, expected.MutualExcMask);
}

// The counts must match before any part is compared; SCOPED_TRACE adds the part's index to every
// failure inside the loop, and a null slot stops the comparison at once.
void ExpectSameParts(const std::vector<CSpecPart>& expected, const CSpindrelDoc& doc)
{
    ASSERT_EQ(doc.Parts.Count(), expected.size());
    for (unsigned index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE("part " + std::to_string(index));
        ASSERT_NE(doc.Parts[index], nullptr);
        ExpectSamePart(expected[index], *doc.Parts[index]);
    }
}

// Only the id, region and four texts are set; every other field keeps what the CSpecPart
// constructor gives it.
CSpecPart MakePart(int32_t id, int32_t region, const char* name, const char* mesh, const char* minCost,
                   const char* maxCost)
{
    CSpecPart part(id);
    part.Region = region;
    part.Name = name;
    part.MeshName = mesh;
    part.MinCost = minCost;
    part.MaxCost = maxCost;
    return part;
}

// The car of long_form.spec and compressed_form.spec, in file order.
std::vector<CSpecPart> RustyRigParts()
{
    // The parts refer to each other by id across regions: the block removes with the starter, the
    // starter attaches to the block, and the hood attaches to the block and the door.
    CSpecPart block = MakePart(1, CSpecPart::kEngine, "Block", "#block", "200", "900");
    SetList(block.RemoveDeps, {2});
    block.IgSound = "start.wav";
    block.Special = CSpecPart::kBlock;

    CSpecPart starter = MakePart(2, CSpecPart::kEngine, "Starter Motor", "#starter", "30", "60");
    starter.Custom = true;
    SetList(starter.AttachDeps, {1});
    starter.MutualExcMask = 1;
    starter.AMEA = true;
    starter.Special = CSpecPart::kStarter;

    CSpecPart hood = MakePart(101, CSpecPart::kBody, "Hood", "$hood", "25", "80");
    SetList(hood.AttachDeps, {1, 102});
    hood.VIC = false;
    hood.Special = CSpecPart::kAccessory;

    CSpecPart door = MakePart(102, CSpecPart::kBody, "Door", "$door", "15", "45");
    SetList(door.RemoveDeps, {101});
    // Bit 30 is the highest bit that is still written as a positive number, 1073741824, as the
    // write test shows.
    door.MutualExcMask = uint32_t{1} << 30;
    door.IgSound = "none";

    // The wheel keeps every default apart from its region and texts, so its record has only the
    // lines every part gets.
    CSpecPart wheel = MakePart(1001, CSpecPart::kRGear, "Wheel", "^wheel", "10", "100");
    return {block, starter, hood, door, wheel};
}

// Appends a heap copy, so the caller's part can be changed or reused after it is added.
void Add(CSpindrelDoc& doc, const CSpecPart& part)
{
    doc.Parts.Append(new CSpecPart(part));
}

// Each test gets a fresh FakeShell, a document that reports to it, and a CSpecFile; doc is
// declared after shell because its constructor takes shell.
class CSpecFileTest : public ::testing::Test {
protected:
    // The Rusty Rig with its parts out of region order, as a designer may have arranged them.
    void FillRustyRig()
    {
        doc.CarName = "Rusty Rig";
        doc.Car3dFile = "Rig.3ds";
        doc.CarID = "12";
        doc.CarMinSkill = 1;
        const std::vector<CSpecPart> parts = RustyRigParts();
        // The array order is hood, block, starter, wheel, door. The samples still list block,
        // starter, hood, door, wheel, because writing groups parts by region (Engine, Body, Rgear)
        // and keeps array order within each region.
        for (int index : {2, 0, 1, 4, 3})
            Add(doc, parts[index]);
    }

    // Wraps the text in a stream, so Read sees exactly the bytes it would get from a file.
    void ReadText(const std::string& text, CSpindrelDoc& into)
    {
        std::istringstream in(text);
        file.Read(in, into);
    }

    // Reading text into a new document gives the one warning expected, or none when it is empty.
    void ExpectReadingWarns(const std::string& text, const std::string& expected)
    {
        // Cleared first, so warnings from an earlier case of a loop do not count against this one.
        shell.warnings.clear();
        CSpindrelDoc read(shell);
        ReadText(text, read);
        ExpectWarning(expected);
    }

    // The one warning reading gave, or none when expected is empty.
    void ExpectWarning(const std::string& expected)
    {
        // Only the message, the first member of each warning pair, is compared.
        if (expected.empty()) {
            EXPECT_TRUE(shell.warnings.empty());
        } else {
            ASSERT_EQ(shell.warnings.size(), 1u);
            EXPECT_EQ(shell.warnings[0].first, expected);
        }
    }

    FakeShell shell;
    CSpindrelDoc doc{shell};
    CSpecFile file;
};

TEST_F(CSpecFileTest, WritesTheLongForm)
{
    FillRustyRig();
    // The written text must match the sample byte for byte.
    EXPECT_EQ(file.Write(doc, CSpecFile::Form::Long), ReadSample("long_form.spec"));
}

TEST_F(CSpecFileTest, WritesTheCompressedForm)
{
    FillRustyRig();
    EXPECT_EQ(file.Write(doc, CSpecFile::Form::Compressed), ReadSample("compressed_form.spec"));
}

TEST_F(CSpecFileTest, ReadsBothFormsAlike)
{
    // Both samples must read back to the same car and to the parts in RustyRigParts order, which
    // is region order, not the order FillRustyRig added them in.
    for (const char* sample : {"long_form.spec", "compressed_form.spec"}) {
        SCOPED_TRACE(sample);
        CSpindrelDoc read(shell);
        ReadText(ReadSample(sample), read);
        EXPECT_STREQ(read.CarName.c_str(), "Rusty Rig");
        EXPECT_STREQ(read.Car3dFile.c_str(), "Rig.3ds");
        EXPECT_STREQ(read.CarID.c_str(), "12");
        EXPECT_EQ(read.CarMinSkill, 1);
        ExpectSameParts(RustyRigParts(), read);
    }
}

TEST_F(CSpecFileTest, ReadsTheHandEditedSample)
{
    // Reading goes into the fixture's document, which starts with no parts.
    ReadText(ReadSample("hand_edited.spec"), doc);
    EXPECT_STREQ(doc.CarName.c_str(), "Hand Car");
    EXPECT_STREQ(doc.Car3dFile.c_str(), "Hand.3ds");
    EXPECT_STREQ(doc.CarID.c_str(), "77");
    EXPECT_EQ(doc.CarMinSkill, 0);

    CSpecPart valve = MakePart(12, CSpecPart::kEngine, "Valve", "valve", "5", "7");
    valve.Custom = true;
    // The -1 between 3 and 7 keeps its slot, so a gap in a list is read as it stands and not
    // closed up.
    SetList(valve.AttachDeps, {3, -1, 7});
    SetList(valve.RemoveDeps, {101, 105});

    CSpecPart pin = MakePart(200, CSpecPart::kRGear, "Hood Pin", "$door", "10.5", "20");
    pin.MutualExcMask = 6;
    pin.VIC = false;
    pin.AMEA = true;
    pin.Special = CSpecPart::kSpinner;
    pin.IgSound = "Ig One.wav";

    CSpecPart lost = MakePart(300, CSpecPart::kBody, "Lost Mesh", "", "10", "100");
    ExpectSameParts({valve, pin, lost}, doc);
}

// The whole text of a document with the given part records under their regions.
std::string Framed(const std::string& engine, const std::string& body, const std::string& rgear)
{
    // The header and the three region comments are written even when a region has no parts, so an
    // empty body string still yields the Body comment with nothing under it.
    return ";-- Car specification file generated by Spindrel. --\r\n"
           ";----------- I dare you to edit this. ------------\r\n"
           "\r\n"
           "Car: \"\"\r\n"
           "Car3dFile: \"\"\r\n"
           "CarID: \r\n"
           "CarMinSkill: 0\r\n"
           "\r\n; Engine\r\n" +
           engine + "\r\n; Body\r\n" + body + "\r\n; Rgear\r\n" + rgear;
}

// In the long form, each record is preceded by this rule line.
const char* const kRule = ";---------------------------------------------------\r\n";

TEST_F(CSpecFileTest, WritesEachFieldAsSaved)
{
    struct Case {
        const char* name;
        std::function<void(CSpecPart&)> edit;
        std::string body;  // what is written under "; Body"
    };
    // The record of the unchanged Seat part: Stock follows the quoted name when Custom is false,
    // and the costs are joined by a comma and a blank.
    const std::string plain = "Name: \"Seat\" Stock\r\nRegion: Body\r\nMeshName: \"$seat\"\r\nCostRange: 10, 100\r\n";
    // The AttachDep line for a list whose every slot holds its own index. Each id is padded with
    // zeros to four digits, so 7 becomes 0007 and 12 becomes 0012.
    const std::string full128 = [] {
        std::string ids = "AttachDep: 0000";
        for (int id = 1; id < CSpecPart::kDepSlots; ++id)
            ids += ", " + std::string(id < 10 ? "000" : id < 100 ? "00" : "0") + std::to_string(id);
        return ids + "\r\n";
    }();
    // Ids are written with a sign and at least four digits, so -5 becomes -0005 and 12345 stays as
    // it is. Masks are written as signed 32-bit numbers, so 0xFFFFFFFF becomes -1. Lists stop at
    // their first negative slot. Optional lines follow CostRange in the order AttachDep,
    // RemoveDep, MutualExc, VIC, AMEA, IgSound, Special. An unknown special role drops only its
    // line, but an unknown region drops the whole record.
    const Case cases[] = {
        {"only the rule and the record", [](CSpecPart&) {}, kRule + std::string("Part#: 0101\r\n") + plain},
        {"negative id", [](CSpecPart& p) { p.Id = -5; }, kRule + std::string("Part#: -0005\r\n") + plain},
        {"five-digit id", [](CSpecPart& p) { p.Id = 12345; }, kRule + std::string("Part#: 12345\r\n") + plain},
        {"custom part", [](CSpecPart& p) { p.Custom = true; },
         kRule + std::string("Part#: 0101\r\nName: \"Seat\" Custom\r\nRegion: Body\r\nMeshName: \"$seat\"\r\n"
                             "CostRange: 10, 100\r\n")},
        {"costs as typed", [](CSpecPart& p) { p.MinCost = "  10"; p.MaxCost = "12.50"; },
         kRule + std::string("Part#: 0101\r\nName: \"Seat\" Stock\r\nRegion: Body\r\nMeshName: \"$seat\"\r\n"
                             "CostRange:   10, 12.50\r\n")},
        {"sound none in lower case", [](CSpecPart& p) { p.IgSound = "none"; },
         kRule + std::string("Part#: 0101\r\n") + plain + "IgSound: \"none\"\r\n"},
        {"bit 30 of the mask", [](CSpecPart& p) { p.MutualExcMask = uint32_t{1} << 30; },
         kRule + std::string("Part#: 0101\r\n") + plain + "MutualExc: 1073741824\r\n"},
        {"bit 31 of a mask from a file", [](CSpecPart& p) { p.MutualExcMask = 0xFFFFFFFFu; },
         kRule + std::string("Part#: 0101\r\n") + plain + "MutualExc: -1\r\n"},
        {"a list ends at its first negative slot", [](CSpecPart& p) { SetList(p.RemoveDeps, {5, -2, 7}); },
         kRule + std::string("Part#: 0101\r\n") + plain + "RemoveDep: 0005\r\n"},
        {"a list filling all its slots",
         [](CSpecPart& p) {
             // Slot s holds s, which fills every slot, so the line written must be the full128
             // text.
             for (int32_t id = 0; id < CSpecPart::kDepSlots; ++id)
                 p.AttachDeps[id] = id;
         },
         kRule + std::string("Part#: 0101\r\n") + plain + full128},
        {"every optional line in order",
         [](CSpecPart& p) {
             SetList(p.AttachDeps, {7, 1234});
             SetList(p.RemoveDeps, {3});
             p.MutualExcMask = 5;
             p.VIC = false;
             p.AMEA = true;
             p.IgSound = "Big Bang.wav";
             p.Special = CSpecPart::kSpinner;
         },
         kRule + std::string("Part#: 0101\r\n") + plain +
             "AttachDep: 0007, 1234\r\nRemoveDep: 0003\r\nMutualExc: 5\r\nVIC: no\r\nAMEA: yes\r\n"
             "IgSound: \"Big Bang.wav\"\r\nSpecial: spinner\r\n"},
        {"an unknown special role", [](CSpecPart& p) { p.Special = 5; },
         kRule + std::string("Part#: 0101\r\n") + plain},
        {"an unknown region is not written", [](CSpecPart& p) { p.Region = 7; }, ""},
    };
    // Each case starts from a fresh document holding only the edited Seat part (id 101, Body) and
    // compares the whole file, so the record must land under the Body comment.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpindrelDoc one(shell);
        CSpecPart part = MakePart(101, CSpecPart::kBody, "Seat", "$seat", "10", "100");
        c.edit(part);
        Add(one, part);
        EXPECT_EQ(file.Write(one, CSpecFile::Form::Long), Framed("", c.body, ""));
    }
}

TEST_F(CSpecFileTest, ReadsHandEditedStatements)
{
    struct Case {
        const char* name;
        std::string text;
        std::function<void(CSpecPart&)> expect;  // applied to a new part, id 0
    };
    // Most cases open with a part of id 0, so the statements after it have a part to reach; the
    // expected part is a default CSpecPart, whose id is 0 as well.
    const std::string first = "Part#: 0000\n";
    // Keywords and flag words match in any case, and an unknown region word leaves the earlier
    // region. A list item that is not a number keeps its slot as -1. A trailing underscore is
    // dropped from a mesh name. A slash standing where Custom would be takes the next statement
    // with it. An unknown keyword drops the rest of its line, and lines starting with a semicolon
    // are comments even when indented.
    const Case cases[] = {
        {"region words in any case", first + "Region: Rgear\n", [](CSpecPart& p) { p.Region = CSpecPart::kRGear; }},
        {"region engine", first + "region: ENGINE\n", [](CSpecPart& p) { p.Region = CSpecPart::kEngine; }},
        {"an unknown region word", first + "Region: Engine\nRegion: Chassis\n",
         [](CSpecPart& p) { p.Region = CSpecPart::kEngine; }},
        {"leading zeros", first + "AttachDep: 0101, 0105\n", [](CSpecPart& p) { SetList(p.AttachDeps, {101, 105}); }},
        {"a list item that is no number keeps its slot", first + "RemoveDep: 3, x, 7\n",
         [](CSpecPart& p) { SetList(p.RemoveDeps, {3, -1, 7}); }},
        {"list items beyond the last slot are dropped",
         [] {
             // One AttachDep line with ids 1 to 200, more than the list can hold; slot s is
             // expected to hold s + 1 up to the last slot, and the rest are dropped.
             std::string text = "Part#: 0000\nAttachDep: 1";
             for (int id = 2; id <= 200; ++id)
                 text += ", " + std::to_string(id);
             return text + "\n";
         }(),
         [](CSpecPart& p) {
             for (int slot = 0; slot < CSpecPart::kDepSlots; ++slot)
                 p.AttachDeps[slot] = slot + 1;
         }},
        {"a quoted mesh name loses its final underscore", first + "MeshName: \"$door_\"\n",
         [](CSpecPart& p) { p.MeshName = "$door"; }},
        {"an unquoted mesh name too", first + "MeshName: hood_\n", [](CSpecPart& p) { p.MeshName = "hood"; }},
        {"a quoted mesh name with a blank keeps nothing (its first token holds one quote)",
         first + "MeshName: \"my mesh\"\n",
         [](CSpecPart& p) { p.MeshName = ""; }},
        {"no word after the name", first + "Name: \"Big Car\"\n", [](CSpecPart& p) { p.Name = "Big Car"; }},
        {"custom in any case", first + "Name: \"Big Car\" CUSTOM\n",
         [](CSpecPart& p) {
             p.Name = "Big Car";
             p.Custom = true;
         }},
        {"a statement after the custom marker", first + "Name: \"Valve\" Custom / MeshName: valve\n",
         [](CSpecPart& p) {
             p.Name = "Valve";
             p.Custom = true;
             p.MeshName = "valve";
         }},
        {"a slash in place of the marker loses the next statement", first + "Name: \"Valve\" / MeshName: valve\n",
         [](CSpecPart& p) { p.Name = "Valve"; }},
        {"costs lose their leading blanks", first + "CostRange:   10,   100\n",
         [](CSpecPart& p) {
             // Blanks before each cost are dropped on reading, though writing keeps a cost as
             // typed, as in the costs-as-typed write case.
             p.MinCost = "10";
             p.MaxCost = "100";
         }},
        {"one cost only", first + "CostRange: 15\n",
         [](CSpecPart& p) {
             // With no comma, the one number is the minimum and the maximum is left empty.
             p.MinCost = "15";
             p.MaxCost = "";
         }},
        {"id and region on one line", "Part#: 12 / Region: Engine\n",
         [](CSpecPart& p) {
             // Part# and Region on one line shows that the slash separator works after the very
             // first statement of a part.
             p.Id = 12;
             p.Region = CSpecPart::kEngine;
         }},
        {"an id that is no number", "Part#: x12\n", [](CSpecPart&) {}},
        {"a mask that is no number", first + "MutualExc: 4\nMutualExc: many\n",
         [](CSpecPart& p) { p.MutualExcMask = 4; }},
        {"flag words that do not apply", first + "VIC: maybe\nAMEA: no\nSpecial: turbo\n", [](CSpecPart&) {}},
        {"flag words in any case", first + "vic: NO\namea: YES\nSPECIAL: Accessory\n",
         [](CSpecPart& p) {
             p.VIC = false;
             p.AMEA = true;
             p.Special = CSpecPart::kAccessory;
         }},
        {"an unknown keyword drops its line", first + "Colour: red / Region: Engine\n", [](CSpecPart&) {}},
        {"comments", first + ";Region: Engine\n   ; Region: RGear\n", [](CSpecPart&) {}},
        {"part statements before the first part go nowhere",
         "Region: Engine\nName: \"Ghost\" Custom\nAttachDep: 5\nPart#: 0000\n", [](CSpecPart&) {}},
        {"a sound name with blanks", first + "IgSound: \"Big Bang.wav\"\n",
         [](CSpecPart& p) { p.IgSound = "Big Bang.wav"; }},
    };
    // Every case must yield exactly one part, so statements that reach no part, or fail to parse,
    // leave only what the opening Part# made; an id that is not a number still makes a part, with
    // id 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpindrelDoc read(shell);
        ReadText(c.text, read);
        CSpecPart expected;
        c.expect(expected);
        ExpectSameParts({expected}, read);
    }
}

TEST_F(CSpecFileTest, ReadsCarStatements)
{
    // Values set beforehand show which statements leave a field alone.
    doc.CarMinSkill = 2;
    doc.CarID = "5";
    // Keywords match in any case, and text after the car name's closing quote is ignored. The 3DS
    // file needs no quotes. A skill that is not a number leaves CarMinSkill at its earlier 2.
    ReadText("CAR: \"Big Rig\" junk\ncar3dfile: Rig.3ds\nCarMinSkill: expert\n", doc);
    EXPECT_STREQ(doc.CarName.c_str(), "Big Rig");
    EXPECT_STREQ(doc.Car3dFile.c_str(), "Rig.3ds");
    EXPECT_EQ(doc.CarMinSkill, 2);
    EXPECT_STREQ(doc.CarID.c_str(), "5");
    // CarID is kept as text, so the leading zeros and the trailing x stay; CarMinSkill takes a
    // negative number.
    ReadText("CarID: 0042x\nCarMinSkill: -3\n", doc);
    EXPECT_STREQ(doc.CarID.c_str(), "0042x");
    EXPECT_EQ(doc.CarMinSkill, -3);
}

TEST_F(CSpecFileTest, LineEnds)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t expectedRegion;
    };
    // Each text must give one Engine part with id 7, whether lines end in LF, CR LF or nothing,
    // and whether the two statements share a line joined by a slash; blank lines after the last
    // record add no part.
    const Case cases[] = {
        {"LF", "Part#: 0007\nRegion: Engine\n", CSpecPart::kEngine},
        {"CR LF", "Part#: 0007\r\nRegion: Engine\r\n", CSpecPart::kEngine},
        {"no line end after the last line", "Part#: 0007\r\nRegion: Engine", CSpecPart::kEngine},
        {"compressed, with a line end", "Part#: 0007 / Region: Engine\r\n", CSpecPart::kEngine},
        {"compressed, without a line end", "Part#: 0007 / Region: Engine", CSpecPart::kEngine},
        {"compressed, without a line end after CR LF lines", "\r\nPart#: 0007 / Region: Engine", CSpecPart::kEngine},
        {"compressed, blank lines after it", "Part#: 0007 / Region: Engine\r\n\r\n\n", CSpecPart::kEngine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpindrelDoc read(shell);
        ReadText(c.text, read);
        ASSERT_EQ(read.Parts.Count(), 1u);
        EXPECT_EQ(read.Parts[0]->Id, 7);
        EXPECT_EQ(read.Parts[0]->Region, c.expectedRegion);
    }
}

TEST_F(CSpecFileTest, OverlongLinesAreCutAndReadingGoesOn)
{
    // The record runs past the line limit inside the quoted name: the name keeps its beginning (what follows the
    // opening quote in the 1,023 characters read), the custom marker is cut off, and the next line is read as
    // usual.
    const std::string text = ";" + std::string(5000, '-') + "\n" + "Part#: 0007 / Name: \"" + std::string(1100, 'x') +
                             "\" Custom\nRegion: Engine\n" + std::string(3000, 'y') + "\nCar: \"After\"\n";
    ReadText(text, doc);
    EXPECT_STREQ(doc.CarName.c_str(), "After");
    CSpecPart expected(7);
    expected.Name = std::string(1023 - 21, 'x').c_str();  // after "Part#: 0007 / Name: \""
    expected.Region = CSpecPart::kEngine;
    ExpectSameParts({expected}, doc);
    // The user is told which lines were cut, by number.
    ASSERT_EQ(shell.warnings.size(), 1u);
    EXPECT_EQ(shell.warnings[0].first, "Lines 1, 2 and 4 of the file are longer than 1023 characters: only the "
                                       "first 1023 were read." + kCutValues);
}

TEST_F(CSpecFileTest, CutLinesAreNamedByNumber)
{
    // Car: and its quote take 6 characters, with 1016 c's and the closing quote making 6 + 1016 +
    // 1 = 1023, so a line of exactly the limit is not cut.
    const std::string whole = "Car: \"" + std::string(1023 - 7, 'c') + "\"\r\n";  // 1023 characters and CR LF
    // A semicolon, a blank and 1022 dashes make 1024 characters, one past the limit, so this line
    // is cut.
    const std::string cut = "; " + std::string(1022, '-') + "\r\n";
    const struct {
        const char* name;
        std::string text;
        std::string warning;  // empty for none
    } cases[] = {
        {"none cut", whole + "CarID: 1\r\n", ""},
        {"one", whole + cut, "Line 2 of the file is longer than 1023 characters: only the first 1023 were read." +
                                 kCutValues},
        {"more than five", cut + cut + "\n" + cut + cut + cut + cut + cut,
         "Lines 1, 2, 4, 5, 6 and 2 more of the file are longer than 1023 characters: only the first 1023 were "
         "read." + kCutValues},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadingWarns(c.text, c.warning);
    }
}

// A line the reader does not take as it stands is named on reading, and what is kept is what the message says: a
// NUL byte ends what is read of its line, a quoted value cut by that or by the line's length keeps its beginning,
// and a carriage return that ends no line leaves one line, of which the first statement counts.
TEST_F(CSpecFileTest, LinesNotReadAsTheyStandAreNamed)
{
    using namespace std::string_literals;
    const std::string cutNote = " longer than 1023 characters: only the first 1023 were read.";
    const std::string nulNote = " a NUL byte: only what comes before it was read.";
    const std::string returnNote = " a carriage return that ends no line (lines end in LF or CR LF): each such line "
                                   "was read as one, of which only the first statement counts (none when it begins "
                                   "with a comment). Saving writes what was read: the rest of each such line is lost.";
    // In the cut just after the opening quote, Car: is 4 characters and 1018 blanks bring the line
    // to 1022, so the quote is character 1023 and nothing of the name is read. When cut and NUL
    // lines both occur, each kind is a paragraph of its own and the note on cut values follows the
    // last of them once.
    const struct {
        const char* name;
        std::string text;
        std::string carName;
        const char* carId;
        std::string partName;  // empty when the text has no part
        std::string warning;   // empty for none
    } cases[] = {
        {"a NUL byte in a quoted name", "Car: \"Rig\"\r\nPart#: 0001\r\nName: \"Big\0Car\" Custom\r\nRegion: Engine\r\n"s,
         "Rig", "0", "Big", "Line 3 of the file holds" + nulNote + kCutValues},
        {"a NUL byte in the car's name", "Car: \"Co\0bra\"\r\nCarID: 7\r\n"s, "Co", "7", "",
         "Line 1 of the file holds" + nulNote + kCutValues},
        {"NUL bytes after values", "Car: \"Rig\"\0 \"x\"\r\nCarID: 12\0 3\r\n"s, "Rig", "12", "",
         "Lines 1 and 2 of the file hold" + nulNote + kCutValues},
        // A whole line whose quote is never closed reads as Torvane reads it: nothing.
        {"a quote never closed", "Car: \"Rig\r\nCarID: 7\r\n", "", "7", "", ""},
        {"lines that end in a carriage return alone", "Car: \"Rig\"\rCarID: 12\rPart#: 0001\rName: \"Hood\"\r", "Rig",
         "0", "", "Line 1 of the file holds" + returnNote},
        {"lines that end in a carriage return alone, a comment first", ";-- Spindrel\rCar: \"Rig\"\rCarID: 12\r",
         "Earlier", "0", "", "Line 1 of the file holds" + returnNote},
        {"a carriage return inside a line", "Car: \"Rig\"\r\nCarID: 12\r7\r\n", "Rig", "12", "",
         "Line 2 of the file holds" + returnNote},
        {"carriage returns before the line end", "Car: \"Rig\"\r\r\nCarID: 12\r\r\r\n", "Rig", "12", "", ""},
        {"a name cut by the line's length", "Part#: 0001\r\nName: \"" + std::string(2000, 'n') + "\" Custom\r\n",
         "Earlier", "0", std::string(1023 - 7, 'n'), "Line 2 of the file is" + cutNote + kCutValues},
        // The cut leaves the opening quote as the line's last character: the value keeps nothing.
        {"a cut just after the opening quote", "Car:" + std::string(1018, ' ') + "\"" + std::string(10, 'c') +
                                                    "\"\r\nCarID: 5\r\n",
         "", "5", "", "Line 1 of the file is" + cutNote + kCutValues},
        {"every kind, in one message", ";" + std::string(1100, '-') + "\r\nCarID: 1\0 2\r\nCar: \"A\"\rB\r\n"s, "A",
         "1", "",
         "Line 1 of the file is" + cutNote + "\n\nLine 2 of the file holds" + nulNote + kCutValues +
             "\n\nLine 3 of the file holds" + returnNote},
    };
    // Each case starts from a car named Earlier with id 0, so a result of Earlier or 0 shows a
    // statement never applied. Every Custom marker here stands past a cut or a NUL, so a part read
    // must not be Custom. In the lone carriage return cases the whole text is one line: only Car
    // counts, and CarID stays 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.warnings.clear();
        CSpindrelDoc read(shell);
        read.CarName = "Earlier";
        read.CarID = "0";
        ReadText(c.text, read);
        EXPECT_EQ(std::string(read.CarName.c_str()), c.carName);
        EXPECT_STREQ(read.CarID.c_str(), c.carId);
        if (c.partName.empty()) {
            EXPECT_EQ(read.Parts.Count(), 0u);
        } else {
            ASSERT_EQ(read.Parts.Count(), 1u);
            EXPECT_EQ(std::string(read.Parts[0]->Name.c_str()), c.partName);
            EXPECT_FALSE(read.Parts[0]->Custom);
        }
        ExpectWarning(c.warning);
    }
}

// Megabytes of lines with a NUL byte inside a quoted name: each name keeps its beginning, and one message names
// the first five lines and counts the rest.
TEST_F(CSpecFileTest, MegabytesOfLinesWithNulBytes)
{
    std::string text;
    constexpr int kParts = 20000;
    for (int id = 1; id <= kParts; ++id) {
        text += "Part#: " + std::to_string(id) + "\r\nName: \"Part " + std::to_string(id);
        text += '\0';
        text += std::string(190, 'x') + "\" Custom\r\n";
    }
    // More than four megabytes of text, each record over 200 bytes, checks that reading copes with
    // large input.
    ASSERT_GT(text.size(), 4'000'000u);
    ReadText(text, doc);
    ASSERT_EQ(doc.Parts.Count(), 4096u);
    EXPECT_STREQ(doc.Parts[0]->Name.c_str(), "Part 1");
    EXPECT_STREQ(doc.Parts[4095]->Name.c_str(), "Part 4096");
    // The NUL comes before the closing quote and Custom, so the part keeps its name's beginning
    // and stays Stock.
    EXPECT_FALSE(doc.Parts[4095]->Custom);
    ASSERT_EQ(shell.warnings.size(), 1u);
    EXPECT_EQ(shell.warnings[0].first, "Lines 2, 4, 6, 8, 10 and 19995 more of the file hold a NUL byte: only what "
                                       "comes before it was read." + kCutValues + "\n\nThe file holds more than 4096 "
                                       "parts; the parts after the first 4096 are ignored.");
}

// Ids that more than one part has are named with those parts' names when the file is read.
TEST_F(CSpecFileTest, PartsThatShareAnIdAreNamed)
{
    const std::string after = ". Only the first part of an id can be edited here: a click, a drag or Trash on any of "
                              "their rows takes it. Torvane refuses a car whose parts share an id: give each part an "
                              "id of its own in the file, by hand.";
    // Parts 7 down to 1 named A7 to A1, then again as B7 to B1. The message lists the shared ids
    // in rising order, naming 0001 to 0005 and counting the other 2.
    std::string sevenTwice;
    for (const char* copy : {"A", "B"}) {
        for (int id = 7; id >= 1; --id)
            sevenTwice += "Part#: " + std::to_string(id) + "\nName: \"" + copy + std::to_string(id) + "\"\n";
    }
    const struct {
        const char* name;
        std::string text;
        std::string warning;  // empty for none
    } cases[] = {
        {"every id once", "Part#: 0101\r\nPart#: 0102\r\nPart#: 0001\r\n", ""},
        {"one id twice",
         "Part#: 0101\r\nName: \"Engine block\"\r\nPart#: 0102\r\nPart#: 0101\r\nName: \"Bonnet\"\r\nPart#: 0201\r\n",
         "Parts share an id: 0101 (\"Engine block\", \"Bonnet\")" + after},
        {"one id three times", "Part#: -5\nPart#: -5\nName: \"\"\nPart#: -5\nName: \"Third\"\n",
         "Parts share an id: -0005 (\"New Part\", \"\", \"Third\")" + after},
        {"seven ids twice", sevenTwice,
         "Parts share ids: 0001 (\"A1\", \"B1\"), 0002 (\"A2\", \"B2\"), 0003 (\"A3\", \"B3\"), 0004 (\"A4\", \"B4\"), "
         "0005 (\"A5\", \"B5\") and 2 more" + after},
        {"after the lines cut", "Part#: 1\n; " + std::string(1100, '-') + "\nPart#: 1\n",
         "Line 2 of the file is longer than 1023 characters: only the first 1023 were read." + kCutValues +
             "\n\nParts share an id: 0001 (\"New Part\", \"New Part\")" + after},
    };
    // A part with no Name statement is called New Part, and an empty name is quoted as empty; ids
    // are shown as written, so -5 appears as -0005. A warning about cut lines comes first, with a
    // blank line before the shared-id message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReadingWarns(c.text, c.warning);
    }
}

TEST_F(CSpecFileTest, ReadingEndsAtAFailedStream)
{
    std::istringstream in("Car: \"X\"\n");
    // A stream already in a bad state yields nothing, not even the car name on its only line.
    in.setstate(std::ios::badbit);
    file.Read(in, doc);
    EXPECT_TRUE(doc.CarName.IsEmpty());

    // One megabyte of a letter with no line end and no statement: reading must finish and make no
    // part.
    std::istringstream endless(std::string(1 << 20, 'a'));
    file.Read(endless, doc);
    EXPECT_EQ(doc.Parts.Count(), 0u);
}

TEST_F(CSpecFileTest, PartsPastTheLimitAreIgnoredAndReported)
{
    std::string text;
    // Two parts past kMaxParts, each with a region line; parts 4097 and 4098 are ignored along
    // with every statement meant for them.
    for (int id = 1; id <= CSpecFile::kMaxParts + 2; ++id)
        text += "Part#: " + std::to_string(id) + "\nRegion: Engine\n";
    text += "Name: \"Late\" Custom\nCarID: 9\n";
    ReadText(text, doc);
    ASSERT_EQ(doc.Parts.Count(), 4096u);
    EXPECT_EQ(doc.Parts[4095]->Id, 4096);
    EXPECT_EQ(doc.Parts[4095]->Region, CSpecPart::kEngine);
    // Part statements after an ignored "Part#:" reach no part; car statements still count.
    EXPECT_STREQ(doc.Parts[4095]->Name.c_str(), "New Part");
    // A car statement after the ignored parts still reaches the document.
    EXPECT_STREQ(doc.CarID.c_str(), "9");
    ASSERT_EQ(shell.warnings.size(), 1u);
    // Only that the message names the limit is checked, not its full text.
    EXPECT_NE(shell.warnings[0].first.find("4096"), std::string::npos);

    shell.warnings.clear();
    CSpindrelDoc exactly(shell);
    // The text up to part 4097 holds exactly the limit; it loads fully and warns of nothing, so
    // the limit includes its last part.
    ReadText(text.substr(0, text.find("Part#: 4097")), exactly);
    EXPECT_EQ(exactly.Parts.Count(), 4096u);
    EXPECT_TRUE(shell.warnings.empty());
}

TEST(CSpecFileRefusal, NamesTheFieldOfAValueTheTextCannotCarry)
{
    struct Case {
        SpecField field;
        std::string value;
        const char* named;  // a word of the refusal; null when the value is taken
    };
    // A value is refused when the file text could not carry it. That means a double quote in a
    // quoted field, a line break in a name, or a blank or tab in a mesh name or car ID. A cost is
    // refused when empty, all blanks, or holding a comma or an inner blank. Blanks around a cost,
    // a trailing underscore on a mesh name, and slashes, semicolons and commas in a name are all
    // taken.
    const Case cases[] = {
        {SpecField::MeshName, "$door", nullptr},
        {SpecField::MeshName, "", nullptr},
        {SpecField::MeshName, "$door_", nullptr},
        {SpecField::MeshName, "front door", "mesh name"},
        {SpecField::MeshName, "door\t", "mesh name"},
        {SpecField::MeshName, "$do\"or", "mesh name"},
        {SpecField::Name, "Big \"V8\"", "part name"},
        {SpecField::Name, "Big V8 / more; ,", nullptr},
        {SpecField::Name, "two\nlines", "part name"},
        {SpecField::IgSound, "a\"b.wav", "ignition sound"},
        {SpecField::IgSound, "my start.wav", nullptr},
        {SpecField::Car3dFile, "Rig\".3ds", "3DS file"},
        {SpecField::CarName, "The \"Rig\"", "car name"},
        {SpecField::CarName, "", nullptr},
        {SpecField::CarID, "12", nullptr},
        {SpecField::CarID, "", nullptr},
        {SpecField::CarID, "1 2", "car ID"},
        {SpecField::MinCost, "  15", nullptr},
        {SpecField::MinCost, "15  ", nullptr},
        {SpecField::MinCost, "abc", nullptr},
        {SpecField::MinCost, "", "minimum cost"},
        {SpecField::MinCost, "   ", "minimum cost"},
        {SpecField::MinCost, "1,5", "minimum cost"},
        {SpecField::MaxCost, "1 5", "maximum cost"},
        {SpecField::MaxCost, " 1\t5", "maximum cost"},
        {SpecField::MaxCost, "1500", nullptr},
        // Length is not the text's business: a line's length is the document's, what may be typed the edit's.
        {SpecField::CarName, std::string(1100, 'c'), nullptr},
        {SpecField::Name, std::string(129, 'n'), nullptr},
        {SpecField::MaxCost, std::string(2000, '9'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("value [" + c.value + "]");
        // Refusal returns an empty string for a value taken and otherwise a message naming the
        // field, checked here by one of its words.
        const std::string refusal = CSpecFile::Refusal(c.field, c.value.c_str());
        if (c.named == nullptr) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
        }
    }

    // Typed texts take up to 128 characters, names of files and scene objects up to 255.
    const std::pair<SpecField, int> limits[] = {
        {SpecField::CarName, 128}, {SpecField::Car3dFile, 255}, {SpecField::CarID, 128},   {SpecField::Name, 128},
        {SpecField::MeshName, 255}, {SpecField::MinCost, 128},  {SpecField::MaxCost, 128}, {SpecField::IgSound, 255},
    };
    // Label gives each field a name for the trace, and MaxLength must match the table above.
    for (const auto& [field, limit] : limits) {
        SCOPED_TRACE(CSpecFile::Label(field));
        EXPECT_EQ(CSpecFile::MaxLength(field), limit);
    }
}

// Every value the setters take reads back equal in both forms, apart from the blanks around a cost and the
// final '_' of a mesh name.
TEST_F(CSpecFileTest, EveryValueTheSettersTakeReadsBack)
{
    // The texts look like syntax: slashes, semicolons, commas, the Custom, Stock and none words, a
    // lone quote, blanks and a tab. The comparison is against what the written document holds
    // after the setters, so texts a setter refuses still test the round trip.
    const char* const texts[] = {"", "x", "Big V8 / ; , CUSTOM", "  lead", "trail  ", "tab\there", "#mesh_01",
                                 "$a/b", "-", "/", ";", ",x", "Stock", "None", "none", "\"", "a b"};
    for (const auto form : {CSpecFile::Form::Long, CSpecFile::Form::Compressed}) {
        for (const char* text : texts) {
            SCOPED_TRACE(std::string("value [") + text + "]");
            CSpindrelDoc written(shell);
            // NewPart returns the index of the part it adds, used to reach the part the setters
            // change.
            CSpecPart& part = *written.Parts[static_cast<unsigned>(written.NewPart(CSpecPart::kEngine))];
            written.SetCarText(SpecField::CarName, text);
            written.SetCarText(SpecField::Car3dFile, text);
            written.SetCarText(SpecField::CarID, text);
            for (SpecField field : {SpecField::Name, SpecField::MeshName, SpecField::MinCost, SpecField::MaxCost,
                                    SpecField::IgSound})
                written.SetPartText(part, field, text);

            CSpindrelDoc read(shell);
            ReadText(file.Write(written, form), read);
            EXPECT_STREQ(read.CarName.c_str(), written.CarName.c_str());
            EXPECT_STREQ(read.Car3dFile.c_str(), written.Car3dFile.c_str());
            // The car ID reads back trimmed of blanks, so the expected value is trimmed the same
            // way.
            QenStr id = written.CarID;
            id.Trim();
            EXPECT_STREQ(read.CarID.c_str(), id.c_str());
            ASSERT_EQ(read.Parts.Count(), 1u);
            CSpecPart expected = part;
            expected.MinCost.Trim();
            expected.MaxCost.Trim();
            if (!expected.MeshName.IsEmpty() && expected.MeshName[expected.MeshName.Length() - 1] == '_')
                expected.MeshName.DropRight(1);
            ExpectSamePart(expected, *read.Parts[0]);
        }
    }
}

// The longest values the setters take, with the widest id, keep every statement within a line: the compressed
// record is 84 characters of keywords, separators, quotes and id, plus 3 * 128 + 255 of values.
TEST_F(CSpecFileTest, TheLongestValuesReadBackInBothForms)
{
    CSpindrelDoc written(shell);
    ASSERT_TRUE(written.SetCarText(SpecField::CarName, std::string(128, 'c').c_str()));
    ASSERT_TRUE(written.SetCarText(SpecField::Car3dFile, std::string(255, 'f').c_str()));
    ASSERT_TRUE(written.SetCarText(SpecField::CarID, std::string(128, '7').c_str()));
    CSpecPart& part = *written.Parts[static_cast<unsigned>(written.NewPart(CSpecPart::kEngine))];
    // INT32_MIN is the widest id, written as -2147483648 in eleven characters.
    part.Id = INT32_MIN;
    part.Custom = true;
    ASSERT_TRUE(written.SetPartText(part, SpecField::Name, std::string(128, 'n').c_str()));
    ASSERT_TRUE(written.SetPartText(part, SpecField::MeshName, ("#" + std::string(254, 'm')).c_str()));
    ASSERT_TRUE(written.SetPartText(part, SpecField::MinCost, std::string(128, '1').c_str()));
    ASSERT_TRUE(written.SetPartText(part, SpecField::MaxCost, std::string(128, '9').c_str()));
    ASSERT_TRUE(written.SetPartText(part, SpecField::IgSound, std::string(255, 's').c_str()));

    for (const auto form : {CSpecFile::Form::Long, CSpecFile::Form::Compressed}) {
        SCOPED_TRACE(form == CSpecFile::Form::Long ? "long form" : "compressed form");
        const std::string text = file.Write(written, form);
        if (form == CSpecFile::Form::Compressed) {
            const size_t record = text.find("Part#: -2147483648 / ");
            ASSERT_NE(record, std::string::npos);
            // The record line, from Part# up to its CR LF, must be exactly 723 characters, within
            // the 1023 the reader takes.
            EXPECT_EQ(text.find("\r\n", record) - record, 723u);
        }
        CSpindrelDoc read(shell);
        ReadText(text, read);
        EXPECT_STREQ(read.CarName.c_str(), written.CarName.c_str());
        EXPECT_STREQ(read.Car3dFile.c_str(), written.Car3dFile.c_str());
        EXPECT_STREQ(read.CarID.c_str(), written.CarID.c_str());
        ASSERT_EQ(read.Parts.Count(), 1u);
        // Every field, the long texts and the extreme id included, must read back equal in both
        // forms.
        ExpectSamePart(part, *read.Parts[0]);
    }
}

TEST_F(CSpecFileTest, ReadingFillsTheSlotsOfTheArrayInOrder)
{
    // A part already at index 0 takes the first record's values; index 1 is empty and gets a new part.
    CSpecPart kept(55);
    kept.Name = "Kept";
    Add(doc, kept);
    // Appending null makes a slot with no part; reading fills it with a new part rather than
    // appending a third.
    doc.Parts.Append(nullptr);
    ReadText("Part#: 0001\nRegion: Engine\nPart#: 0002\n", doc);
    ASSERT_EQ(doc.Parts.Count(), 2u);
    EXPECT_EQ(doc.Parts[0]->Id, 1);
    // The existing part keeps its name because the records set only Part# and Region, so reading
    // updates the fields a record names and leaves the rest.
    EXPECT_STREQ(doc.Parts[0]->Name.c_str(), "Kept");
    EXPECT_EQ(doc.Parts[0]->Region, CSpecPart::kEngine);
    ASSERT_NE(doc.Parts[1], nullptr);
    EXPECT_EQ(doc.Parts[1]->Id, 2);
}

TEST_F(CSpecFileTest, RoundTrips)
{
    struct Case {
        const char* name;
        std::vector<CSpecPart> parts;     // array order before saving
        std::vector<int> readOrder;       // indexes into parts, in the order they read back
    };
    std::vector<Case> cases;
    cases.push_back({"the rusty rig", RustyRigParts(), {0, 1, 2, 3, 4}});
    {
        CSpecPart body = MakePart(101, CSpecPart::kBody, "Fender, left (rear)", "$fender", "1.5", "2000000");
        // An Engine part with a negative id and an empty name and mesh, to check that empty quoted
        // values survive.
        CSpecPart engine = MakePart(-5, CSpecPart::kEngine, "", "", "0", "0");
        engine.Custom = true;
        CSpecPart rgear = MakePart(1001, CSpecPart::kRGear, "Axle", "^axle", "10", "100");
        rgear.IgSound = "Turn Over.wav";
        CSpecPart engine2 = MakePart(3, CSpecPart::kEngine, "Piston #1", "#p1", "7", "8");
        engine2.Special = CSpecPart::kSpinner;
        // The array holds Body, Engine, Rgear, Engine. It reads back as the Engine parts first
        // (indexes 1 then 3), then the Body part (0), then the Rgear part (2).
        cases.push_back({"regions grouped, array order kept within each", {body, engine, rgear, engine2}, {1, 3, 0, 2}});
    }
    {
        CSpecPart full = MakePart(1, CSpecPart::kEngine, "Hub", "#hub", "10", "100");
        for (int slot = 0; slot < CSpecPart::kDepSlots; ++slot) {
            full.AttachDeps[slot] = 1000 + slot;
            full.RemoveDeps[slot] = slot;
        }
        // 0x7FFFFFFF sets every bit up to bit 30, so the mask is still written as a positive
        // number.
        full.MutualExcMask = 0x7FFFFFFFu;
        cases.push_back({"full lists and every set", {full}, {0}});
    }
    {
        std::vector<CSpecPart> specials;
        // One part per special role from kNoSpecial to kAccessory, with VIC and AMEA alternating
        // so each flag is tried both ways.
        for (int32_t special = CSpecPart::kNoSpecial; special <= CSpecPart::kAccessory; ++special) {
            CSpecPart part = MakePart(special + 1, CSpecPart::kEngine, "Part", "#m", "1", "2");
            part.Special = special;
            part.VIC = special % 2 == 0;
            part.AMEA = special % 2 == 1;
            specials.push_back(part);
        }
        cases.push_back({"special roles and flags", specials, {0, 1, 2, 3, 4}});
    }

    for (const Case& c : cases) {
        for (CSpecFile::Form form : {CSpecFile::Form::Long, CSpecFile::Form::Compressed}) {
            SCOPED_TRACE(std::string(c.name) + (form == CSpecFile::Form::Long ? ", long" : ", compressed"));
            CSpindrelDoc original(shell);
            original.CarName = "Round Trip";
            original.Car3dFile = "Cars\\Trip.3ds";
            original.CarID = "31";
            original.CarMinSkill = 4;
            for (const CSpecPart& part : c.parts)
                Add(original, part);
            const std::string text = file.Write(original, form);

            CSpindrelDoc read(shell);
            ReadText(text, read);
            EXPECT_STREQ(read.CarName.c_str(), "Round Trip");
            EXPECT_STREQ(read.Car3dFile.c_str(), "Cars\\Trip.3ds");
            EXPECT_STREQ(read.CarID.c_str(), "31");
            EXPECT_EQ(read.CarMinSkill, 4);
            std::vector<CSpecPart> expected;
            for (int index : c.readOrder)
                expected.push_back(c.parts[index]);
            ExpectSameParts(expected, read);
            // Writing what was read gives back the same text, so a second save changes nothing.
            EXPECT_EQ(file.Write(read, form), text);
        }
    }
}

TEST_F(CSpecFileTest, SaveReplacesTheFileAndLoadReadsIt)
{
    TempFolder folder;
    // A longer file of z's is there already, so Save must replace it whole and leave no tail of
    // the old bytes.
    folder.WriteFile("Rig.spec", std::string(10000, 'z'));
    FillRustyRig();
    const std::string path = (folder.Path() / "Rig.spec").string();
    std::string error;
    ASSERT_TRUE(file.Save(path.c_str(), doc, CSpecFile::Form::Compressed, &error)) << error;
    EXPECT_EQ(folder.ReadFile("Rig.spec"), ReadSample("compressed_form.spec"));

    CSpindrelDoc loaded(shell);
    ASSERT_TRUE(file.Load(path.c_str(), loaded));
    ExpectSameParts(RustyRigParts(), loaded);
}

TEST_F(CSpecFileTest, SaveAndLoadReportFailures)
{
    TempFolder folder;
    std::string error;
    // A folder that is not there makes Save fail and fill in the error text.
    EXPECT_FALSE(file.Save((folder.Path() / "no" / "Rig.spec").string().c_str(), doc, CSpecFile::Form::Long, &error));
    EXPECT_FALSE(error.empty());

    // A read-only file keeps its bytes and its mode, and no temporary file is left beside it.
    const std::filesystem::path kept = folder.WriteFile("Kept.spec", "Car: \"Kept\"\r\n");
    // Mode 0444 leaves no write bit, so Save must refuse the file rather than replace it.
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    error.clear();
    EXPECT_FALSE(file.Save(kept.string().c_str(), doc, CSpecFile::Form::Long, &error));
    EXPECT_EQ(error, kept.string() + " is read-only");
    EXPECT_EQ(folder.ReadFile("Kept.spec"), "Car: \"Kept\"\r\n");
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0444));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    // Loading a file that is not there fails and leaves the document with no parts.
    EXPECT_FALSE(file.Load((folder.Path() / "Rig.spec").string().c_str(), doc));
    EXPECT_EQ(doc.Parts.Count(), 0u);
}

// Saving through symbolic links writes the file at the end of the chain, also one not there yet; a chain that
// loops is refused and nothing is written.
TEST_F(CSpecFileTest, SaveWritesThroughSymbolicLinks)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    doc.CarName = "Rig";
    fs::create_directories(folder.Path() / "a" / "b");
    // A relative target resolves against the link's own folder, so a/First.spec leads to
    // a/b/Real.spec.
    fs::create_symlink("b/Real.spec", folder.Path() / "a" / "First.spec");
    // Second.spec leads to a/First.spec and on to a/b/Real.spec, a chain of two links.
    fs::create_symlink(folder.Path() / "a" / "First.spec", folder.Path() / "Second.spec");
    fs::create_symlink("Missing.spec", folder.Path() / "Dangling.spec");
    // A link names its file as it stands, though a file beside it differs from that name only in case.
    fs::create_symlink("lower.spec", folder.Path() / "ToLower.spec");
    folder.WriteFile("LOWER.SPEC", "Car: \"Upper\"\r\n");
    fs::create_symlink("Loop2.spec", folder.Path() / "Loop1.spec");
    fs::create_symlink("Loop1.spec", folder.Path() / "Loop2.spec");
    const struct {
        const char* saved;
        const char* written;  // null when the save is refused
    } cases[] = {
        {"Second.spec", "a/b/Real.spec"},
        {"Dangling.spec", "Missing.spec"},
        {"ToLower.spec", "lower.spec"},
        {"Loop1.spec", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        std::string error;
        const fs::path saved = folder.Path() / c.saved;
        const bool done = file.Save(saved.string().c_str(), doc, CSpecFile::Form::Long, &error);
        // The saved path stays a link after every save, so Save writes where the chain leads
        // instead of replacing the link.
        EXPECT_TRUE(fs::is_symlink(saved));
        if (c.written == nullptr) {
            EXPECT_FALSE(done);
            EXPECT_EQ(error, saved.string() + " is a symbolic link that leads nowhere");
        } else {
            EXPECT_TRUE(done) << error;
            EXPECT_EQ(folder.ReadFile(c.written), file.Write(doc, CSpecFile::Form::Long));
        }
    }
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "a" / "First.spec"));
    EXPECT_EQ(folder.ReadFile("LOWER.SPEC"), "Car: \"Upper\"\r\n");
    // Nothing but the links and what they lead to.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 9);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "a" / "b"), {}), 1);
}

// The path given to Save is the user's: written as it stands, beside files whose names differ from it only in
// case, and refused where a folder it names is not there as written. A failed save leaves no file behind.
TEST_F(CSpecFileTest, SaveWritesThePathAsItStands)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    doc.CarName = "Rig";
    const std::string cobra = "Car: \"Cobra\"\r\n";
    folder.WriteFile("cars/Cobra.spec", cobra);
    folder.WriteFile("cars/Van.spec", "Car: \"Van\"\r\n");
    // Every successful save must give this text, whatever name the path takes.
    const std::string written = file.Write(doc, CSpecFile::Form::Long);
    const struct {
        const char* saved;
        bool done;
    } cases[] = {
        {"cars/COBRA.spec", true},
        {"cars/cobra.SPEC", true},
        {"CARS/Rig.spec", false},
        {"cars/Cobra.spec/Rig.spec", false},
        {"cars/Rig\\Van.spec", true},  // a backslash is a character of the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        std::string error;
        EXPECT_EQ(file.Save((folder.Path() / c.saved).string().c_str(), doc, CSpecFile::Form::Long, &error), c.done)
            << error;
        if (c.done) {
            EXPECT_EQ(folder.ReadFile(c.saved), written);
        } else {
            EXPECT_NE(error.find(c.saved), std::string::npos) << error;
        }
    }
    EXPECT_EQ(folder.ReadFile("cars/Cobra.spec"), cobra);
    EXPECT_EQ(folder.ReadFile("cars/Van.spec"), "Car: \"Van\"\r\n");
    // The cars folder holds Cobra.spec, Van.spec, COBRA.spec, cobra.SPEC and the file named
    // Rig\Van.spec. Only cars sits at the top, since no CARS folder is made by the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "cars"), {}), 5);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1);
}

// A file without any write permission bit is read-only whoever runs the editor, root included; a file the
// system refuses this user is read-only too.
TEST(IsReadOnly, FollowsTheModeAndTheUsersAccess)
{
    TempFolder folder;
    const std::filesystem::path spec = folder.WriteFile("Rig.spec", "Car: \"Rig\"\r\n");
    const struct {
        ::mode_t mode;
        bool readOnly;
    } cases[] = {{0444, true}, {0400, true}, {0000, true}, {0644, false}, {0200, false}, {0600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ASSERT_EQ(::chmod(spec.c_str(), c.mode), 0);
        EXPECT_EQ(IsReadOnly(spec), c.readOnly);
    }
    // A file that is not there yet is not read-only, so it can be saved as a new file.
    EXPECT_FALSE(IsReadOnly(folder.Path() / "New.spec"));
}

TEST(ExtractQuoted, KeepsWhatStandsBetweenTheOuterQuotes)
{
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"\"Big Car\"", "Big Car"},
        {"ab\"cd\"ef", "cd"},
        {"\"a \"b\" c\"", "a \"b\" c"},
        {"plain", "plain"},
        {"\"\"", ""},
        {"\"open", ""},
        {"", ""},
    };
    // Keeps the text between the first and the last quote: ab"cd"ef gives cd, inner quotes stay, a
    // value with no quote is returned whole, and one unmatched quote gives nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const QenStr value(c.value);
        EXPECT_STREQ(ExtractQuoted(value).c_str(), c.expected);
        // The value passed in is left as it was.
        EXPECT_STREQ(value.c_str(), c.value);
    }
}

}  // namespace
