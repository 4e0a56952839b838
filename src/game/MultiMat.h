#pragma once

#include "foundation/PtrArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class Material;
class TagFileReader;
class TagFileWriter;

// The multi-material of a part: the materials it switches between, borrowed from the car's material table (an
// entry may be null or the paint-on marker), and the list of polygon indexes that switch, ended by -1 (the list
// keeps its own length; a value below -1 also ends it for the writer).
struct MultiMat {
    PtrArray<Material> materials{0, NoDelete<Material>, 16};
    std::vector<int32_t> switchPolys;
};

// A record under tag: one MMAT_MATERIALINDEX per material in order (its index in materials; kPaintOnIndex for the
// marker, a null entry or a material not in the table), then MMAT_SWITCHPOLYLIST: the switch list up to and
// including its first -1, stopping before a value below -1 and at the list's end. False, writing nothing, for a
// table of more than kPaintOnIndex materials.
bool WriteMultiMatChunk(TagFileWriter& writer, int tag, const MultiMat& multiMat, const PtrArray<Material>& materials);

// Reads the record whose header the reader has just returned. Each MMAT_MATERIALINDEX appends materials[index],
// the paint-on marker for kPaintOnIndex, or null for an index outside the table (so later entries keep their
// positions); MMAT_SWITCHPOLYLIST reads length / 4 values and appends -1 when none of them is -1. Other children
// are skipped. Null when the reader failed inside the record.
std::unique_ptr<MultiMat> ReadMultiMatChunk(TagFileReader& reader, const PtrArray<Material>& materials);
