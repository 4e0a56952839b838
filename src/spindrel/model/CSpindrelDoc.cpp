/*
 * Holds a car specification in memory and carries every edit to it. No edit may leave a line of
 * the .spec text longer than QenStr::kMaxLine, unless it shortens a line that was already that
 * long. Text, region, Custom and dependency edits work the same way: each makes the change on a
 * copy or with a snapshot, measures the longest line before and after through CSpecFile in the
 * form the shell's save setting picks, and refuses with a shell warning. Parts are held by pointer
 * in Parts and found by id. modified_ is set by each change that alters the document and cleared
 * by new, open and save.
 */
#include "spindrel/model/CSpindrelDoc.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "spindrel/model/DocumentShell.h"

namespace {

// Sets are bits 0 to 30; bit 31 is never handed out.
constexpr uint32_t kUsableSetBits = 0x7FFFFFFFu;

// An edit may not leave a line longer than the reader keeps, unless it shortens one that already was.
bool Overlong(size_t before, size_t after)
{
    return after > static_cast<size_t>(QenStr::kMaxLine) && after > before;
}

// The refusal of what (a field, the dependency list) when it would make a line of length characters.
std::string LineRefusal(const char* what, size_t length)
{
    return std::string("The ") + what + " would make a line of " + std::to_string(length) +
           " characters; a line of the .spec text holds at most " + std::to_string(QenStr::kMaxLine) + ".";
}

// Stores item at index. Inside the array the items from index on are carried one slot up until a null slot takes
// them, and the array grows by one when the carry runs off its end.
void InsertAt(PtrArray<CSpecPart>& parts, CSpecPart* item, unsigned index)
{
    // Past the end, the item goes straight to its slot with no carry.
    if (index >= parts.Count()) {
        parts.SetAt(item, index);
        return;
    }
    CSpecPart* carried = item;
    for (unsigned slot = index; slot < parts.Count() && carried != nullptr; ++slot)
        std::swap(carried, parts[slot]);
    if (carried != nullptr)
        parts.Append(carried);
}

}  // namespace

// shell_ is a reference, so the shell must outlive the document.
CSpindrelDoc::CSpindrelDoc(DocumentShell& shell) : shell_(shell) {}

// A field that is not one of the car's three text fields is turned down without a warning.
bool CSpindrelDoc::SetCarText(SpecField field, const QenStr& value)
{
    switch (field) {
    case SpecField::CarName:
        return Store(CarName, field, value, nullptr);
    case SpecField::Car3dFile:
        return Store(Car3dFile, field, value, nullptr);
    case SpecField::CarID:
        return Store(CarID, field, value, nullptr);
    default:
        return false;
    }
}

bool CSpindrelDoc::SetPartText(CSpecPart& part, SpecField field, const QenStr& value)
{
    // Text gives null for a car field, which a part cannot take; that returns false without a
    // warning.
    QenStr* text = part.Text(field);
    return text != nullptr && Store(*text, field, value, &part);
}

// A refused value is reported and the field keeps its text. An accepted value equal byte for byte
// to the old one leaves modified_ alone.
bool CSpindrelDoc::Store(QenStr& target, SpecField field, const QenStr& value, const CSpecPart* part)
{
    if (const std::string refusal = TextRefusal(part, field, value); !refusal.empty()) {
        Report(refusal.c_str());
        return false;
    }
    // Case matters here, though QenStr's equality ignores it: "hood" and "Hood" are different names.
    if (std::string_view(target.c_str()) != value.c_str()) {
        target = value;
        modified_ = true;
    }
    return true;
}

// First checks whether the text can carry the value at all, then whether the line it lands on
// would grow past the reader's limit. For a part, the new value is tried on a copy. For the car,
// the three fields are measured together with the new one in place.
std::string CSpindrelDoc::TextRefusal(const CSpecPart* part, SpecField field, const QenStr& value) const
{
    if (std::string refusal = CSpecFile::Refusal(field, value); !refusal.empty())
        return refusal;
    if (part != nullptr) {
        CSpecPart changed = *part;
        QenStr* text = changed.Text(field);
        if (text == nullptr)
            return "Not a field of a part.";
        *text = value;
        return PartLineRefusal(*part, changed, CSpecFile::Label(field));
    }
    QenStr name = CarName;
    QenStr file3d = Car3dFile;
    QenStr id = CarID;
    switch (field) {
    case SpecField::CarName:
        name = value;
        break;
    case SpecField::Car3dFile:
        file3d = value;
        break;
    case SpecField::CarID:
        id = value;
        break;
    default:
        return "Not a field of the car.";
    }
    const size_t after = CSpecFile::LongestCarLine(name, file3d, id, CarMinSkill);
    // The car's current longest line is the baseline, so a car line already overlong from a loaded
    // file may still be edited if it does not grow. E.g., with limit L and a current line of L+10,
    // a value giving L+5 passes and one giving L+11 is refused.
    return Overlong(CSpecFile::LongestLine(*this), after) ? LineRefusal(CSpecFile::Label(field), after)
                                                          : std::string();
}

bool CSpindrelDoc::SetRegion(CSpecPart& part, int32_t region)
{
    // An unchanged region succeeds without marking the document. A real change is measured, since
    // a part of no region is not written and measures 0.
    if (part.Region == region)
        return true;
    CSpecPart changed = part;
    changed.Region = region;
    return ChangePart(part, changed, "region");
}

bool CSpindrelDoc::SetCustom(CSpecPart& part, bool custom)
{
    if (part.Custom == custom)
        return true;
    CSpecPart changed = part;
    changed.Custom = custom;
    return ChangePart(part, changed, "Custom mark");
}

std::string CSpindrelDoc::PartLineRefusal(const CSpecPart& part, const CSpecPart& changed, const char* what) const
{
    const size_t after = LongestLine(&changed);
    return Overlong(LongestLine(&part), after) ? LineRefusal(what, after) : std::string();
}

// Replaces the whole part with changed only when it is accepted.
bool CSpindrelDoc::ChangePart(CSpecPart& part, const CSpecPart& changed, const char* what)
{
    if (const std::string refusal = PartLineRefusal(part, changed, what); !refusal.empty()) {
        Report(refusal.c_str());
        return false;
    }
    part = changed;
    modified_ = true;
    return true;
}

CSpecFile::Form CSpindrelDoc::SaveForm() const
{
    // Reads the shell's setting on each call, so lengths are measured in the form the next save
    // would use.
    return shell_.SaveCompressed() ? CSpecFile::Form::Compressed : CSpecFile::Form::Long;
}

size_t CSpindrelDoc::LongestLine(const CSpecPart* part) const
{
    // Null asks for the car's lines.
    return part == nullptr ? CSpecFile::LongestLine(*this) : CSpecFile::LongestLine(*part, SaveForm());
}

void CSpindrelDoc::Report(const char* text)
{
    shell_.ShowWarning(text, "Spindrel");
}

bool CSpindrelDoc::OnNewDocument()
{
    CarID.Empty();
    Car3dFile.Empty();
    CarName.Empty();
    CarMinSkill = 0;
    Parts.Clear();
    pathName_.Empty();
    modified_ = false;
    return true;
}

bool CSpindrelDoc::OnOpenDocument(const QenStr& path)
{
    // Load leaves the document untouched when the file cannot be opened, so a failed open keeps
    // the path, directory and modified state.
    if (!specFile_.Load(path, *this))
        return false;
    modified_ = false;
    SetDirectoryFromPath(path);
    pathName_ = path;
    return true;
}

bool CSpindrelDoc::OnSaveDocument(const QenStr& path, std::string* error)
{
    // On failure the path, directory and modified state stay as they were; error holds Save's
    // reason.
    if (!specFile_.Save(path, *this, SaveForm(), error))
        return false;
    SetDirectoryFromPath(path);
    pathName_ = path;
    modified_ = false;
    return true;
}

void CSpindrelDoc::SetDirectoryFromPath(const QenStr& path)
{
    Directory = DirectoryOf(path);
    // A non-empty path for which DirectoryOf gives nothing still gets "./", so Directory is empty
    // only for an empty path.
    if (Directory.IsEmpty() && !path.IsEmpty())
        Directory = "./";
}

int CSpindrelDoc::NewPart(int32_t region)
{
    // New ids continue from the region's highest id, starting above a base: 100 for Body, 1000 for
    // RGear and 0 for Engine or any other region.
    int32_t highest = region == CSpecPart::kBody ? 100 : region == CSpecPart::kRGear ? 1000 : 0;
    std::vector<int32_t> taken;
    taken.reserve(Parts.Count());
    for (unsigned index = 0; index < Parts.Count(); ++index) {
        const CSpecPart* part = Parts[index];
        if (part == nullptr)
            continue;
        taken.push_back(part->Id);
        if (part->Region == region && part->Id > highest)
            highest = part->Id;
    }
    // The region's next id may be another region's (ids run on past a region's base) or that of a part moved
    // here from another region: then the next id that no part has.
    std::sort(taken.begin(), taken.end());
    // Kept in 64 bits, so stepping past the largest int32 gives -1 instead of wrapping. E.g., Body
    // holds 101 and an Engine part holds 102: highest is 101, the search starts at 102, finds it
    // taken and settles on 103.
    int64_t id = int64_t{highest} + 1;
    for (auto it = std::lower_bound(taken.begin(), taken.end(), id); it != taken.end() && *it <= id; ++it)
        id = *it + int64_t{1};
    if (id > std::numeric_limits<int32_t>::max())
        return -1;
    auto part = std::make_unique<CSpecPart>(static_cast<int32_t>(id));
    part->Region = region;
    modified_ = true;
    // From here Parts holds the new part, and the answer is what Parts.Add gives.
    return static_cast<int>(Parts.Add(part.release()));
}

CSpecPart* CSpindrelDoc::FindPart(int32_t id) const
{
    // Null when no part has the id. With duplicated ids, the first in array order wins.
    const int index = IndexOfId(id);
    return index < 0 ? nullptr : Parts[static_cast<unsigned>(index)];
}

void CSpindrelDoc::DeletePart(int32_t id)
{
    // References to id are dropped from every part before the part itself is looked for, so they
    // go even when no part has that id.
    for (unsigned index = 0; index < Parts.Count(); ++index) {
        CSpecPart* part = Parts[index];
        if (part == nullptr)
            continue;
        // A file may list an id more than once; none of them may outlive the part.
        while (part->RemoveAttachDep(id))
            modified_ = true;
        while (part->RemoveRemoveDep(id))
            modified_ = true;
    }
    const int found = IndexOfId(id);
    if (found < 0)
        return;
    const unsigned index = static_cast<unsigned>(found);
    // The part is deleted when removed goes out of scope. The later slots move down one, and the
    // array shrinks by one.
    std::unique_ptr<CSpecPart> removed(Parts[index]);
    const unsigned last = Parts.Count() - 1;
    for (unsigned slot = index; slot < last; ++slot)
        Parts[slot] = Parts[slot + 1];
    Parts[last] = nullptr;
    Parts.SetSize(last);
    modified_ = true;
}

// An attach dependency on one part goes with a remove dependency on the other, and the reverse;
// EditPair applies the pair.
bool CSpindrelDoc::AddAttachDep(CSpecPart& part, int32_t id)
{
    return EditPair(part, id, &CSpecPart::AddAttachDep, &CSpecPart::AddRemoveDep);
}

bool CSpindrelDoc::RemoveAttachDep(CSpecPart& part, int32_t id)
{
    return EditPair(part, id, &CSpecPart::RemoveAttachDep, &CSpecPart::RemoveRemoveDep);
}

bool CSpindrelDoc::AddRemoveDep(CSpecPart& part, int32_t id)
{
    return EditPair(part, id, &CSpecPart::AddRemoveDep, &CSpecPart::AddAttachDep);
}

bool CSpindrelDoc::RemoveRemoveDep(CSpecPart& part, int32_t id)
{
    return EditPair(part, id, &CSpecPart::RemoveRemoveDep, &CSpecPart::RemoveAttachDep);
}

bool CSpindrelDoc::EditPair(CSpecPart& part, int32_t id, bool (CSpecPart::*edit)(int32_t),
                            bool (CSpecPart::*opposite)(int32_t))
{
    // The opposite edit happens only when the shell's PairDep setting is on and some part has the
    // id. If either part's longest line grows past the limit, both lists of both parts return to
    // their snapshots. The answer reports part's own list only, but a change to the other part
    // alone still marks the document modified.
    CSpecPart* other = shell_.PairDep() ? FindPart(id) : nullptr;
    // The lists as they were, to put back when the edit would give either part a line the reader cannot hold.
    const CSpecPart partBefore = part;
    const size_t partLine = LongestLine(&part);
    std::optional<CSpecPart> otherBefore;
    size_t otherLine = 0;
    // When id is part's own id, the opposite edit on it is refused by the own-id rule, so one
    // snapshot is enough.
    if (other != nullptr && other != &part) {
        otherBefore = *other;
        otherLine = LongestLine(other);
    }
    const bool edited = (part.*edit)(id);
    const bool paired = other != nullptr && (other->*opposite)(part.Id);
    size_t overlong = 0;
    if (const size_t after = LongestLine(&part); Overlong(partLine, after))
        overlong = after;
    else if (otherBefore && Overlong(otherLine, LongestLine(other)))
        overlong = LongestLine(other);
    if (overlong != 0) {
        part.AttachDeps = partBefore.AttachDeps;
        part.RemoveDeps = partBefore.RemoveDeps;
        if (otherBefore) {
            other->AttachDeps = otherBefore->AttachDeps;
            other->RemoveDeps = otherBefore->RemoveDeps;
        }
        Report(LineRefusal("dependency list", overlong).c_str());
        return false;
    }
    if (edited || paired)
        modified_ = true;
    return edited;
}

void CSpindrelDoc::MovePart(int32_t movedId, int32_t targetId)
{
    // Moving down, the part lands just after the target; moving up, it lands in the target's slot.
    // E.g., [A,B,C,D]: moving A onto C empties slot 0 and inserts at 3, giving [_,B,C,A,D]. Moving
    // D onto B inserts at 1, and the carry stops in D's emptied slot, giving [A,D,B,C,_].
    const int target = IndexOfId(targetId);
    const int moved = IndexOfId(movedId);
    if (target < 0 || moved < 0 || target == moved)
        return;
    CSpecPart* part = Parts[static_cast<unsigned>(moved)];
    Parts[static_cast<unsigned>(moved)] = nullptr;
    InsertAt(Parts, part, static_cast<unsigned>(moved < target ? target + 1 : target));
    Parts.Compact();
    modified_ = true;
}

bool CSpindrelDoc::AddMutualExclusion(CSpecPart& part, int32_t id)
{
    // Parts that share a bit are already in a set together and are refused. If neither has a set,
    // both get the lowest bit no part uses. If only part lacks a set, it joins other's. Otherwise
    // other takes part's mask in place of its own.
    CSpecPart* other = FindPart(id);
    if (other == nullptr || other == &part || (part.MutualExcMask & other->MutualExcMask) != 0)
        return false;
    if (part.MutualExcMask == 0 && other->MutualExcMask == 0) {
        uint32_t used = 0;
        for (unsigned index = 0; index < Parts.Count(); ++index) {
            if (Parts[index] != nullptr)
                used |= Parts[index]->MutualExcMask;
        }
        const uint32_t free = ~used & kUsableSetBits;
        if (free == 0) {
            shell_.ShowWarning("Too many Mutual Exclusive sets!", "Error");
            return false;
        }
        // E.g., with masks using bits 0 and 2, free has bit 1 lowest, so both get mask 2.
        const uint32_t bit = uint32_t{1} << std::countr_zero(free);
        part.MutualExcMask = bit;
        other->MutualExcMask = bit;
    } else if (part.MutualExcMask == 0) {
        part.MutualExcMask = other->MutualExcMask;
    } else {
        other->MutualExcMask = part.MutualExcMask;
    }
    modified_ = true;
    return true;
}

bool CSpindrelDoc::RemoveMutualExclusion(CSpecPart& part, int32_t id)
{
    // other always leaves its set. part also leaves only when no third part still shares a bit
    // with it, so no set is left with one member. E.g., A, B and C share a bit: removing B keeps A
    // with C, and removing C afterwards clears A too. Returns true whenever the id is found,
    // whether or not anything changed.
    CSpecPart* other = FindPart(id);
    if (other == nullptr)
        return false;
    const uint32_t partBefore = part.MutualExcMask;
    const uint32_t otherBefore = other->MutualExcMask;
    other->MutualExcMask = 0;
    bool shared = false;
    for (unsigned index = 0; index < Parts.Count() && !shared; ++index) {
        const CSpecPart* third = Parts[index];
        shared = third != nullptr && third != &part && (third->MutualExcMask & part.MutualExcMask) != 0;
    }
    if (!shared)
        part.MutualExcMask = 0;
    if (part.MutualExcMask != partBefore || other->MutualExcMask != otherBefore)
        modified_ = true;
    return true;
}

int CSpindrelDoc::IndexOfId(int32_t id) const
{
    // Linear scan that skips null slots; returns the first match, or -1 when none.
    for (unsigned index = 0; index < Parts.Count(); ++index) {
        if (Parts[index] != nullptr && Parts[index]->Id == id)
            return static_cast<int>(index);
    }
    return -1;
}
