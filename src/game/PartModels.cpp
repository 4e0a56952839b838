/*
 * Reads a car model's full record from its car file: its id, name and minimum skill, and each part
 * record. It then stamps each part with the car's id and marks the model fully loaded.
 */
#include "game/PartModels.h"

#include "engine/Material.h"
#include "game/AutoData.h"
#include "game/ModelLog.h"
#include "game/PartData.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

void LoadPartModels(AutoData& model)
{
    ModelProgress(QenStr("AutoData for \"") + model.name + "\" loading full..");
    TagFileReader reader;
    // No material is read, so every material number a multi-material names is left empty.
    PtrArray<Material> noMaterials(0, NoDelete<Material>);
    if (model.OpenCarFile(reader) == 1 && reader.Find(CARDATA.Id())) {
        while (reader.NextChunk()) {
            const int tag = reader.Tag();
            if (tag == CD_ID.Id()) {
                reader.ReadInt(&model.id);
            } else if (tag == CD_NAME.Id()) {
                reader.ReadString(&model.name);
            } else if (tag == CD_MINSKILL.Id()) {
                reader.ReadInt(&model.minSkill);
            } else if (tag == CD_PARTDATA.Id()) {
                auto* part = new PartData;
                // Appended before Load, so the car model owns the part even if its record fails to
                // read.
                model.parts.Append(part);
                part->Load(reader, noMaterials);
            } else {
                reader.Skip();
            }
        }
    }
    // Runs whether or not the file opened. The ids are stamped afterwards because CD_ID may come
    // after the part records.
    model.PartsChanged();
    for (unsigned i = 0; i < model.parts.Count(); ++i) {
        if (model.parts[i] != nullptr)
            model.parts[i]->autoId = model.id;
    }
    model.loadedFull = true;
    ModelProgress("..Done");
}
