#pragma once

#include "engine/Material.h"
#include "engine/Vector3.h"
#include "foundation/QenStr.h"

// One of the four part conditions: its name, its colour and the three materials a part's mesh can be drawn
// with in that condition. Owns its materials.
class ConditionInfo {
public:
    static constexpr int kCount = 4;

    ConditionInfo(int index, const char* name);
    ConditionInfo(const ConditionInfo&) = delete;
    ConditionInfo& operator=(const ConditionInfo&) = delete;

    // colour and the first two materials take c; the third material takes c255 / 255.
    void SetColours(const Vector3& c, const Vector3& c255);

    int index;
    QenStr name;
    Vector3 colour;
    Material materials[3];
};

// Conditions 0 Scrap, 1 Barely, 2 Worn, 3 Perfect, built once for the process.
ConditionInfo* GetCondition(int condition);

// A condition read from a file or computed from a quality, brought into 0..3.
int ClampCondition(int condition);

// The colours of the four conditions for the current display mode (Display8Bit).
void SetupConditionMaterials();

// Puts the table back as built (default colours and modes), for tests.
void ResetConditions();
