/*
 * Prices a car part and sets the materials on its mesh. The constructor and Load both end in Init,
 * which looks up the part model by car and part model number and borrows that model's mesh and
 * multi-material. Value, LowerValue and ValueGapHalf combine the model's cost range with the
 * condition and the wiggle. ApplyCondition writes materials into the mesh's polygons, and
 * ApplyConditionAndPaint then gives Perfect parts the car's paint-on material.
 */
#include "game/Part.h"

#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Polygon.h"
#include "engine/RandomFloat.h"
#include "engine/Texture.h"
#include "game/Auto.h"
#include "game/AutoData.h"
#include "game/AutoRegistry.h"
#include "game/Conditions.h"
#include "game/ModelLog.h"
#include "game/MultiMat.h"
#include "game/PaintOn.h"
#include "game/PartData.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <vector>

Part::Part(int autoModel, int partModel, int conditionValue)
{
    // The draw is a float; the difference is taken in double and rounded once.
    const float wiggle = static_cast<float>(RandomFloat(0.2f) - 0.1);
    Init(autoModel, partModel, conditionValue, wiggle);
}

void Part::Init(int autoModel, int partModel, int conditionValue, float wiggle)
{
    // Cleared before the lookup, so an unknown car or part model leaves no pointers from an
    // earlier Init, and the value methods then return 0.
    model = nullptr;
    mesh = nullptr;
    multiMat = nullptr;
    condition = ClampCondition(conditionValue);
    valueWiggle = wiggle;
    AutoData* car = FindAutoData(autoModel, true);
    if (car == nullptr) {
        QenStr message;
        message.Format("Couldn't find Auto with ModelNumber == %d", autoModel);
        ModelFatal(__FILE__, __LINE__, message);
        return;
    }
    model = car->FindPartData(partModel);
    if (model == nullptr)
        return;
    // Accessories (special 4) are always Perfect, whatever condition was passed or loaded.
    if (model->special == 4)
        condition = 3;
    // The mesh belongs to the part model, so material writes through it reach every Part of that
    // model.
    mesh = model->mesh;
    multiMat = model->multiMat.get();
}

float Part::Value() const
{
    if (condition == 0 || model == nullptr)
        return 0.0f;
    // Example: costMin 100, costMax 400, wiggle 0.1 and condition 2 give 1.1 x 300 x 2/3 + 100 =
    // 320.
    const float value = static_cast<float>((1 + valueWiggle) * (model->costMax - model->costMin) * (condition / 3.0) +
                                           model->costMin);
    return value < 0.0f ? 0.0f : value;
}

float Part::LowerValue() const
{
    if (model == nullptr)
        return 0.0f;
    // mid lies two thirds up the cost range. Unlike Value, condition 0 is not special-cased and
    // yields costMin. Example: 100 to 400, wiggle 0, condition 3 gives mid 300 and a value of 300.
    const float mid = static_cast<float>((model->costMax - model->costMin) * 0.6666666666666666 + model->costMin);
    const float value =
        static_cast<float>((1 + valueWiggle) * (mid - model->costMin) * (condition / 3.0) + model->costMin);
    return value < 0.0f ? 0.0f : value;
}

float Part::ValueGapHalf() const
{
    if (model == nullptr)
        return 0.0f;
    // Half the distance from the current value up to costMax. A value of 320 with costMax 400
    // gives 40, and a Scrap part (value 0) gives 200.
    const float gap = static_cast<float>((model->costMax - Value()) * 0.5);
    return gap < 0.0f ? 0.0f : gap;
}

void Part::ApplyCondition()
{
    if (mesh == nullptr || mesh->geometry == nullptr)
        return;
    Geometry& geometry = *mesh->geometry;
    if (condition != 3) {
        // Any condition below Perfect puts the third material of that condition's set on every
        // polygon and ignores the multi-material.
        Material* material = &GetCondition(condition)->materials[2];
        for (int p = 0; p < geometry.polygonCount; ++p)
            geometry.polygons[p].material = material;
        return;
    }
    if (multiMat == nullptr || multiMat->materials.Count() == 0)
        return;
    // Run k starts at the polygon switch[k - 1]; a negative entry or the list's end leaves the last run open
    // to the last polygon, and there are never more runs than materials.
    const unsigned runs = multiMat->materials.Count();
    const std::vector<int32_t>& starts = multiMat->switchPolys;
    const int startCount = static_cast<int>(starts.size());
    unsigned run = 0;
    for (int p = 0; p < geometry.polygonCount; ++p) {
        // Example: with three materials and switchPolys {5, 9}, polygons 0-4 take material 0, 5-8
        // take material 1, and 9 on take material 2. With {5, -1}, polygons from 5 on stay on
        // material 1.
        while (run + 1 < runs && static_cast<int>(run) < startCount && starts[run] >= 0 && p >= starts[run])
            ++run;
        geometry.polygons[p].material = multiMat->materials[run];
    }
}

void Part::ApplyConditionAndPaint(Auto* car)
{
    ApplyCondition();
    // Runs after ApplyCondition so that the paint-on material replaces the multi-material entry
    // those polygons were just given.
    if (condition != 3 || model == nullptr || car == nullptr)
        return;
    for (unsigned i = 0; i < model->paintOnPolygons.Count(); ++i) {
        if (Polygon* polygon = model->paintOnPolygons[i])
            polygon->material = car->paintOnMaterial;
    }
}

void Part::PaintRandom(Auto* car)
{
    ApplyCondition();
    Vector3 colour;
    colour.x = RandomFloat(0.99f);
    colour.y = RandomFloat(0.99f);
    colour.z = RandomFloat(0.99f);
    if (model != nullptr && car != nullptr && car->paintOnMaterial != nullptr) {
        Texture* texture = car->paintOnMaterial->texture1;
        for (unsigned i = 0; i < model->paintOnPolygons.Count(); ++i) {
            if (Polygon* polygon = model->paintOnPolygons[i])
                RasterTriangle(texture, *polygon, colour);
        }
    }
    ApplyConditionAndPaint(car);
}

void Part::Save(int tag, TagFileWriter& writer)
{
    writer.BeginChunk(tag);
    writer.WriteInt(PART_ID.Id(), model != nullptr ? model->id : 0);
    writer.WriteInt(PART_AUTOID.Id(), model != nullptr ? model->autoId : 0);
    writer.WriteInt(PART_CONDITION.Id(), condition);
    writer.WriteFloat(PART_VALUEWIGGLE.Id(), valueWiggle);
    writer.EndChunk();
}

void Part::Load(TagFileReader& reader)
{
    int autoModel = 0;
    int partModel = 0;
    int conditionValue = 3;
    float wiggle = 0.0f;
    ForEachChild(reader, [&](int tag) {
        if (tag == PART_ID.Id())
            reader.ReadInt(&partModel);
        else if (tag == PART_AUTOID.Id())
            reader.ReadInt(&autoModel);
        else if (tag == PART_CONDITION.Id())
            reader.ReadInt(&conditionValue);
        else if (tag == PART_VALUEWIGGLE.Id())
            reader.ReadFloat(&wiggle);
        else
            reader.Skip();
    });
    // Init comes after every chunk because the lookup needs both ids, and they may arrive in any
    // order.
    Init(autoModel, partModel, conditionValue, wiggle);
}
