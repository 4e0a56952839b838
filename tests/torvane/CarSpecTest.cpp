/*
 * Tests ReadCarSpec, which fills a CarSpec from spec text read from a stream and returns
 * SpecRefusal values, and SpecRefusalText, which turns one refusal into a message using the
 * finished spec and a file path. Each test reads text through an istringstream with the car folder
 * "Cars\\Rig\\" into a fresh CarSpec. ExpectSpec then compares the result field by field against a
 * SpecExpect table, and the refusal kinds are checked in order. The cases cover the sample files
 * in both forms, a hand-edited file, the 16-item limit on dependency lists, cut lines and NUL
 * bytes, names leading out of the data folder, and the 4096-part limit.
 */
#include "torvane/CarSpec.h"

#include "game/Resourcer.h"
#include "support/FileBytes.h"
#include "torvane/DataFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Folder of the sample spec files read by the "files", "compressed" and "hand edited" cases;
// QR_SOURCE_DIR has to be defined by the build as the source root.
const std::string kSpecData = std::string(QR_SOURCE_DIR) + "/tests/data/spec/";

// Expected values of one read part; the fields after remove have defaults, so a short initialiser
// describes a part with mutex 0, amea off, vic on and special 0.
struct PartExpect {
    int id;
    const char* name;
    bool custom;
    int region;
    const char* mesh;
    float costMin;
    float costMax;
    // The leading slots; every later slot is -1.
    std::vector<int> attach;
    std::vector<int> remove;
    int mutex = 0;
    bool amea = false;
    bool vic = true;
    int special = 0;
};

// One expected in-game sound: its wav name and the id of the part it is tied to.
struct SoundExpect {
    const char* wav;
    int partId;
};

// Expected car fields, then the parts and sounds in the order the reader stores them.
struct SpecExpect {
    int id;
    const char* name;
    const char* car3dFile;
    int minSkill;
    std::vector<PartExpect> parts;
    std::vector<SoundExpect> sounds;
};

// Checks all kMaxDeps slots, not only the listed ones: slot i must equal leading[i] while i is
// inside the list and -1 after it, so {1, 102} means slots 0 and 1 hold 1 and 102 and every later
// slot holds -1.
void ExpectDeps(const int (&deps)[PartData::kMaxDeps], const std::vector<int>& leading)
{
    for (int slot = 0; slot < PartData::kMaxDeps; ++slot) {
        // Puts the slot index into any failure message, so a wrong slot can be told apart from the
        // rest.
        SCOPED_TRACE(slot);
        EXPECT_EQ(deps[slot], slot < static_cast<int>(leading.size()) ? leading[slot] : -1);
    }
}

// Each part must carry the car's id in autoId, so parts read before CarID: still end up tied to
// the car's id.
void ExpectSpec(const CarSpec& spec, const SpecExpect& expect)
{
    EXPECT_EQ(spec.id, expect.id);
    EXPECT_STREQ(spec.name.c_str(), expect.name);
    EXPECT_STREQ(spec.car3dFile.c_str(), expect.car3dFile);
    EXPECT_EQ(spec.minSkill, expect.minSkill);
    ASSERT_EQ(spec.parts.Count(), expect.parts.size());
    for (size_t i = 0; i < expect.parts.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const PartData& part = *spec.parts[static_cast<unsigned>(i)];
        const PartExpect& want = expect.parts[i];
        EXPECT_EQ(part.id, want.id);
        EXPECT_EQ(part.autoId, expect.id);
        EXPECT_STREQ(part.name.c_str(), want.name);
        EXPECT_EQ(part.custom, want.custom);
        EXPECT_EQ(part.region, want.region);
        EXPECT_STREQ(part.meshName.c_str(), want.mesh);
        // Exact float comparison holds because every expected cost in the tables (such as 10.5 or
        // 900) is exactly representable.
        EXPECT_EQ(part.costMin, want.costMin);
        EXPECT_EQ(part.costMax, want.costMax);
        ExpectDeps(part.attachDeps, want.attach);
        ExpectDeps(part.removeDeps, want.remove);
        EXPECT_EQ(part.mutexSet, want.mutex);
        EXPECT_EQ(part.amea, want.amea);
        EXPECT_EQ(part.vic, want.vic);
        EXPECT_EQ(part.special, want.special);
    }
    ASSERT_EQ(spec.igSounds.Count(), expect.sounds.size());
    for (size_t i = 0; i < expect.sounds.size(); ++i) {
        EXPECT_STREQ(spec.igSounds[static_cast<unsigned>(i)]->wavName.c_str(), expect.sounds[i].wav);
        EXPECT_EQ(spec.igSounds[static_cast<unsigned>(i)]->partId, expect.sounds[i].partId);
    }
}

// The five parts of the shared sample car, in either form.
const SpecExpect kRustyRig = {
    12, "Rusty Rig", "Rig.3ds", 1,
    {
        {1, "Block", false, 1, "#block", 200, 900, {}, {2}, 0, false, true, 1},
        {2, "Starter Motor", true, 1, "#starter", 30, 60, {1}, {}, 1, true, true, 2},
        {101, "Hood", false, 2, "$hood", 25, 80, {1, 102}, {}, 0, false, false, 4},
        {102, "Door", false, 2, "$door", 15, 45, {}, {101}, 1073741824, false, true, 0},
        {1001, "Wheel", false, 3, "^wheel", 10, 100, {}, {}, 0, false, true, 0},
    },
    {{"start.wav", 1}, {"none", 102}},
};

// Builds the item text for AttachDep: and RemoveDep: as a blank followed by the numbers 1 to count
// joined by ", "; Items(3) gives " 1, 2, 3" and Items(0) an empty string.
std::string Items(int count)
{
    std::string list;
    for (int i = 1; i <= count; ++i)
        list += (i == 1 ? " " : ", ") + std::to_string(i);
    return list;
}

// The values Items(count) should read back as: Range(3) is {1, 2, 3}.
std::vector<int> Range(int count)
{
    std::vector<int> values;
    for (int i = 1; i <= count; ++i)
        values.push_back(i);
    return values;
}

// One input text with its expected spec and the refusal kinds in the order ReadCarSpec returns
// them; an empty list means the text must be read without refusal.
struct TextCase {
    const char* name;
    std::string text;
    SpecExpect expect;
    std::vector<SpecRefusal::Kind> refusals;
};

std::vector<TextCase> TextCases()
{
    // The statement after the "/" lies past character 1023 and is dropped with the rest of the line.
    const std::string overlong = "Car: \"Long\"" + std::string(1100, ' ') + "/ CarID: 9\nCarMinSkill: 4\n";
    // As the table shows, a list of 17 items stores its first 16 and gives one refusal of the
    // matching kind. Part keys before the first Part#: reach no part, while CarID: there still
    // counts. A Part#: that is not a number gives id -1, and an unset region reads as -1.
    return {
        {"files", ReadFileText(kSpecData + "long_form.spec"), kRustyRig, {}},
        {"compressed", ReadFileText(kSpecData + "compressed_form.spec"), kRustyRig, {}},
        {"hand edited", ReadFileText(kSpecData + "hand_edited.spec"),
         {77, "Hand Car", "Hand.3ds", 0,
          {
              {12, "Valve", true, 1, "valve", 5, 7, {3, -1, 7}, {101, 105}},
              {200, "Hood Pin", false, 3, "$door", 10.5f, 20, {}, {}, 6, true, false, 3},
              {300, "Lost Mesh", false, -1, "", 0, 0, {}, {}},
          },
          {{"Ig One.wav", 200}}},
         {}},
        {"16 items are all kept", "Part#: 4\nAttachDep:" + Items(16) + "\nRemoveDep:" + Items(16) + "\n",
         {0, "", "", 0, {{4, "", false, -1, "", 0, 0, Range(16), Range(16)}}, {}}, {}},
        {"17 attach items are refused", "Part#: 4\nName: \"Late\"\nAttachDep:" + Items(17) + "\n",
         {0, "", "", 0, {{4, "Late", false, -1, "", 0, 0, Range(16), {}}}, {}},
         {SpecRefusal::Kind::kTooManyAttachDeps}},
        {"17 remove items are refused", "Part#: 4\nRemoveDep:" + Items(17) + "\n",
         {0, "", "", 0, {{4, "", false, -1, "", 0, 0, {}, Range(16)}}, {}},
         {SpecRefusal::Kind::kTooManyRemoveDeps}},
        {"part keys before the first Part#: are passed over",
         "CarID: 3\nName: \"Orphan\"\nRegion: Body\nIgSound: \"a.wav\"\nAttachDep:" + Items(20) +
             "\nPart#: 9\nRegion: Engine\n",
         {3, "", "", 0, {{9, "", false, 1, "", 0, 0, {}, {}}}, {}}, {}},
        {"last line without line feed reads every statement", "Part#: 1\nRegion: Body / MeshName: kept",
         {0, "", "", 0, {{1, "", false, 2, "kept", 0, 0, {}, {}}}, {}}, {}},
        {"the only line, without line feed", "Part#: 1 / Region: Body / MeshName: kept",
         {0, "", "", 0, {{1, "", false, 2, "kept", 0, 0, {}, {}}}, {}}, {}},
        {"last line with line feed reads every statement", "Part#: 1\nRegion: Body / MeshName: kept\n",
         {0, "", "", 0, {{1, "", false, 2, "kept", 0, 0, {}, {}}}, {}}, {}},
        {"a line longer than the reader keeps stops the reading", overlong,
         {0, "", "", 0, {}, {}}, {SpecRefusal::Kind::kCutLine}},
        {"what comes before a cut line is read", "CarID: 5\n" + overlong, {5, "", "", 0, {}, {}},
         {SpecRefusal::Kind::kCutLine}},
        {"unset values are zero", "Car: \"Plain\"\nPart#: x\n",
         {0, "Plain", "", 0, {{-1, "", false, -1, "", 0, 0, {}, {}}}, {}}, {}},
    };
}

// Every case gets its own stream and CarSpec, so nothing carries over between cases; the refusal
// count is asserted before the kinds are compared index by index.
TEST(CarSpecTest, ReadsTheSpecificationTexts)
{
    for (const TextCase& c : TextCases()) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        CarSpec spec;
        // The car folder, relative to the data folder; the ".." limits in
        // FileNamesMustStayInsideTheDataFolder are counted from it.
        const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Rig\\", spec);
        ExpectSpec(spec, c.expect);
        ASSERT_EQ(refusals.size(), c.refusals.size());
        for (size_t i = 0; i < refusals.size(); ++i)
            EXPECT_EQ(refusals[i].kind, c.refusals[i]);
    }
}

// One text giving three refusals: 17 attach items on part "0102", 18 remove items on part 3, and
// an IgSound name three folders up. The message prints the id as 102 and the name as "Starter", so
// the id is read as a number and the unquoted Stock is dropped.
TEST(CarSpecTest, RefusalsBecomeTheBuildsMessages)
{
    std::istringstream in("Part#: 0102\nName: \"Starter\" Stock\nAttachDep:" + Items(17) + "\nPart#: 3\nRemoveDep:" +
                          Items(18) + "\nName: \"Late name\"\nIgSound: \"..\\..\\..\\x.wav\"\n");
    CarSpec spec;
    const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Rig\\", spec);
    // The refusals come back in text order.
    ASSERT_EQ(refusals.size(), 3u);
    EXPECT_STREQ(SpecRefusalText(refusals[0], spec, "Data\\Cars\\Rig\\Rig.spec").c_str(),
                 "More than 16 attach dependencies for part: 102 \"Starter\"");
    // Reported once the text has been read: the name given after the list is the one named.
    EXPECT_STREQ(SpecRefusalText(refusals[1], spec, "Data\\Cars\\Rig\\Rig.spec").c_str(),
                 "More than 16 remove dependencies for part: 3 \"Late name\"");
    // The path is written as the folder joined to the name as given, with its ".." steps left
    // unresolved.
    EXPECT_STREQ(SpecRefusalText(refusals[2], spec, "Data\\Cars\\Rig\\Rig.spec").c_str(),
                 "File outside the data folder: Data\\Cars\\Rig\\..\\..\\..\\x.wav");
}

// A value at the end of a cut line would be read cut short ("CostRange: 55, 90" as 5, "CostRange: 15<NUL>0, 220"
// as 15): every line longer than 1023 characters and every line holding a NUL byte is refused, naming the file and
// the line.
TEST(CarSpecTest, ALineTheReaderCutsIsRefusedNamingItsNumber)
{
    // With "Part#: 1 /" (10 characters) ahead and "CostRange: 55, 90" (17) after, these 1009
    // blanks make a 1036-character line, past the 1023 the reader keeps.
    const std::string filler(1009, ' ');
    // A one-character string holding '\0'; std::string concatenation keeps it inside the text.
    const std::string nul(1, '\0');
    // Message prefixes; the expected line number is appended to one of them as decimal text.
    const std::string tooLong = "Line longer than 1023 characters in spec file: Data\\Cars\\Rig\\Rig.spec, line ";
    const std::string withNul = "Line with a NUL byte in spec file: Data\\Cars\\Rig\\Rig.spec, line ";
    const struct {
        const char* name;
        std::string text;
        int line;  // 0: no refusal
        // Picks the NUL message prefix instead of the too-long one.
        bool atNul = false;
    } cases[] = {
        {"a NUL byte inside a cost", "Part#: 1\nCostRange: 15" + nul + "0, 220\n", 2, true},
        {"a NUL byte in a name", "Car: \"Ri" + nul + "g\"\nPart#: 1\n", 1, true},
        {"a NUL byte in a comment", "; a" + nul + "\nPart#: 1\n", 1, true},
        {"a NUL byte at the end of the last line", "Part#: 1\nRegion: Body" + nul, 2, true},
        {"a NUL byte first in a long line", nul + std::string(2000, 'x') + "\nPart#: 1\n", 1, true},
        {"a NUL byte only past what a long line keeps", "Part#: 1 /" + filler + "CostRange: 55, 90" + nul + "\n",
         1},
        {"a line ending in a cost range", "Part#: 1 /" + filler + "CostRange: 55, 90\n", 1},
        {"third line, after a comment", "Car: \"Rig\"\n; note\nPart#: 1 /" + filler + "CostRange: 55, 90\n", 3},
        {"a cut comment line", ";" + std::string(1100, 'x') + "\nPart#: 1\n", 1},
        {"a cut last line without line feed", "Part#: 1\nName: \"" + std::string(1100, 'n') + "\"", 2},
        // Read past in one pass: the rest of a line is skipped, never kept.
        {"a line of four megabytes, then more", "Part#: 1\nName: \"" + std::string(4 << 20, 'n') + "\"\nPart#: 2\n", 2},
        {"1,023 characters are kept whole", "Part#: 1 /" + std::string(1013, ' ') + "\nRegion: Body\n", 0},
        {"1,023 characters before CR LF", "Part#: 1 /" + std::string(1013, ' ') + "\r\nRegion: Body\r\n", 0},
    };
    // The last two cases mark the limit: 10 + 1013 = 1023 characters pass, and a CR before the
    // line feed is not counted toward it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        CarSpec spec;
        const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Rig\\", spec);
        if (c.line == 0) {
            EXPECT_TRUE(refusals.empty());
            continue;
        }
        // Reading stops at the first cut line, so any later line adds no refusal.
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].kind, SpecRefusal::Kind::kCutLine);
        EXPECT_STREQ(SpecRefusalText(refusals[0], spec, "Data\\Cars\\Rig\\Rig.spec").c_str(),
                     ((c.atNul ? withNul : tooLong) + std::to_string(c.line)).c_str());
    }
}

// ".." steps are counted from Cars\\Rig\\: two stay inside and three lead out. Names rooted with
// either slash or a drive prefix are refused, and "a/../../../../Rig.3ds" is refused because it
// ends three levels up.
TEST(CarSpecTest, FileNamesMustStayInsideTheDataFolder)
{
    const struct {
        const char* statement;
        bool refused;
    } cases[] = {
        {"Car3dFile: \"Rig.3ds\"", false},
        {"Car3dFile: \"..\\Shared\\Rig.3ds\"", false},
        {"Car3dFile: \"..\\..\\Rig.3ds\"", false},
        {"Car3dFile: \"..\\..\\..\\Rig.3ds\"", true},
        {"Car3dFile: \"\\etc\\Rig.3ds\"", true},
        {"Car3dFile: \"/etc/Rig.3ds\"", true},
        {"Car3dFile: \"C:Rig.3ds\"", true},
        {"Car3dFile: \"a/../../../../Rig.3ds\"", true},
        {"Part#: 1\nIgSound: \"Default\"", false},
        {"Part#: 1\nIgSound: \"..\\..\\Sound16\\x.wav\"", false},
        {"Part#: 1\nIgSound: \"..\\..\\..\\x.wav\"", true},
    };
    // IgSound statements get a Part#: line first, since part keys before the first Part#: are
    // passed over and would never be checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        std::istringstream in(std::string(c.statement) + "\n");
        CarSpec spec;
        const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Rig\\", spec);
        // A refused name gives exactly one refusal, of kind kOutsideDataFolder.
        EXPECT_EQ(refusals.size(), c.refused ? 1u : 0u);
        if (!refusals.empty()) {
            EXPECT_EQ(refusals[0].kind, SpecRefusal::Kind::kOutsideDataFolder);
        }
    }
}

// 4097 Part#: lines with ids 0 to 4096: the first 4096 parts are kept, and the one refusal names
// the file, not a line.
TEST(CarSpecTest, MoreThan4096PartsAreRefusedNamingTheFile)
{
    std::string text;
    for (int i = 0; i < 4097; ++i)
        text += "Part#: " + std::to_string(i) + "\n";
    std::istringstream in(text);
    CarSpec spec;
    const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Rig\\", spec);
    EXPECT_EQ(spec.parts.Count(), 4096u);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_STREQ(SpecRefusalText(refusals[0], spec, "Data\\Cars\\Rig\\Rig.spec").c_str(),
                 "Too many parts (more than 4096) in spec file: Data\\Cars\\Rig\\Rig.spec");
}

}  // namespace
