/*
 * Writes one part model as a tag-file record in the layout PartData::Load reads back.
 */
#include "game/PartDataChunks.h"

#include "engine/Mesh.h"
#include "game/PaintOnMarker.h"
#include "game/PartData.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

namespace {

// Writes ids up to the first negative one or the 16th. A list of k < 16 ids therefore reads back
// as those ids followed by -1, and an empty list becomes an empty chunk.
void WriteDeps(TagFileWriter& writer, int tag, const int (&deps)[PartData::kMaxDeps])
{
    writer.BeginChunk(tag);
    for (const int id : deps) {
        if (id < 0)
            break;
        writer.PutInt(id);
    }
    writer.EndChunk();
}

}  // namespace

bool WritePartDataChunk(TagFileWriter& writer, int tag, const PartData& part, const PtrArray<Material>& materials)
{
    // Checked before any output, so a refused part leaves the writer untouched.
    if (materials.Count() > static_cast<unsigned>(kPaintOnIndex))
        return false;
    writer.BeginChunk(tag);
    writer.WriteInt(PD_ID.Id(), part.id);
    writer.WriteString(PD_NAME.Id(), part.name);
    // Booleans are written as the ints 1 and 0.
    writer.WriteInt(PD_CUSTOM.Id(), part.custom ? 1 : 0);
    writer.WriteInt(PD_REGION.Id(), part.region);
    writer.WriteString(PD_MESHNAME.Id(), part.mesh != nullptr ? QenStr(part.mesh->name.c_str()) : part.meshName);
    writer.WriteFloat(PD_COSTMIN.Id(), part.costMin);
    writer.WriteFloat(PD_COSTMAX.Id(), part.costMax);
    WriteDeps(writer, PD_ATTACHDEP.Id(), part.attachDeps);
    WriteDeps(writer, PD_REMOVEDEP.Id(), part.removeDeps);
    writer.WriteInt(PD_MUTEXCSET.Id(), part.mutexSet);
    writer.WriteInt(PD_AMEA.Id(), part.amea ? 1 : 0);
    writer.WriteInt(PD_VIC.Id(), part.vic ? 1 : 0);
    writer.WriteInt(PD_SPECIAL.Id(), part.special);
    for (unsigned i = 0; i < part.bolts.Count(); ++i) {
        // Null bolt slots are skipped, so the list that is read back holds only real positions.
        if (part.bolts[i] != nullptr)
            writer.WriteVector3(PD_BOLT.Id(), *part.bolts[i]);
    }
    if (part.multiMat)
        WriteMultiMatChunk(writer, PD_MULTIMAT.Id(), *part.multiMat, materials);
    writer.EndChunk();
    return true;
}
