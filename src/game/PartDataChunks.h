#pragma once

#include "foundation/PtrArray.h"

class Material;
class PartData;
class TagFileWriter;

// The part record under tag, children in this order: PD_ID, PD_NAME, PD_CUSTOM, PD_REGION, PD_MESHNAME (the
// linked mesh's name, "NULL" when it has none; the part's own mesh name when no mesh is linked), PD_COSTMIN,
// PD_COSTMAX, PD_ATTACHDEP and PD_REMOVEDEP (the ids before the first negative one, at most 16, as 32-bit
// values; empty chunks for empty lists), PD_MUTEXCSET, PD_AMEA, PD_VIC, PD_SPECIAL, one PD_BOLT per bolt, then
// PD_MULTIMAT when the part has one. False, writing nothing, for a table of more than kPaintOnIndex materials.
bool WritePartDataChunk(TagFileWriter& writer, int tag, const PartData& part, const PtrArray<Material>& materials);
