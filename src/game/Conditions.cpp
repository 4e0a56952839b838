/*
 * Holds the process's four part conditions in a table built on first use. The constructor gives
 * each condition's three materials their fixed modes. SetupConditionMaterials then colours them
 * for the current display mode, and in 8-bit mode also turns off some shade and alpha modes.
 * ResetConditions rebuilds every entry.
 */
#include "game/Conditions.h"

#include "game/Resourcer.h"

#include <array>
#include <memory>

ConditionInfo::ConditionInfo(int indexValue, const char* nameValue) : index(indexValue), name(nameValue)
{
    // Only material 0 gets blending and alpha mode 2.
    materials[0].SetBlend(1, 1);
    materials[0].SetAlphaMode(2);
    materials[0].SetShadeMode(2);
    materials[1].SetShadeMode(1);
    materials[2].SetShadeMode(2);
    // Every material of a condition carries flag bit 2.
    for (Material& material : materials)
        material.flags |= 2u;
}

void ConditionInfo::SetColours(const Vector3& c, const Vector3& c255)
{
    colour = c;
    materials[0].colour = c;
    materials[1].colour = c;
    // Example: c255 (71, 49, 38) becomes about (0.278, 0.192, 0.149).
    materials[2].colour = Vector3(c255.x / 255.0f, c255.y / 255.0f, c255.z / 255.0f);
}

namespace {

using ConditionTable = std::array<std::unique_ptr<ConditionInfo>, ConditionInfo::kCount>;

void Build(ConditionTable& table)
{
    static const char* const kNames[ConditionInfo::kCount] = {"Scrap", "Barely", "Worn", "Perfect"};
    for (int i = 0; i < ConditionInfo::kCount; ++i)
        table[i] = std::make_unique<ConditionInfo>(i, kNames[i]);
}

// Built on first use rather than before the entry point: start-up allocates nothing for it, so memory running
// out while it is built ends a run through the run's own paths.
ConditionTable& Table()
{
    static ConditionTable table = [] {
        ConditionTable built;
        Build(built);
        return built;
    }();
    return table;
}

}  // namespace

ConditionInfo* GetCondition(int condition)
{
    // Out-of-range numbers map to the nearest end, e.g. -5 gives Scrap and 9 gives Perfect.
    return Table()[ClampCondition(condition)].get();
}

int ClampCondition(int condition)
{
    if (condition < 0)
        return 0;
    if (condition > 3)
        return 3;
    return condition;
}

void SetupConditionMaterials()
{
    struct Colours {
        Vector3 palette;
        Vector3 trueColour;
        Vector3 c255;
    };
    static const Colours kColours[ConditionInfo::kCount] = {
        {{0.45f, 0.45f, 0.45f}, {0.25f, 0.25f, 0.25f}, {71.0f, 49.0f, 38.0f}},
        {{0.9f, 0.1f, 0.1f}, {0.75f, 0.05f, 0.05f}, {85.0f, 78.0f, 67.0f}},
        {{0.9f, 0.9f, 0.1f}, {0.75f, 0.75f, 0.05f}, {153.0f, 134.0f, 128.0f}},
        {{0.2f, 0.9f, 0.2f}, {0.05f, 0.5f, 0.05f}, {255.0f, 255.0f, 255.0f}},
    };
    ConditionTable& table = Table();
    // These mode changes are never undone here; switching back to true colour keeps them until
    // ResetConditions.
    if (Display8Bit) {
        for (auto& info : table) {
            info->materials[0].SetShadeMode(0);
            info->materials[0].SetAlphaMode(0);
            info->materials[1].SetAlphaMode(0);
        }
    }
    for (int i = 0; i < ConditionInfo::kCount; ++i) {
        const Colours& c = kColours[i];
        // The third material always takes c255, whatever the display mode.
        table[i]->SetColours(Display8Bit ? c.palette : c.trueColour, c.c255);
    }
}

void ResetConditions()
{
    // Each entry is replaced by a new object, so pointers returned by GetCondition before this
    // point at destroyed entries.
    Build(Table());
}
