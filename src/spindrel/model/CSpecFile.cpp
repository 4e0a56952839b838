#include "spindrel/model/CSpecFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/SpecStatements.h"
#include "platform/FileReplace.h"
#include "platform/HostPath.h"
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

// Typed texts keep to 128 characters; names that come from file names or scene objects may take what a file
// name may. The longest compressed record then takes 84 + 3 * 128 + 255 = 723 characters, within the reader's
// line of 1023.
constexpr int kTypedLimit = 128;
constexpr int kFileNameLimit = 255;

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

}  // namespace

std::string CSpecFile::Write(const CSpindrelDoc& doc, Form form) const
{
    const char* separator = form == Form::Compressed ? " / " : kLineEnd;
    std::string text;
    AppendLine(text, ";-- Car specification file generated by Spindrel. --");
    AppendLine(text, ";----------- I dare you to edit this. ------------");
    AppendLine(text, "");
    AppendLine(text, "Car: " + Quoted(doc.CarName));
    AppendLine(text, "Car3dFile: " + Quoted(doc.Car3dFile));
    AppendLine(text, std::string("CarID: ") + doc.CarID.c_str());
    AppendLine(text, "CarMinSkill: " + std::to_string(doc.CarMinSkill));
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
    const std::filesystem::path target = HostPathForWriting(path.c_str());
    if (IsReadOnly(target)) {
        if (error != nullptr)
            *error = target.string() + " is read-only";
        return false;
    }
    const std::string text = Write(doc, form);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return WriteFileReplacing(path.c_str(), bytes, error);
}

bool CSpecFile::Load(const QenStr& path, CSpindrelDoc& doc) const
{
    const std::optional<std::filesystem::path> hostPath = ResolveHostPath(path.c_str());
    std::error_code ignored;
    if (!hostPath || !std::filesystem::is_regular_file(*hostPath, ignored))
        return false;
    // Binary, so that CR LF and LF files read alike everywhere; the line reader drops the CR.
    std::ifstream in(*hostPath, std::ios::binary);
    if (!in)
        return false;
    doc.Parts.Clear();
    Read(in, doc);
    return true;
}

void CSpecFile::Read(std::istream& in, CSpindrelDoc& doc) const
{
    SpecStatements statements(in);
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
                    doc.Report("The file holds more than 4096 parts; the parts after the first 4096 are ignored.");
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
}

const char* CSpecFile::Refusal(SpecField field, const QenStr& value)
{
    const std::string_view text(value.c_str());
    const auto holds = [&text](auto test) { return std::any_of(text.begin(), text.end(), test); };
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto breaksQuotes = [](char c) { return c == '"' || c == '\n' || c == '\r'; };
    // Blanks before and after a blank-free token are dropped by reading; blanks between its characters cut it.
    const auto blankInside = [&] {
        const size_t first = text.find_first_not_of(" \t\n\v\f\r");
        const size_t last = text.find_last_not_of(" \t\n\v\f\r");
        return first != std::string_view::npos &&
               std::any_of(text.begin() + first, text.begin() + last + 1, isSpace);
    };
    if (text.size() > static_cast<size_t>(MaxLength(field))) {
        switch (field) {
        case SpecField::CarName:
            return "The car name cannot be longer than 128 characters.";
        case SpecField::Car3dFile:
            return "The 3DS file name cannot be longer than 255 characters.";
        case SpecField::CarID:
            return "The car ID cannot be longer than 128 characters.";
        case SpecField::Name:
            return "The part name cannot be longer than 128 characters.";
        case SpecField::MeshName:
            return "The mesh name cannot be longer than 255 characters.";
        case SpecField::MinCost:
            return "The minimum cost cannot be longer than 128 characters.";
        case SpecField::MaxCost:
            return "The maximum cost cannot be longer than 128 characters.";
        case SpecField::IgSound:
            return "The ignition sound cannot be longer than 255 characters.";
        }
    }
    switch (field) {
    case SpecField::CarName:
        return holds(breaksQuotes) ? "The car name cannot hold a double quote or a line break." : nullptr;
    case SpecField::Car3dFile:
        return holds(breaksQuotes) ? "The 3DS file name cannot hold a double quote or a line break." : nullptr;
    case SpecField::Name:
        return holds(breaksQuotes) ? "The part name cannot hold a double quote or a line break." : nullptr;
    case SpecField::IgSound:
        return holds(breaksQuotes) ? "The ignition sound cannot hold a double quote or a line break." : nullptr;
    case SpecField::CarID:
        return blankInside() ? "The car ID cannot hold a blank." : nullptr;
    case SpecField::MeshName:
        return holds(isSpace) || holds([](char c) { return c == '"'; })
                   ? "The mesh name cannot hold a blank or a double quote."
                   : nullptr;
    case SpecField::MinCost:
    case SpecField::MaxCost: {
        const bool empty = text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
        if (!empty && !blankInside() && !holds([](char c) { return c == ','; }))
            return nullptr;
        return field == SpecField::MinCost ? "The minimum cost must be one word without a comma."
                                           : "The maximum cost must be one word without a comma.";
    }
    }
    return nullptr;
}

int CSpecFile::MaxLength(SpecField field)
{
    switch (field) {
    case SpecField::Car3dFile:
    case SpecField::MeshName:
    case SpecField::IgSound:
        return kFileNameLimit;
    default:
        return kTypedLimit;
    }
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
