#include "spindrel/model/CSpecFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/SpecStatements.h"
#include "platform/FileReplace.h"
#include "spindrel/model/CSpindrelDoc.h"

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

// Every text field of the .spec with the name its messages give it and its longest typed value. Typed texts keep
// to 128 characters; names that come from file names or scene objects may take what a file name may. The longest
// compressed record then takes 84 + 3 * 128 + 255 = 723 characters, within the reader's line of 1023.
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

// The current part's statements; any other keyword is passed over.
void ReadPartStatement(const QenStr& keyword, QenStr& rest, CSpecPart& part)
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
        part.Name = ExtractQuoted(rest.NextTokenOf(QenStr::kQuotes, ""));
        part.Custom = rest.NextTokenOf(0, "") == "Custom";
    } else if (keyword == "MeshName:") {
        // The mesh name is one blank-free token, quoted or not, as Torvane takes it.
        QenStr mesh = ExtractQuoted(rest.NextTokenOf(0, ""));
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
        part.IgSound = ExtractQuoted(rest.NextTokenOf(QenStr::kQuotes, ""));
    } else if (keyword == "Special:") {
        const QenStr word = rest.NextTokenOf(0, "");
        for (int32_t special = CSpecPart::kBlock; special <= CSpecPart::kAccessory; ++special) {
            if (word == kSpecialWords[special - CSpecPart::kBlock])
                part.Special = special;
        }
    }
}

void AppendCar(std::string& text, const CSpindrelDoc& doc)
{
    AppendLine(text, "Car: " + Quoted(doc.CarName));
    AppendLine(text, "Car3dFile: " + Quoted(doc.Car3dFile));
    AppendLine(text, std::string("CarID: ") + doc.CarID.c_str());
    AppendLine(text, "CarMinSkill: " + std::to_string(doc.CarMinSkill));
}

const char* SeparatorOf(CSpecFile::Form form)
{
    return form == CSpecFile::Form::Compressed ? " / " : kLineEnd;
}

// The platform's writer takes a file name that is not there for the one file beside it whose name differs from it
// only in case: the rule for the tool chain's own path texts. A path the user chose names its file exactly, so a
// file not there yet is first created, empty, under that exact name, which the writer then replaces; when the
// save fails, the empty file goes again.
class ExactName {
public:
    explicit ExactName(const std::filesystem::path& file) : file_(file)
    {
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            created_ = true;
            ::close(descriptor);
        } else if (errno != EEXIST) {
            error_ = "cannot create " + file.string() + ": " + std::strerror(errno);
        }
    }
    ExactName(const ExactName&) = delete;
    ExactName& operator=(const ExactName&) = delete;
    ~ExactName()
    {
        if (created_)
            ::unlink(file_.c_str());
    }

    bool Claimed() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // The file now holds the saved text: it stays.
    void Keep() { created_ = false; }

private:
    std::filesystem::path file_;
    bool created_ = false;
    std::string error_;
};

// "Line 4 of the file " + one, or "Lines 1, 2 and 4 of the file " + many: the first few numbers, then how many
// more.
std::string LinesNote(const std::vector<int>& lines, const char* one, const char* many)
{
    constexpr size_t kNamed = 5;
    std::string text = lines.size() == 1 ? "Line " : "Lines ";
    for (size_t index = 0; index < std::min(lines.size(), kNamed); ++index) {
        if (index > 0)
            text += index + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[index]);
    }
    if (lines.size() > kNamed)
        text += " and " + std::to_string(lines.size() - kNamed) + " more";
    return text + " of the file " + (lines.size() == 1 ? one : many);
}

// Makes text what the statements are read from, and adds a note for each kind of line the reader does not take
// as it stands. The reader keeps the beginning of a line longer than QenStr::kMaxLine characters, and of a line
// holding a NUL byte the part before it; such a line is given here as that beginning, and when the cut falls
// inside a quoted value its closing quote is put back (in place of the last character kept when there is no
// room), so the value keeps its beginning as the note says. A carriage return that ends no line (only LF and
// CR LF do) is part of its line. What a line keeps is never longer than the line: the text shrinks in place.
void KeepWhatIsRead(std::string& text, std::vector<std::string>& notes)
{
    constexpr size_t kMaxLine = static_cast<size_t>(QenStr::kMaxLine);
    std::vector<int> overlong;
    std::vector<int> withNul;
    std::vector<int> withCarriageReturn;
    size_t kept = 0;  // the end of what is kept so far, never past the start of the line in hand
    int number = 0;
    for (size_t start = 0; start < text.size();) {
        ++number;
        const size_t feed = text.find('\n', start);
        const size_t next = feed == std::string::npos ? text.size() : feed + 1;
        std::string_view line(text.data() + start, std::min(feed, text.size()) - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t nul = line.find('\0');
        const std::string_view read = line.substr(0, std::min(nul, kMaxLine));
        const size_t lastText = read.find_last_not_of('\r');
        if (lastText != std::string_view::npos && read.substr(0, lastText).find('\r') != std::string_view::npos)
            withCarriageReturn.push_back(number);
        if (read.size() == line.size()) {
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(next),
                      text.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += next - start;
        } else {
            (nul < kMaxLine ? withNul : overlong).push_back(number);
            const bool quoteOpen = std::count(read.begin(), read.end(), '"') % 2 != 0;
            std::copy(read.begin(), read.end(), text.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += read.size();
            if (quoteOpen) {
                if (read.size() < kMaxLine)
                    text[kept++] = '"';
                else if (text[kept - 1] != '"')
                    text[kept - 1] = '"';
                else
                    --kept;  // the opening quote was the last character: the value is empty
            }
            if (feed != std::string::npos)
                text[kept++] = '\n';
        }
        start = next;
    }
    text.resize(kept);
    if (!overlong.empty()) {
        notes.push_back(LinesNote(overlong, "is", "are") + " longer than " + std::to_string(kMaxLine) +
                        " characters: only the beginning was read, and saving writes what was read.");
    }
    if (!withNul.empty()) {
        notes.push_back(LinesNote(withNul, "holds", "hold") +
                        " a NUL byte: only what comes before it was read, and saving writes what was read.");
    }
    if (!withCarriageReturn.empty()) {
        notes.push_back(LinesNote(withCarriageReturn, "holds", "hold") +
                        " a carriage return that ends no line (a line ends in LF or CR LF): it was read as one "
                        "line, of which only the first statement counts, and saving writes what was read.");
    }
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
           ". The list finds a part by its id: a click, a drag or Trash on any of their rows takes the first of "
           "them, and Torvane refuses a car whose parts share an id.";
}

}  // namespace

std::string CSpecFile::Write(const CSpindrelDoc& doc, Form form) const
{
    const char* separator = SeparatorOf(form);
    std::string text;
    AppendLine(text, ";-- Car specification file generated by Spindrel. --");
    AppendLine(text, ";----------- I dare you to edit this. ------------");
    AppendLine(text, "");
    AppendCar(text, doc);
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
    ExactName exact(*target);
    if (!exact.Claimed())
        return fail(exact.Error());
    ReplacingFile file;
    if (!file.Open(target->string()))
        return fail(file.Error());
    // The writer takes '\' for a folder separator, as the tool chain's texts use it: a name holding one would be
    // written elsewhere.
    if (file.Target().lexically_normal() != target->lexically_normal())
        return fail(target->string() + " cannot be written: a '\\' in a file name separates folders here");
    if (!file.Write(bytes) || !file.Commit())
        return fail(file.Error());
    exact.Keep();
    return true;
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
    std::vector<std::string> notes;
    std::string text;
    if (in.good()) {
        std::ostringstream all;
        all << in.rdbuf();
        text = std::move(all).str();
    }
    KeepWhatIsRead(text, notes);
    std::istringstream lines(std::move(text));
    SpecStatements statements(lines);
    int partIndex = -1;
    CSpecPart* part = nullptr;
    bool toldOfExcess = false;
    while (statements.Next()) {
        const QenStr& keyword = statements.Key();
        QenStr& rest = statements.Rest();
        if (keyword == "Car:") {
            doc.CarName = ExtractQuoted(rest.NextTokenOf(QenStr::kQuotes, ""));
        } else if (keyword == "Car3dFile:") {
            doc.Car3dFile = ExtractQuoted(rest.NextTokenOf(QenStr::kQuotes, ""));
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
            ReadPartStatement(keyword, rest, *part);
        }
    }
    if (std::string shared = SharedIdsNote(doc); !shared.empty())
        notes.push_back(std::move(shared));
    if (notes.empty())
        return;
    std::string report = notes[0];
    for (size_t index = 1; index < notes.size(); ++index)
        report += "\n\n" + notes[index];
    doc.Report(report.c_str());
}

std::string CSpecFile::Refusal(SpecField field, const QenStr& value, int storedLength)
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
    if (text.size() > static_cast<size_t>(std::max(rule.limit, storedLength)))
        return "The " + label + " cannot be longer than " + std::to_string(rule.limit) + " characters.";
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
    std::string text;
    AppendCar(text, doc);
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
