/*
 * Fills one part model from its tag-file record and gathers the paint-on polygons of its mesh.
 * Load dispatches on each child tag and uses ReadDeps to decode the dependency lists as
 * little-endian 32-bit ids. CollectPaintOnPolygons needs mesh to be set beforehand, and Load does
 * not set it.
 */
#include "game/PartData.h"

#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "foundation/ByteReader.h"
#include "game/PaintOn.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <algorithm>
#include <cstdint>

namespace {

// The first min(length / 4, 16) ids of the chunk, then -1 when there are fewer than 16; the rest of the list
// stays as it was.
void ReadDeps(TagFileReader& reader, int (&deps)[PartData::kMaxDeps])
{
    // Example: a 10-byte chunk gives n = 2, so deps[0] and deps[1] are set, deps[2] becomes -1,
    // and deps[3..15] keep their values. A chunk of 64 bytes or more sets all 16 and adds no
    // terminator.
    const int n = static_cast<int>(std::min<uint32_t>(reader.Length() / 4, PartData::kMaxDeps));
    uint8_t bytes[PartData::kMaxDeps * 4];
    reader.Read(bytes, static_cast<size_t>(n) * 4);
    ByteReader values(bytes, static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i)
        deps[i] = values.I32LE();
    if (n < PartData::kMaxDeps)
        deps[n] = -1;
}

}  // namespace

PartData::PartData()
{
    // Both lists start empty, ended by -1 at index 0.
    std::fill(std::begin(removeDeps), std::end(removeDeps), -1);
    std::fill(std::begin(attachDeps), std::end(attachDeps), -1);
}

PartData::~PartData() = default;

bool PartData::Load(TagFileReader& reader, PtrArray<Material>& materials)
{
    ForEachChild(reader, [&](int tag) {
        if (tag == PD_ID.Id()) {
            reader.ReadInt(&id);
        } else if (tag == PD_NAME.Id()) {
            reader.ReadString(&name);
        } else if (tag == PD_CUSTOM.Id()) {
            reader.ReadBool(&custom);
        } else if (tag == PD_REGION.Id()) {
            reader.ReadInt(&region);
        } else if (tag == PD_MESHNAME.Id()) {
            reader.ReadString(&meshName);
        } else if (tag == PD_COSTMIN.Id()) {
            reader.ReadFloat(&costMin);
        } else if (tag == PD_COSTMAX.Id()) {
            reader.ReadFloat(&costMax);
        } else if (tag == PD_ATTACHDEP.Id()) {
            ReadDeps(reader, attachDeps);
        } else if (tag == PD_REMOVEDEP.Id()) {
            ReadDeps(reader, removeDeps);
        } else if (tag == PD_MUTEXCSET.Id()) {
            reader.ReadInt(&mutexSet);
        } else if (tag == PD_AMEA.Id()) {
            reader.ReadBool(&amea);
        } else if (tag == PD_VIC.Id()) {
            reader.ReadBool(&vic);
        } else if (tag == PD_SPECIAL.Id()) {
            reader.ReadInt(&special);
        } else if (tag == PD_BOLT.Id()) {
            // Held by unique_ptr until the list takes it.
            auto bolt = std::make_unique<Vector3>();
            reader.ReadVector3(*bolt);
            bolts.Append(bolt.release());
        } else if (tag == PD_MULTIMAT.Id()) {
            // A chunk that fails to read keeps any earlier multi-material.
            if (std::unique_ptr<MultiMat> read = ReadMultiMatChunk(reader, materials))
                multiMat = std::move(read);
        } else {
            reader.Skip();
        }
    });
    return !reader.Failed();
}

void PartData::CollectPaintOnPolygons()
{
    if (region != 2 || mesh == nullptr || mesh->geometry == nullptr)
        return;
    const Geometry& geometry = *mesh->geometry;
    // Counted first so the list grows once. Entries already in the list stay and the new ones
    // follow them, so a second call adds the same polygons again.
    unsigned count = 0;
    for (int p = 0; p < geometry.polygonCount; ++p)
        count += IsPaintOnMaterial(geometry.polygons[p].material) ? 1 : 0;
    // Room for all of them at once, so a mesh of many painted polygons is not regrown per polygon.
    unsigned slot = paintOnPolygons.Count();
    paintOnPolygons.SetSize(slot + count);
    for (int p = 0; p < geometry.polygonCount; ++p) {
        if (IsPaintOnMaterial(geometry.polygons[p].material))
            paintOnPolygons[slot++] = &geometry.polygons[p];
    }
}

void DeletePartData(PartData* part)
{
    delete part;
}
