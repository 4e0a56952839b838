#include "spindrel/model/CSpecFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/SpecStatements.h"
#include "platform/FileReplace.h"
#include "spindrel/model/CSpindrelDoc.h"
#include "spindrel/model/LoneCarriageReturns.h"

namespace {

constexpr const char* kLineEnd = "\r\n";
// Regions in file order, each under the word the writer uses for it.
constexpr struct {
    int32_t region;
    const char* word;
} kRegions[] = {{CSpecPart::kEngine, "Engine"}, {CSpecPart::kBody, "Body"}, {CSpecPart::kRGear, "Rgear"}};
// Words of the special roles 1 to 4.
constexpr const char* kSpecialWords[] = {"block", "starter", "spinner", "accessory"};

// What a field's value may hold, as far as reading it back allows.
enum class Content {
    Quoted,  // anything but a double quote or a line break: it stands between double quotes
    Word,    // one blank-free word, blanks around it allowed (reading drops them)
    Mesh,    // one blank-free word without a double quote
    Cost,    // one blank-free word without a comma, not blank
};

// Every text field of the .spec with the name its messages give it and the longest value its edit takes. Typed
// texts keep to 128 characters; names that come from file names or scene objects may take what a file name may.
// The longest compressed record then takes 84 + 3 * 128 + 255 = 723 characters, within the reader's line of 1023.
constexpr struct FieldRule {
    SpecField field;
    const char* label;
    int limit;
    Content content;
} kFieldRules[] = {
    {SpecField::CarName, "car name", 128, Content::Quoted},
    {SpecField::Car3dFile, "3DS file name", 255, Content::Quoted},
    {SpecField::CarID, "car ID", 128, Content::Word},
    {SpecField::Name, "part name", 128, Content::Quoted},
    {SpecField::MeshName, "mesh name", 255, Content::Mesh},
    {SpecField::MinCost, "minimum cost", 128, Content::Cost},
    {SpecField::MaxCost, "maximum cost", 128, Content::Cost},
    {SpecField::IgSound, "ignition sound", 255, Content::Quoted},
};

const FieldRule& RuleOf(SpecField field)
{
    return *std::find_if(std::begin(kFieldRules), std::end(kFieldRules),
                         [field](const FieldRule& rule) { return rule.field == field; });
}

// The length of the longest line of text, line ends not counted.
size_t LongestLineOf(std::string_view text)
{
    size_t longest = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(kLineEnd, start);
        if (end == std::string_view::npos)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + std::string_view(kLineEnd).size();
    }
    return longest;
}

void AppendLine(std::string& text, std::string_view line)
{
    text += line;
    text += kLineEnd;
}

std::string Quoted(const QenStr& value)
{
    return '"' + std::string(value.c_str()) + '"';
}

// Part ids are written with at least four digits after the sign: 0102, -0005.
std::string IdText(int32_t id)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.4i", static_cast<int>(id));
    return buffer;
}

void AppendDepLine(std::string& text, const char* keyword, const CSpecPart::DepList& list)
{
    const int count = CSpecPart::DepCount(list);
    if (count == 0)
        return;
    std::string line = keyword;
    for (int slot = 0; slot < count; ++slot) {
        line += slot == 0 ? " " : ", ";
        line += IdText(list[slot]);
    }
    AppendLine(text, line);
}

void AppendPart(std::string& text, const CSpecPart& part, const char* regionWord, const char* separator)
{
    AppendLine(text, ";---------------------------------------------------");
    std::string record = "Part#: " + IdText(part.Id);
    record += separator;
    record += "Name: " + Quoted(part.Name) + (part.Custom ? " Custom" : " Stock");
    record += separator;
    record += std::string("Region: ") + regionWord;
    record += separator;
    record += "MeshName: " + Quoted(part.MeshName);
    record += separator;
    record += std::string("CostRange: ") + part.MinCost.c_str() + ", " + part.MaxCost.c_str();
    AppendLine(text, record);

    AppendDepLine(text, "AttachDep:", part.AttachDeps);
    AppendDepLine(text, "RemoveDep:", part.RemoveDeps);
    if (part.MutualExcMask != 0)
        AppendLine(text, "MutualExc: " + std::to_string(static_cast<int32_t>(part.MutualExcMask)));
    if (!part.VIC)
        AppendLine(text, "VIC: no");
    if (part.AMEA)
        AppendLine(text, "AMEA: yes");
    // Only the exact default is left out: a sound called "none" is a file name like any other.
    if (std::string_view(part.IgSound.c_str()) != "None")
        AppendLine(text, "IgSound: " + Quoted(part.IgSound));
    if (part.Special >= CSpecPart::kBlock && part.Special <= CSpecPart::kAccessory)
        AppendLine(text, std::string("Special: ") + kSpecialWords[part.Special - CSpecPart::kBlock]);
}

// A quoted value as read (ExtractQuoted), except that one whose line the reader cut inside its quotes keeps what
// follows the opening quote: the beginning of the value, as the note on the cut line says.
QenStr ValueOf(const QenStr& token, bool lineCut)
{
    const std::string_view text(token.c_str());
    if (lineCut && !text.empty() && text.front() == '"' && text.find('"', 1) == std::string_view::npos)
        return QenStr(token.c_str() + 1);
    return ExtractQuoted(token);
}

// The current part's statements; any other keyword is passed over. lineCut tells that the statement's line was
// cut by the reader.
void ReadPartStatement(const QenStr& keyword, QenStr& rest, bool lineCut, CSpecPart& part)
{
    if (keyword == "Region:") {
        const QenStr word = rest.NextTokenOf(0, "");
        if (word == "Engine")
            part.Region = CSpecPart::kEngine;
        else if (word == "Body")
            part.Region = CSpecPart::kBody;
        else if (word == "RGear")
            part.Region = CSpecPart::kRGear;
    } else if (keyword == "Name:") {
        part.Name = ValueOf(rest.NextTokenOf(QenStr::kQuotes, ""), lineCut);
        part.Custom = rest.NextTokenOf(0, "") == "Custom";
    } else if (keyword == "MeshName:") {
        // The mesh name is one blank-free token, quoted or not, as Torvane takes it.
        QenStr mesh = ValueOf(rest.NextTokenOf(0, ""), lineCut);
        if (!mesh.IsEmpty() && mesh[mesh.Length() - 1] == '_')
            mesh.DropRight(1);
        part.MeshName = mesh;
    } else if (keyword == "CostRange:") {
        part.MinCost = rest.NextTokenOf(0, ",");
        rest.NextTokenOf(0, ",");
        part.MaxCost = rest.NextTokenOf(0, ",");
    } else if (keyword == "AttachDep:" || keyword == "RemoveDep:") {
        CSpecPart::DepList& list = keyword == "AttachDep:" ? part.AttachDeps : part.RemoveDeps;
        // Every item takes the next slot, a non-number too (its slot keeps its value); items beyond the last
        // slot are dropped.
        int slot = 0;
        for (QenStr item = rest.NextTokenOf(0, ","); !item.IsEmpty(); item = rest.NextTokenOf(0, ",")) {
            if (item == ",")
                continue;
            if (slot < CSpecPart::kDepSlots)
                item.ToInt(&list[slot]);
            ++slot;
        }
    } else if (keyword == "MutualExc:") {
        int mask = 0;
        if (rest.NextTokenOf(0, "").ToInt(&mask))
            part.MutualExcMask = static_cast<uint32_t>(mask);
    } else if (keyword == "AMEA:") {
        if (rest.NextTokenOf(0, "") == "yes")
            part.AMEA = true;
    } else if (keyword == "VIC:") {
        if (rest.NextTokenOf(0, "") == "no")
            part.VIC = false;
    } else if (keyword == "IgSound:") {
        part.IgSound = ValueOf(rest.NextTokenOf(QenStr::kQuotes, ""), lineCut);
    } else if (keyword == "Special:") {
        const QenStr word = rest.NextTokenOf(0, "");
        for (int32_t special = CSpecPart::kBlock; special <= CSpecPart::kAccessory; ++special) {
            if (word == kSpecialWords[special - CSpecPart::kBlock])
                part.Special = special;
        }
    }
}

void AppendCar(std::string& text, const QenStr& name, const QenStr& file3d, const QenStr& id, int32_t minSkill)
{
    AppendLine(text, "Car: " + Quoted(name));
    AppendLine(text, "Car3dFile: " + Quoted(file3d));
    AppendLine(text, std::string("CarID: ") + id.c_str());
    AppendLine(text, "CarMinSkill: " + std::to_string(minSkill));
}

const char* SeparatorOf(CSpecFile::Form form)
{
    return form == CSpecFile::Form::Compressed ? " / " : kLineEnd;
}

// "Line 4 of the file " + one, or "Lines 1, 2 and 4 of the file " + many: the first few numbers, then how many
// more of count in all.
std::string LinesNote(const std::vector<int>& first, int count, const char* one, const char* many)
{
    std::string text = count == 1 ? "Line " : "Lines ";
    const int named = std::min(count, static_cast<int>(LoneCarriageReturns::kKept));
    for (int index = 0; index < named; ++index) {
        if (index > 0)
            text += index + 1 == count ? " and " : ", ";
        text += std::to_string(first[static_cast<size_t>(index)]);
    }
    if (count > named)
        text += " and " + std::to_string(count - named) + " more";
    return text + " of the file " + (count == 1 ? one : many);
}

// The notes on the lines the reader did not take as they stand: cut for their length, cut at a NUL byte, or
// holding a carriage return that ends no line. Empty when there are none.
std::vector<std::string> CutNotes(const std::vector<SpecStatements::CutLine>& cuts, const LoneCarriageReturns& returns)
{
    std::vector<int> overlong;
    std::vector<int> withNul;
    int overlongCount = 0;
    int withNulCount = 0;
    for (const SpecStatements::CutLine& cut : cuts) {
        const bool atNul = cut.cause == QenStr::LineCut::kAtNul;
        std::vector<int>& lines = atNul ? withNul : overlong;
        if (lines.size() < LoneCarriageReturns::kKept)
            lines.push_back(cut.number);
        ++(atNul ? withNulCount : overlongCount);
    }
    std::vector<std::string> notes;
    if (overlongCount > 0) {
        notes.push_back(LinesNote(overlong, overlongCount, "is", "are") + " longer than " +
                        std::to_string(QenStr::kMaxLine) + " characters: only the first " +
                        std::to_string(QenStr::kMaxLine) + " were read.");
    }
    if (withNulCount > 0) {
        notes.push_back(LinesNote(withNul, withNulCount, "holds", "hold") +
                        " a NUL byte: only what comes before it was read.");
    }
    if (!notes.empty()) {
        notes.back() += " A value cut there keeps its beginning, and a Custom mark after a cut name is lost. Saving "
                        "writes what was read once every line fits in " + std::to_string(QenStr::kMaxLine) +
                        " characters: a value that makes its line longer must be shortened first.";
    }
    if (returns.Count() > 0) {
        notes.push_back(LinesNote(returns.FirstLines(), returns.Count(), "holds", "hold") +
                        " a carriage return that ends no line (lines end in LF or CR LF): each such line was read "
                        "as one, of which only the first statement counts (none when it begins with a comment). "
                        "Saving writes what was read: the rest of each such line is lost.");
    }
    return notes;
}

// A note naming the ids that more than one part has, with those parts' names; nothing when every id is unique.
std::string SharedIdsNote(const CSpindrelDoc& doc)
{
    std::vector<std::pair<int32_t, unsigned>> ids;  // id and array index, in id order, array order within an id
    for (unsigned index = 0; index < doc.Parts.Count(); ++index) {
        if (doc.Parts[index] != nullptr)
            ids.emplace_back(doc.Parts[index]->Id, index);
    }
    std::sort(ids.begin(), ids.end());
    constexpr int kNamed = 5;
    int shared = 0;
    std::string listed;
    for (size_t first = 0; first < ids.size();) {
        size_t last = first;
        while (last + 1 < ids.size() && ids[last + 1].first == ids[first].first)
            ++last;
        if (last > first && shared++ < kNamed) {
            listed += shared == 1 ? "" : ", ";
            listed += IdText(ids[first].first) + " (";
            for (size_t at = first; at <= last; ++at)
                listed += (at == first ? "" : ", ") + Quoted(doc.Parts[ids[at].second]->Name);
            listed += ')';
        }
        first = last + 1;
    }
    if (shared == 0)
        return std::string();
    if (shared > kNamed)
        listed += " and " + std::to_string(shared - kNamed) + " more";
    return (shared == 1 ? "Parts share an id: " : "Parts share ids: ") + listed +
           ". Only the first part of an id can be edited here: a click, a drag or Trash on any of their rows takes "
           "it. Torvane refuses a car whose parts share an id: give each part an id of its own in the file, by "
           "hand.";
}

}  // namespace

std::string CSpecFile::Write(const CSpindrelDoc& doc, Form form) const
{
    const char* separator = SeparatorOf(form);
    std::string text;
    AppendLine(text, ";-- Car specification file generated by Spindrel. --");
    AppendLine(text, ";----------- I dare you to edit this. ------------");
    AppendLine(text, "");
    AppendCar(text, doc.CarName, doc.Car3dFile, doc.CarID, doc.CarMinSkill);
    for (const auto& [region, word] : kRegions) {
        AppendLine(text, "");
        AppendLine(text, std::string("; ") + word);
        for (unsigned index = 0; index < doc.Parts.Count(); ++index) {
            const CSpecPart* part = doc.Parts[index];
            if (part != nullptr && part->Region == region)
                AppendPart(text, *part, word, separator);
        }
    }
    return text;
}

bool CSpecFile::Save(const QenStr& path, const CSpindrelDoc& doc, Form form, std::string* error) const
{
    const auto fail = [error](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (path.IsEmpty())
        return fail("no file name");
    // The path is a host path the user chose (a dialog, the command line, a recent file), used as it stands; a
    // link is written through: its target gets the new text and the link stays a link.
    const std::filesystem::path named(path.c_str());
    const std::optional<std::filesystem::path> target = WrittenFile(named);
    if (!target)
        return fail(named.string() + " is a symbolic link that leads nowhere");
    if (IsReadOnly(*target))
        return fail(target->string() + " is read-only");
    if (const std::string why = OverlongLine(doc, form); !why.empty())
        return fail(why);
    const std::string text = Write(doc, form);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return WriteHostFileReplacing(*target, bytes, error);
}

bool CSpecFile::Load(const QenStr& path, CSpindrelDoc& doc) const
{
    // The user's path, read as it stands, as it is written.
    const std::filesystem::path file(path.c_str());
    std::error_code ignored;
    if (path.IsEmpty() || !std::filesystem::is_regular_file(file, ignored))
        return false;
    // Binary, so that CR LF and LF files read alike everywhere; the line reader drops the CR.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    doc.Parts.Clear();
    Read(in, doc);
    return true;
}

void CSpecFile::Read(std::istream& in, CSpindrelDoc& doc) const
{
    LoneCarriageReturns watched(in.rdbuf());
    std::istream lines(&watched);
    lines.setstate(in.rdstate());
    SpecStatements statements(lines);
    std::vector<std::string> notes;
    int partIndex = -1;
    CSpecPart* part = nullptr;
    bool toldOfExcess = false;
    while (statements.Next()) {
        const QenStr& keyword = statements.Key();
        QenStr& rest = statements.Rest();
        const std::vector<SpecStatements::CutLine>& cuts = statements.Cuts();
        const bool lineCut = !cuts.empty() && cuts.back().number == statements.LineNumber();
        if (keyword == "Car:") {
            doc.CarName = ValueOf(rest.NextTokenOf(QenStr::kQuotes, ""), lineCut);
        } else if (keyword == "Car3dFile:") {
            doc.Car3dFile = ValueOf(rest.NextTokenOf(QenStr::kQuotes, ""), lineCut);
        } else if (keyword == "CarID:") {
            doc.CarID = rest.NextTokenOf(0, "");
        } else if (keyword == "CarMinSkill:") {
            rest.NextTokenOf(0, "").ToInt(&doc.CarMinSkill);
        } else if (keyword == "Part#:") {
            if (partIndex + 1 >= kMaxParts) {
                if (!toldOfExcess)
                    notes.push_back("The file holds more than 4096 parts; the parts after the first 4096 are ignored.");
                toldOfExcess = true;
                part = nullptr;
                continue;
            }
            ++partIndex;
            const unsigned index = static_cast<unsigned>(partIndex);
            if (index >= doc.Parts.Count() || doc.Parts[index] == nullptr)
                doc.Parts.SetAt(new CSpecPart(), index);
            part = doc.Parts[index];
            rest.NextTokenOf(0, "").ToInt(&part->Id);
        } else if (part != nullptr) {
            // Part statements before the first "Part#:", or after the last one read, have no part to go to.
            ReadPartStatement(keyword, rest, lineCut, *part);
        }
    }
    std::vector<std::string> report = CutNotes(statements.Cuts(), watched);
    report.insert(report.end(), notes.begin(), notes.end());
    if (std::string shared = SharedIdsNote(doc); !shared.empty())
        report.push_back(std::move(shared));
    if (report.empty())
        return;
    std::string text = report[0];
    for (size_t index = 1; index < report.size(); ++index)
        text += "\n\n" + report[index];
    doc.Report(text.c_str());
}

std::string CSpecFile::Refusal(SpecField field, const QenStr& value)
{
    const FieldRule& rule = RuleOf(field);
    const std::string label = rule.label;
    const std::string_view text(value.c_str());
    const auto holds = [&text](auto test) { return std::any_of(text.begin(), text.end(), test); };
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // Blanks before and after a blank-free token are dropped by reading; blanks between its characters cut it.
    const auto blankInside = [&] {
        const size_t first = text.find_first_not_of(" \t\n\v\f\r");
        const size_t last = text.find_last_not_of(" \t\n\v\f\r");
        return first != std::string_view::npos &&
               std::any_of(text.begin() + first, text.begin() + last + 1, isSpace);
    };
    switch (rule.content) {
    case Content::Quoted:
        if (holds([](char c) { return c == '"' || c == '\n' || c == '\r'; }))
            return "The " + label + " cannot hold a double quote or a line break.";
        break;
    case Content::Word:
        if (blankInside())
            return "The " + label + " cannot hold a blank.";
        break;
    case Content::Mesh:
        if (holds(isSpace) || holds([](char c) { return c == '"'; }))
            return "The " + label + " cannot hold a blank or a double quote.";
        break;
    case Content::Cost:
        if (text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos || blankInside() ||
            holds([](char c) { return c == ','; }))
            return "The " + label + " must be one word without a comma.";
        break;
    }
    return std::string();
}

int CSpecFile::MaxLength(SpecField field)
{
    return RuleOf(field).limit;
}

const char* CSpecFile::Label(SpecField field)
{
    return RuleOf(field).label;
}

size_t CSpecFile::LongestLine(const CSpindrelDoc& doc)
{
    return LongestCarLine(doc.CarName, doc.Car3dFile, doc.CarID, doc.CarMinSkill);
}

size_t CSpecFile::LongestCarLine(const QenStr& name, const QenStr& file3d, const QenStr& id, int32_t minSkill)
{
    std::string text;
    AppendCar(text, name, file3d, id, minSkill);
    return LongestLineOf(text);
}

size_t CSpecFile::LongestLine(const CSpecPart& part, Form form)
{
    // A part of no known region is not written.
    for (const auto& [region, word] : kRegions) {
        if (part.Region == region) {
            std::string text;
            AppendPart(text, part, word, SeparatorOf(form));
            return LongestLineOf(text);
        }
    }
    return 0;
}

std::string CSpecFile::OverlongLine(const CSpindrelDoc& doc, Form form)
{
    const auto tooLong = [](size_t length) {
        return " would take a line of " + std::to_string(length) + " characters; a line holds at most " +
               std::to_string(QenStr::kMaxLine);
    };
    if (const size_t length = LongestLine(doc); length > static_cast<size_t>(QenStr::kMaxLine))
        return "The car's fields" + tooLong(length);
    for (unsigned index = 0; index < doc.Parts.Count(); ++index) {
        const CSpecPart* part = doc.Parts[index];
        if (part == nullptr)
            continue;
        if (const size_t length = LongestLine(*part, form); length > static_cast<size_t>(QenStr::kMaxLine))
            return "Part " + IdText(part->Id) + tooLong(length);
    }
    return std::string();
}

std::optional<std::filesystem::path> WrittenFile(const std::filesystem::path& file)
{
    // As many links as the system itself follows before it gives up on a loop.
    constexpr int kMaxLinks = 40;
    std::filesystem::path target = file;
    std::error_code error;
    for (int links = 0; std::filesystem::is_symlink(target, error); ++links) {
        if (links == kMaxLinks)
            return std::nullopt;
        const std::filesystem::path link = std::filesystem::read_symlink(target, error);
        if (error)
            return std::nullopt;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

bool IsReadOnly(const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return false;  // nothing there yet: creating it is the writer's to try and report
    return (status.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

QenStr ExtractQuoted(const QenStr& value)
{
    QenStr inner(value);
    StripQuotes(inner);
    return inner;
}
