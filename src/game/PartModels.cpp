#include "game/PartModels.h"

#include "game/AutoData.h"
#include "game/ModelLog.h"
#include "game/PartData.h"

void LoadPartModels(AutoData& model)
{
    ModelProgress(QenStr("AutoData for \"") + model.name + "\" loading full..");
    model.ReadRecords(AutoData::Records::PartModels);
    for (unsigned i = 0; i < model.parts.Count(); ++i) {
        if (model.parts[i] != nullptr)
            model.parts[i]->autoId = model.id;
    }
    model.loadedFull = true;
    ModelProgress("..Done");
}
