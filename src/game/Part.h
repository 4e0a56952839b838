#pragma once

#include "tagfile/Serializable.h"

class Auto;
class Mesh;
struct MultiMat;
class PartData;

// One physical part, on a car or in stock: a part model with a condition (0 Scrap, 1 Barely, 2 Worn,
// 3 Perfect) and a price deviation. Borrows its part model, mesh and multi-material from the car model.
class Part final : public Serializable {
public:
    Part() = default;
    // Draws the wiggle (RandomFloat(0.2) - 0.1), then Init.
    Part(int autoModel, int partModel, int condition);
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    ~Part() = default;

    // Finds the part model (fatal when the car model or the part model is unknown); an accessory is always
    // Perfect; the condition is brought into 0..3.
    void Init(int autoModel, int partModel, int condition, float wiggle);

    float Value() const;
    float LowerValue() const;
    float ValueGapHalf() const;

    void ApplyCondition();
    void ApplyConditionAndPaint(Auto* car);
    void PaintRandom(Auto* car);

    // PART_ID, PART_AUTOID, PART_CONDITION, PART_VALUEWIGGLE under tag.
    void Save(int tag, TagFileWriter& writer) override;
    // The chunks in any order (defaults: car model 0, part model 0, condition 3, wiggle 0), then Init.
    void Load(TagFileReader& reader) override;

    PartData* model = nullptr;
    int condition = 3;
    float valueWiggle = 0.0f;
    Mesh* mesh = nullptr;
    MultiMat* multiMat = nullptr;
};
