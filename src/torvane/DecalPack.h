#pragma once

#include "foundation/PtrArray.h"
#include "foundation/QenStr.h"
#include "torvane/DecalText.h"

class TagFileWriter;

// The decals of this run's decal pack, in the order of their ID: statements. Owns the records (their images
// belong to the resource loader).
extern OwnedPtrArray<DevDecal> DecalList;

// Reads DataDir + "Decals/" + pack + "/" + pack + ".txt" into DecalList, loading each decal's image from the
// same folder. False after a fatal message: the text cannot be opened ("Couldn't open decaldata file: <path>") or
// the reader refused it.
bool BuildDecalList(const QenStr& packName);

// Writes DecalList to DataDir + "Decals/" + pack + ".dpk": root DECALFILE with VERSION 1, then one DECALDATA per
// decal. False after the fatal message "Couldn't write file: <path> (<reason>)"; the previous pack stays whole.
bool WriteDecalPack(const QenStr& packName);

// One DECALDATA record: DD_ID, DD_NAME, DD_COST, DD_NUMPERBUY, DD_COLORTYPE, then the image as the bitmap
// record DD_IMAGE (left out for a decal without image).
void WriteDecalData(const DevDecal& decal, TagFileWriter& writer);

// Empties DecalList, for tests.
void ResetDecalList();
