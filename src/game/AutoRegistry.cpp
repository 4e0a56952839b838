#include "game/AutoRegistry.h"

#include "engine/RandomFloat.h"
#include "foundation/AsciiCase.h"
#include "game/AutoData.h"
#include "game/ModelLog.h"
#include "game/Resourcer.h"
#include "game/RunKeeper.h"
#include "platform/FileSearch.h"

#include <algorithm>
#include <string>
#include <unordered_map>

PtrArray<AutoData> AllAutoData(0, NoDelete<AutoData>, 16);
SoundSet DefaultSounds;

namespace {

// Model number -> index of the first registered model with it, rebuilt when the list changes, when an indexed
// model no longer carries its number, and on a miss (a model renumbered since the index was built).
struct AutoIndex {
    std::unordered_map<int, unsigned> byId;
    bool valid = false;
} autoIndex;

void Invalidate()
{
    autoIndex.valid = false;
}

void Build()
{
    autoIndex.byId.clear();
    for (unsigned i = 0; i < AllAutoData.Count(); ++i) {
        if (AllAutoData[i] != nullptr)
            autoIndex.byId.emplace(AllAutoData[i]->id, i);
    }
    autoIndex.valid = true;
}

// The indexed model with that number, or null.
AutoData* Indexed(int modelNumber)
{
    const auto found = autoIndex.byId.find(modelNumber);
    if (found == autoIndex.byId.end())
        return nullptr;
    AutoData* model = AllAutoData[found->second];
    return model != nullptr && model->id == modelNumber ? model : nullptr;
}

void FreeModels()
{
    for (unsigned i = 0; i < AllAutoData.Count(); ++i) {
        delete AllAutoData[i];
        AllAutoData[i] = nullptr;
    }
}

// Frees the registered models and what their loads kept at the end of the run.
struct AutoOwner {
    AutoOwner() { RunKeeper::Count(RunKeeper::kModels); }
    ~AutoOwner() { ResetAutoRegistry(); }
} autoOwner;

}  // namespace

void InitAllAutoData(const CarFileStandIn* standIn)
{
    ModelProgress("Initing all AutoData..");
    DefaultSounds.sounds[0] = Resourcer::LoadSound("engine\\false2.wav", true, true);
    DefaultSounds.sounds[1] = Resourcer::LoadSound("engine\\false1.wav", true, true);
    DefaultSounds.sounds[2] = Resourcer::LoadSound("misc\\carstart.wav", true, true);
    const QenStr folder = DataDir + "Cars\\";
    std::vector<std::string> names = FindFiles((folder + "*.car").c_str());
    if (standIn != nullptr && std::ranges::find(names, standIn->name) == names.end())
        names.insert(std::ranges::upper_bound(names, standIn->name, LessFoldingAsciiCase), standIn->name);
    if (names.empty())
        return;
    for (const std::string& fileName : names) {
        const bool standsIn = standIn != nullptr && fileName == standIn->name;
        const std::filesystem::path readFrom = standsIn ? standIn->hostFile : std::filesystem::path();
        AllAutoData.Add(new AutoData(folder + fileName.c_str(), readFrom));
    }
    Invalidate();
    ModelProgress("..Done");
}

AutoData* FindAutoData(int modelNumber, bool loadFull)
{
    const bool fresh = !autoIndex.valid;
    if (fresh)
        Build();
    AutoData* model = Indexed(modelNumber);
    // A miss, or a model renumbered or freed since the index was built (a full load reads the number again, from a
    // file that may have changed since its header was read): index again once.
    if (model == nullptr && !fresh) {
        Build();
        model = Indexed(modelNumber);
    }
    if (model == nullptr)
        return nullptr;
    if (loadFull && !model->loadedFull) {
        model->LoadFull();
        model->ApplyDefaultSounds(DefaultSounds);
    }
    return model;
}

int RandomAutoDataId()
{
    const int count = static_cast<int>(AllAutoData.Count());
    // The draw can round up to count from 32,769 entries on: keep the index below it.
    int index = static_cast<int>(RandomFloat(static_cast<float>(count - 0.001)));
    if (count == 0)
        return -1;
    if (index >= count)
        index = count - 1;
    if (index < 0)
        index = 0;
    AutoData* model = AllAutoData[index];
    return model != nullptr ? model->id : -1;
}

void DeleteAllAutoData()
{
    ModelProgress("Deleting all AutoData..");
    FreeModels();
    Invalidate();
    ModelProgress("..Done");
}

void RegisterAutoData(AutoData* model)
{
    AllAutoData.Add(model);
    Invalidate();
}

void ResetAutoRegistry()
{
    FreeModels();
    AllAutoData.Clear();
    Invalidate();
    for (int i = 0; i < 3; ++i)
        DefaultSounds.sounds[i] = nullptr;
    DefaultSounds.ignition.Clear();
    RunKeeper::ReleaseAll(RunKeeper::kModels);
}
