#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/QenStr.h"
#include "spindrel/model/CSpecFile.h"

// One part of a car specification, with everything the editor shows and saves of it. Plain data apart from the
// dependency lists, which hold part ids up to their first negative slot and are edited through the members below.
class CSpecPart {
public:
    static constexpr int32_t kBody = 0;
    static constexpr int32_t kEngine = 1;
    static constexpr int32_t kRGear = 2;

    static constexpr int32_t kNoSpecial = 0;
    static constexpr int32_t kBlock = 1;
    static constexpr int32_t kStarter = 2;
    static constexpr int32_t kSpinner = 3;
    static constexpr int32_t kAccessory = 4;

    static constexpr int kDepSlots = 128;
    using DepList = std::array<int32_t, kDepSlots>;

    CSpecPart();
    explicit CSpecPart(int32_t id);

    // Every field but MeshName back to its default.
    void Reset();

    // Each returns whether the list changed. The part's own id, a negative id, an id already listed and an id
    // that no longer fits (all 128 slots taken) are refused.
    bool AddAttachDep(int32_t id);
    bool AddRemoveDep(int32_t id);
    // Later ids keep their order; a list that filled every slot gets its end mark back in the last one.
    bool RemoveAttachDep(int32_t id);
    bool RemoveRemoveDep(int32_t id);
    bool HasAttachDep(int32_t id) const;
    bool HasRemoveDep(int32_t id) const;

    // Each stores the value unless the .spec text cannot carry it (CSpecFile::Refusal); then the field keeps its
    // value, the answer is false and refusal, when given, says why, naming the field.
    bool SetName(const QenStr& value, std::string* refusal = nullptr);
    bool SetMeshName(const QenStr& value, std::string* refusal = nullptr);
    bool SetMinCost(const QenStr& value, std::string* refusal = nullptr);
    bool SetMaxCost(const QenStr& value, std::string* refusal = nullptr);
    bool SetIgSound(const QenStr& value, std::string* refusal = nullptr);
    // The same for any of the part's text fields (Name, MeshName, MinCost, MaxCost, IgSound).
    bool SetText(SpecField field, const QenStr& value, std::string* refusal = nullptr);
    // The part's text field; null for a car field.
    const QenStr* Text(SpecField field) const;
    QenStr* Text(SpecField field) { return const_cast<QenStr*>(std::as_const(*this).Text(field)); }

    // Ids before the list's first negative slot, never more than kDepSlots.
    static int DepCount(const DepList& list);

    QenStr IgSound;
    QenStr Name;
    QenStr MeshName;
    QenStr MinCost;
    QenStr MaxCost;
    // The constructors set these through Reset.
    int32_t Id;
    int32_t Region;
    int32_t Special;
    DepList RemoveDeps;
    DepList AttachDeps;
    bool Custom;
    bool VIC;
    bool AMEA;
    uint32_t MutualExcMask;
};
