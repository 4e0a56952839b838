#pragma once

#include "foundation/PtrArray.h"
#include "game/SoundSet.h"

class AutoData;

// Every car model of the data folder's "Cars\" folder, header-only until first full use, in the order of the
// sorted file search, and the default car sounds. The registry owns its models: DeleteAllAutoData and
// ResetAutoRegistry free them. Cars (Auto) must be freed before the models they use.
extern PtrArray<AutoData> AllAutoData;
extern SoundSet DefaultSounds;

// Looks the default sounds up and registers a header-only model for every "*.car" file.
void InitAllAutoData();
// The first registered model with that number, completed first when loadFull asks for it; null when none.
AutoData* FindAutoData(int modelNumber, bool loadFull);
// The number of a model picked at random; -1 when nothing is registered (the draw is made all the same).
int RandomAutoDataId();
void DeleteAllAutoData();

// Registers a model made elsewhere (the car build's own model, test models); the registry owns it from then on.
void RegisterAutoData(AutoData* model);
// Frees every model and everything their full loads kept, and empties the registry, for tests.
void ResetAutoRegistry();
