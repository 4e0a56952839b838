#pragma once

#include <array>
#include <cstdint>

#include "foundation/QenStr.h"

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
