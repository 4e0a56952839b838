/*
 * Loads every "*.dpk" file of the decals folder. Each DECALDATA record becomes a DecalData
 * appended to AllDecalData, and its image goes to RunKeeper, so images outlive the decals that
 * point at them. Lookups go through an id index that is rebuilt lazily. Deleting frees the decals,
 * while reset also empties the list and releases the kept images.
 */
#include "game/DecalRegistry.h"

#include "game/DecalData.h"
#include "game/ModelLog.h"
#include "game/Resourcer.h"
#include "game/RunKeeper.h"
#include "image/Image.h"
#include "platform/FileSearch.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <string>
#include <unordered_map>

PtrArray<DecalData> AllDecalData(0, NoDelete<DecalData>, 16);

namespace {

// First registered decal per id; rebuilt when the registry changes.
struct DecalIndex {
    std::unordered_map<int, DecalData*> byId;
    unsigned builtFor = 0;
    bool valid = false;
};

DecalIndex decalIndex;

DecalIndex& Index()
{
    return decalIndex;
}

void Invalidate()
{
    Index().valid = false;
}

// Frees the registered decals at the end of the run.
struct DecalOwner {
    DecalOwner() { RunKeeper::Count(RunKeeper::kDecals); }
    ~DecalOwner() { ResetDecalRegistry(); }
} decalOwner;

}  // namespace

void LoadAllDecalData()
{
    ModelProgress("Loading all DecalData..");
    const QenStr folder = DataDir + "Decals\\";
    const std::vector<std::string> names = FindFiles((folder + "*.dpk").c_str());
    if (names.empty())
        return;
    for (const std::string& fileName : names) {
        TagFileReader reader;
        // A file whose Open answer is not 1 is passed over, and the other files still load.
        if (reader.Open(folder + fileName.c_str(), DECALFILE.Id()) != 1)
            continue;
        ForEachChild(reader, [&](int tag) {
            if (tag != DECALDATA.Id()) {
                reader.Skip();
                return;
            }
            auto* decal = new DecalData;
            decal->Load(reader);
            // Only the image the decal ends up with is kept.
            RunKeeper::Keep(RunKeeper::kDecals, decal->image);
            AllDecalData.Add(decal);
        });
    }
    Invalidate();
    ModelProgress("..Done");
}

DecalData* FindDecalData(int id)
{
    DecalIndex& index = Index();
    // Rebuilding also happens when the count differs, which catches models added straight to
    // AllDecalData without Invalidate.
    if (!index.valid || index.builtFor != AllDecalData.Count()) {
        index.byId.clear();
        for (unsigned i = 0; i < AllDecalData.Count(); ++i) {
            DecalData* decal = AllDecalData[i];
            // emplace keeps the first decal seen for a duplicate id.
            if (decal != nullptr)
                index.byId.emplace(decal->id, decal);
        }
        index.builtFor = AllDecalData.Count();
        index.valid = true;
    }
    const auto found = index.byId.find(id);
    if (found != index.byId.end())
        return found->second;
    // An unknown id falls back to the first non-null decal; it is fatal only when none is
    // registered.
    for (unsigned i = 0; i < AllDecalData.Count(); ++i) {
        if (AllDecalData[i] != nullptr)
            return AllDecalData[i];
    }
    ModelFatal(__FILE__, __LINE__, "Must have at least one decaldata loaded.");
    return nullptr;
}

void DeleteAllDecalData()
{
    ModelProgress("Deleting all DecalData..");
    for (unsigned i = 0; i < AllDecalData.Count(); ++i) {
        delete AllDecalData[i];
        // Slots are nulled but kept, so the count is unchanged; lookups skip the null slots.
        AllDecalData[i] = nullptr;
    }
    Invalidate();
    ModelProgress("..Done");
}

void ResetDecalRegistry()
{
    for (unsigned i = 0; i < AllDecalData.Count(); ++i) {
        delete AllDecalData[i];
        AllDecalData[i] = nullptr;
    }
    AllDecalData.Clear();
    Invalidate();
    RunKeeper::ReleaseAll(RunKeeper::kDecals);
}
