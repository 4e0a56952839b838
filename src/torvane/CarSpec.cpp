/*
 * Turns a car specification text into a CarSpec plus a list of refusals, and turns each refusal
 * into its message. ReadCarSpec hands the stream to a one-use SpecReader, which pulls statements
 * from SpecStatements. The reader handles the car-level keys itself and passes every other key to
 * the part opened by the latest "Part#:" statement. It keeps the current part index and pointer as
 * shared state, so part keys only take effect after a "Part#:". SpecRefusalText later looks the
 * refused part up by partIndex, so it needs the same CarSpec the reader filled.
 */
#include "torvane/CarSpec.h"

#include "foundation/SpecStatements.h"
#include "game/Resourcer.h"
#include "torvane/DataFolder.h"
#include "torvane/PackText.h"

#include <istream>

namespace {

// Index i holds the word for region i + 1, so Engine is 1, Body 2 and RGear 3; a word matching
// none leaves part.region unchanged.
constexpr const char* kRegionWords[] = {"Engine", "Body", "RGear"};
// Index i holds the word for special value i + 1, so "accessory" gives 4, the value the dependency
// checks pass over.
constexpr const char* kSpecialWords[] = {"block", "starter", "spinner", "accessory"};

// StripQuotes changes its argument in place, so the token is stripped in this copy and returned.
QenStr Unquoted(QenStr value)
{
    StripQuotes(value);
    return value;
}

// Holds the state of one reading: references to the caller's stream, folder and spec, which must
// outlive it, plus the refusals met and the part being filled.
class SpecReader {
public:
    SpecReader(std::istream& in, const QenStr& carFolder, CarSpec& spec)
        : statements_(in), carFolder_(carFolder), spec_(spec)
    {
    }

    // Refusals come back in the order met; a cut line's refusal is always last because reading
    // stops there.
    std::vector<SpecRefusal> Read()
    {
        // A value cut short with its line would build a wrong car: reading stops at the first cut line.
        while (statements_.Next() && statements_.Cuts().empty()) {
            // Statement returns false only for a refused part, so the loop ends at the end of the
            // text, at a refused part or at a cut line.
            if (!Statement(statements_.Key(), statements_.Rest()))
                break;
        }
        // Cuts is checked again because the loop also ends at the end of the text; the cut is
        // tagged with the part being read (-1 before any "Part#:").
        if (!statements_.Cuts().empty())
            refusals_.push_back({SpecRefusal::Kind::kCutLine, partIndex_, QenStr(), {}, statements_.Cuts().front()});
        return std::move(refusals_);
    }

private:
    // False when reading stops.
    bool Statement(const QenStr& key, QenStr& rest)
    {
        // Car-level keys are matched first, so they apply whether or not a part is open.
        if (key == "Car:") {
            spec_.name = Unquoted(rest.NextTokenOf(QenStr::kQuotes, ""));
        } else if (key == "CarID:") {
            // NewPart copies this id into each part's autoId, so parts read before a later
            // "CarID:" keep the earlier id.
            rest.NextTokenOf(0, "").ToInt(&spec_.id);
        } else if (key == "Car3dFile:") {
            spec_.car3dFile = Unquoted(rest.NextTokenOf(QenStr::kQuotes, ""));
            // The name is checked as written, relative to the car folder.
            CheckFileName(spec_.car3dFile);
        } else if (key == "CarMinSkill:") {
            rest.NextTokenOf(0, "").ToInt(&spec_.minSkill);
        } else if (key == "Part#:") {
            return NewPart(rest);
        } else if (part_ != nullptr) {
            // Part keys met before the first "Part#:" find part_ null and are passed over.
            PartStatement(key, rest, *part_);
        }
        return true;
    }

    bool NewPart(QenStr& rest)
    {
        // Slots follow the order of "Part#:" statements, not the part ids: the first statement
        // takes slot 0.
        const int index = partIndex_ + 1;
        // With kMaxParts 4096, the statement that would take index 4096 is refused, and partIndex_
        // stays at 4095.
        if (index >= CarSpec::kMaxParts) {
            refusals_.push_back({SpecRefusal::Kind::kTooManyParts, index, QenStr()});
            return false;
        }
        partIndex_ = index;
        // A new PartData is made only for a slot past the end or empty, so a spec that already
        // holds a part there keeps that object and its earlier values.
        if (static_cast<unsigned>(index) >= spec_.parts.Count() || spec_.parts[index] == nullptr)
            spec_.parts.SetAt(new PartData(), static_cast<unsigned>(index));
        part_ = spec_.parts[index];
        rest.NextTokenOf(0, "").ToInt(&part_->id);
        part_->autoId = spec_.id;
        return true;
    }

    void PartStatement(const QenStr& key, QenStr& rest, PartData& part)
    {
        if (key == "Region:") {
            const QenStr word = rest.NextTokenOf(0, "");
            for (int region = 1; region <= 3; ++region) {
                if (word == kRegionWords[region - 1])
                    part.region = region;
            }
        } else if (key == "Name:") {
            // A name with no token after it gets an empty marker, which is not "Custom", so the
            // part is not custom.
            part.name = Unquoted(rest.NextTokenOf(QenStr::kQuotes, ""));
            // The token after the name is always the custom marker, whatever it is.
            part.custom = rest.NextTokenOf(0, "") == "Custom";
        } else if (key == "MeshName:") {
            QenStr mesh = Unquoted(rest.NextTokenOf(0, ""));
            // A trailing underscore is dropped, so "Hood_" and "Hood" give the same mesh name; the
            // emptiness test keeps the index in range.
            if (!mesh.IsEmpty() && mesh[mesh.Length() - 1] == '_')
                mesh.DropRight(1);
            part.meshName = mesh;
        } else if (key == "CostRange:") {
            // With "CostRange: 100, 250" the tokens are "100", "," and "250"; the middle call
            // discards the comma. Without a comma, the middle call takes the second number
            // instead, and costMax is left unset.
            rest.NextTokenOf(0, ",").ToFloat(&part.costMin);
            rest.NextTokenOf(0, ",");
            rest.NextTokenOf(0, ",").ToFloat(&part.costMax);
        } else if (key == "AttachDep:") {
            ReadDeps(rest, part.attachDeps, SpecRefusal::Kind::kTooManyAttachDeps);
        } else if (key == "RemoveDep:") {
            ReadDeps(rest, part.removeDeps, SpecRefusal::Kind::kTooManyRemoveDeps);
        } else if (key == "MutualExc:") {
            rest.NextTokenOf(0, "").ToInt(&part.mutexSet);
        } else if (key == "AMEA:") {
            // AMEA can only be switched on and VIC only off, so any other word leaves the part's
            // default.
            if (rest.NextTokenOf(0, "") == "yes")
                part.amea = true;
        } else if (key == "VIC:") {
            if (rest.NextTokenOf(0, "") == "no")
                part.vic = false;
        } else if (key == "IgSound:") {
            // Every "IgSound:" line adds an entry owned by spec_.igSounds, tagged with the current
            // part's id.
            auto* sound = new IgSound{Unquoted(rest.NextTokenOf(QenStr::kQuotes, "")), part.id};
            spec_.igSounds.Append(sound);
            // The word Default names no file, so it skips the folder check.
            if (sound->wavName != "Default")
                CheckFileName(sound->wavName);
        } else if (key == "Special:") {
            const QenStr word = rest.NextTokenOf(0, "");
            for (int special = 1; special <= 4; ++special) {
                if (word == kSpecialWords[special - 1])
                    part.special = special;
            }
        }
    }

    // Every item but "," takes the next slot, a non-number too (its slot keeps its value). Items past the last
    // slot are counted as one refusal of the statement.
    void ReadDeps(QenStr& rest, int (&deps)[PartData::kMaxDeps], SpecRefusal::Kind kind)
    {
        // For "AttachDep: 3, 7, 9" the commas are skipped, and 3, 7 and 9 fill slots 0 to 2. Slots
        // after the last item keep their previous values.
        int slot = 0;
        for (QenStr item = rest.NextTokenOf(0, ","); !item.IsEmpty(); item = rest.NextTokenOf(0, ",")) {
            if (item == ",")
                continue;
            if (slot < PartData::kMaxDeps)
                item.ToInt(&deps[slot]);
            ++slot;
        }
        // Any number of extra items gives a single refusal for the statement.
        if (slot > PartData::kMaxDeps)
            refusals_.push_back({kind, partIndex_, QenStr()});
    }

    void CheckFileName(const QenStr& name)
    {
        // The path in the refusal joins DataDir, the car folder and the name as written; it is
        // used only in the message.
        if (LeavesDataFolder(carFolder_, name))
            refusals_.push_back({SpecRefusal::Kind::kOutsideDataFolder, partIndex_, DataDir + carFolder_ + name});
    }

    SpecStatements statements_;
    const QenStr& carFolder_;
    CarSpec& spec_;
    std::vector<SpecRefusal> refusals_;
    // -1 until the first "Part#:"; it is also the index reported for refusals raised before any
    // part.
    int partIndex_ = -1;
    PartData* part_ = nullptr;
};

}  // namespace

std::vector<SpecRefusal> ReadCarSpec(std::istream& in, const QenStr& carFolder, CarSpec& spec)
{
    // The reader is a temporary, so its references to in, carFolder and spec are held only for
    // this call.
    return SpecReader(in, carFolder, spec).Read();
}

// Dependency refusals come only from part statements after a "Part#:", so their partIndex always
// names a slot that holds a part.
QenStr SpecRefusalText(const SpecRefusal& refusal, const CarSpec& spec, const QenStr& specPath)
{
    QenStr text;
    switch (refusal.kind) {
    case SpecRefusal::Kind::kTooManyAttachDeps:
    case SpecRefusal::Kind::kTooManyRemoveDeps: {
        const PartData* part = spec.parts[static_cast<unsigned>(refusal.partIndex)];
        text.Format("More than %d %s dependencies for part: %d \"%s\"", PartData::kMaxDeps,
                    refusal.kind == SpecRefusal::Kind::kTooManyAttachDeps ? "attach" : "remove", part->id,
                    part->name.c_str());
        break;
    }
    case SpecRefusal::Kind::kTooManyParts:
        // The count here is a literal rather than kMaxParts, so changing the limit needs this text
        // changed too.
        text = "Too many parts (more than 4096) in spec file: ";
        text += specPath;
        break;
    case SpecRefusal::Kind::kCutLine:
        text = CutLineRefusal("spec", specPath, refusal.cut);
        break;
    case SpecRefusal::Kind::kOutsideDataFolder:
        text = "File outside the data folder: ";
        text += refusal.path;
        break;
    }
    return text;
}
