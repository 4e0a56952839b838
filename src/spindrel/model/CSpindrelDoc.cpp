#include "spindrel/model/CSpindrelDoc.h"

#include <bit>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "spindrel/model/DocumentShell.h"

namespace {

// Sets are bits 0 to 30; bit 31 is never handed out.
constexpr uint32_t kUsableSetBits = 0x7FFFFFFFu;

// Stores item at index. Inside the array the items from index on are carried one slot up until a null slot takes
// them, and the array grows by one when the carry runs off its end.
void InsertAt(PtrArray<CSpecPart>& parts, CSpecPart* item, unsigned index)
{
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

CSpindrelDoc::CSpindrelDoc(DocumentShell& shell) : shell_(shell) {}

bool CSpindrelDoc::SetCarText(SpecField field, const QenStr& value)
{
    switch (field) {
    case SpecField::CarName:
        return Store(CarName, field, value);
    case SpecField::Car3dFile:
        return Store(Car3dFile, field, value);
    case SpecField::CarID:
        return Store(CarID, field, value);
    default:
        return false;
    }
}

bool CSpindrelDoc::SetPartText(CSpecPart& part, SpecField field, const QenStr& value)
{
    QenStr* text = part.Text(field);
    return text != nullptr && Store(*text, field, value);
}

bool CSpindrelDoc::Store(QenStr& target, SpecField field, const QenStr& value)
{
    if (const char* refusal = CSpecFile::Refusal(field, value)) {
        Report(refusal);
        return false;
    }
    // Case matters here, though QenStr's equality ignores it: "hood" and "Hood" are different names.
    if (std::string_view(target.c_str()) != value.c_str()) {
        target = value;
        modified_ = true;
    }
    return true;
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
    if (!specFile_.Load(path, *this))
        return false;
    modified_ = false;
    SetDirectoryFromPath(path);
    pathName_ = path;
    return true;
}

bool CSpindrelDoc::OnSaveDocument(const QenStr& path, std::string* error)
{
    const CSpecFile::Form form = shell_.SaveCompressed() ? CSpecFile::Form::Compressed : CSpecFile::Form::Long;
    if (!specFile_.Save(path, *this, form, error))
        return false;
    SetDirectoryFromPath(path);
    pathName_ = path;
    modified_ = false;
    return true;
}

void CSpindrelDoc::SetDirectoryFromPath(const QenStr& path)
{
    Directory = DirectoryOf(path);
}

int CSpindrelDoc::NewPart(int32_t region)
{
    int32_t highest = region == CSpecPart::kBody ? 100 : region == CSpecPart::kRGear ? 1000 : 0;
    for (unsigned index = 0; index < Parts.Count(); ++index) {
        const CSpecPart* part = Parts[index];
        if (part != nullptr && part->Region == region && part->Id > highest)
            highest = part->Id;
    }
    if (highest == std::numeric_limits<int32_t>::max())
        return -1;
    auto part = std::make_unique<CSpecPart>(highest + 1);
    part->Region = region;
    modified_ = true;
    return static_cast<int>(Parts.Add(part.release()));
}

CSpecPart* CSpindrelDoc::FindPart(int32_t id) const
{
    const int index = IndexOfId(id);
    return index < 0 ? nullptr : Parts[static_cast<unsigned>(index)];
}

void CSpindrelDoc::DeletePart(int32_t id)
{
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
    std::unique_ptr<CSpecPart> removed(Parts[index]);
    const unsigned last = Parts.Count() - 1;
    for (unsigned slot = index; slot < last; ++slot)
        Parts[slot] = Parts[slot + 1];
    Parts[last] = nullptr;
    Parts.SetSize(last);
    modified_ = true;
}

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
    const bool edited = (part.*edit)(id);
    bool paired = false;
    if (shell_.PairDep()) {
        if (CSpecPart* other = FindPart(id))
            paired = (other->*opposite)(part.Id);
    }
    if (edited || paired)
        modified_ = true;
    return edited;
}

void CSpindrelDoc::MovePart(int32_t movedId, int32_t targetId)
{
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
    for (unsigned index = 0; index < Parts.Count(); ++index) {
        if (Parts[index] != nullptr && Parts[index]->Id == id)
            return static_cast<int>(index);
    }
    return -1;
}
