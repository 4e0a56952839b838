/*
 * Holds a part's defaults, its two dependency lists and its text fields. Each list is a fixed
 * array of 128 ids filled from slot 0, and the first negative slot marks its end. The three
 * helpers in the anonymous namespace search, append and close up both lists, and each refuses the
 * part's own id. Every text setter goes through SetText, which finds the member with Text and asks
 * CSpecFile::Refusal before storing.
 */
#include "spindrel/model/CSpecPart.h"

namespace {

// Reads only up to the list's end mark, and never reports the part's own id as listed.
bool HasDep(const CSpecPart::DepList& list, int32_t ownId, int32_t id)
{
    if (id == ownId)
        return false;
    const int count = CSpecPart::DepCount(list);
    for (int slot = 0; slot < count; ++slot) {
        if (list[slot] == id)
            return true;
    }
    return false;
}

// Walks to the first negative slot, which takes the id. An equal id met before it refuses the add,
// and a list with no negative slot is full.
bool AddDep(CSpecPart::DepList& list, int32_t ownId, int32_t id)
{
    if (id == ownId || id < 0)
        return false;
    for (int32_t& slot : list) {
        if (slot == id)
            return false;
        if (slot < 0) {
            slot = id;
            return true;
        }
    }
    return false;
}

// Removes only the first copy, so a duplicate from a file needs one call per copy. E.g.,
// [5,7,9,-1] less 7: found is 1, slots 1 and 2 take 9 and -1, giving [5,9,-1,-1].
bool RemoveDep(CSpecPart::DepList& list, int32_t ownId, int32_t id)
{
    if (id == ownId)
        return false;
    const int count = CSpecPart::DepCount(list);
    int found = 0;
    while (found < count && list[found] != id)
        ++found;
    if (found == count)
        return false;
    // The end mark moves up with the ids behind it; a full list has none, so it gets a fresh one.
    for (int slot = found; slot < count; ++slot)
        list[slot] = slot + 1 < CSpecPart::kDepSlots ? list[slot + 1] : -1;
    return true;
}

}  // namespace

CSpecPart::CSpecPart()
{
    Reset();
}

CSpecPart::CSpecPart(int32_t id)
{
    Reset();
    // Reset sets Id to 0, so the id has to be set after it.
    Id = id;
}

void CSpecPart::Reset()
{
    IgSound = "None";
    Name = "New Part";
    MinCost = "10";
    MaxCost = "100";
    Id = 0;
    Region = kBody;
    Special = kNoSpecial;
    RemoveDeps.fill(-1);
    AttachDeps.fill(-1);
    Custom = false;
    VIC = true;
    AMEA = false;
    MutualExcMask = 0;
}

bool CSpecPart::AddAttachDep(int32_t id)
{
    return AddDep(AttachDeps, Id, id);
}

bool CSpecPart::AddRemoveDep(int32_t id)
{
    return AddDep(RemoveDeps, Id, id);
}

bool CSpecPart::RemoveAttachDep(int32_t id)
{
    return RemoveDep(AttachDeps, Id, id);
}

bool CSpecPart::RemoveRemoveDep(int32_t id)
{
    return RemoveDep(RemoveDeps, Id, id);
}

bool CSpecPart::HasAttachDep(int32_t id) const
{
    return HasDep(AttachDeps, Id, id);
}

bool CSpecPart::HasRemoveDep(int32_t id) const
{
    return HasDep(RemoveDeps, Id, id);
}

int CSpecPart::DepCount(const DepList& list)
{
    int count = 0;
    while (count < kDepSlots && list[count] >= 0)
        ++count;
    return count;
}

bool CSpecPart::SetName(const QenStr& value, std::string* refusal)
{
    return SetText(SpecField::Name, value, refusal);
}

bool CSpecPart::SetMeshName(const QenStr& value, std::string* refusal)
{
    return SetText(SpecField::MeshName, value, refusal);
}

bool CSpecPart::SetMinCost(const QenStr& value, std::string* refusal)
{
    return SetText(SpecField::MinCost, value, refusal);
}

bool CSpecPart::SetMaxCost(const QenStr& value, std::string* refusal)
{
    return SetText(SpecField::MaxCost, value, refusal);
}

bool CSpecPart::SetIgSound(const QenStr& value, std::string* refusal)
{
    return SetText(SpecField::IgSound, value, refusal);
}

// A car field gets its own refusal without reaching CSpecFile::Refusal. refusal is written on
// success too, as an empty text.
bool CSpecPart::SetText(SpecField field, const QenStr& value, std::string* refusal)
{
    QenStr* target = Text(field);
    const std::string why =
        target == nullptr ? "Not a field of a part." : CSpecFile::Refusal(field, value);
    if (refusal != nullptr)
        *refusal = why;
    if (!why.empty())
        return false;
    *target = value;
    return true;
}

const QenStr* CSpecPart::Text(SpecField field) const
{
    switch (field) {
    case SpecField::Name:
        return &Name;
    case SpecField::MeshName:
        return &MeshName;
    case SpecField::MinCost:
        return &MinCost;
    case SpecField::MaxCost:
        return &MaxCost;
    case SpecField::IgSound:
        return &IgSound;
    default:
        return nullptr;
    }
}
