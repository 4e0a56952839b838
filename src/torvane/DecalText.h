#pragma once

#include "foundation/PtrArray.h"
#include "game/DecalData.h"
#include "torvane/PackText.h"

#include <istream>

// A decal read by the decal pack build; DecalData's defaults until its statements set them. The image is
// borrowed from the picture loader.
struct DevDecal : DecalData {};

// Reads a decal description text, statement by statement (SpecStatements; keys and words compare without regard
// to case):
//
//   ID: 3                 starts a decal; the keys below fill the current decal and are ignored before an ID:
//   Name: "Star"          File: star.bmp (in the pack's folder)        Color: none | tint | key
//   Num: 5                Cost: 10.0
//
// Each decal is appended to decals. Returns the refusal that stopped the reading: a file name leading out of the
// data folder ("File outside the data folder: <path>"), a line the reader did not keep whole (CutLineRefusal),
// a text that cannot be read ("Couldn't read decaldata file: <path>"), or, once the text is read, the first decal
// left without an image ("No Image for Decal: <name>"). Empty when every decal has its image.
PackRefusal ReadDecalText(std::istream& in, const PackTextSource& source, PtrArray<DevDecal>& decals);
