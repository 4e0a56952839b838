#pragma once

#include "foundation/PtrArray.h"

class DecalData;

// Every decal of the decal packs in the data folder's "Decals\" folder, in the order the sorted file search
// lists the packs and each pack holds its records. The registry owns its decals; DeleteAllDecalData frees
// them, and the images they load live until ResetDecalRegistry or the end of the run.
extern PtrArray<DecalData> AllDecalData;

// Reads every "*.dpk" of DataDir + "Decals\" (records at the root's first level).
void LoadAllDecalData();
// The first decal with that id, else the first decal registered; fatal when nothing is registered.
DecalData* FindDecalData(int id);
void DeleteAllDecalData();
// Frees the decals and their images and empties the registry, for tests.
void ResetDecalRegistry();
