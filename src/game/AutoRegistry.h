#pragma once

#include "foundation/PtrArray.h"
#include "game/SoundSet.h"

#include <filesystem>
#include <string>

class AutoData;

// Every car model of the data folder's "Cars\" folder, header-only until first full use, in the order of the
// sorted file search, and the default car sounds. The registry owns its models: DeleteAllAutoData and
// ResetAutoRegistry free them. Cars (Auto) must be freed before the models they use.
extern PtrArray<AutoData> AllAutoData;
extern SoundSet DefaultSounds;

// A car file of the cars folder that is not there yet: its name as the file search would list it, and the host
// file that holds its bytes meanwhile.
struct CarFileStandIn {
    std::string name;
    std::filesystem::path hostFile;
};

// Looks the default sounds up and registers a header-only model for every "*.car" file; with a stand-in, its car
// file counts as one of them (listed in its place in the order) and its model is read from the stand-in's file.
void InitAllAutoData(const CarFileStandIn* standIn = nullptr);
// The first registered model with that number, completed first when loadFull asks for it; null when none.
AutoData* FindAutoData(int modelNumber, bool loadFull);
// The number of a model picked at random; -1 when nothing is registered (the draw is made all the same).
int RandomAutoDataId();
void DeleteAllAutoData();

// Registers a model made elsewhere (the car build's own model, test models); the registry owns it from then on.
void RegisterAutoData(AutoData* model);
// Frees every model and everything their full loads kept, and empties the registry, for tests.
void ResetAutoRegistry();
