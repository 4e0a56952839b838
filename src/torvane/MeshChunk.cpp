/*
 * Writes one mesh as a single tagged chunk of a tag file: its counts, name, index and placement as
 * plain values, then one nested chunk per vertex and per polygon, all closed by one EndChunk.
 */
#include "torvane/MeshChunk.h"

#include "engine/Geometry.h"
#include "engine/Mesh.h"
#include "game/GeometryChunks.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

void WriteMeshChunk(TagFileWriter& writer, int tag, const Mesh& mesh, int index, const PtrArray<Material>& materials)
{
    // The mesh must have geometry; both counts come from it and bound the two loops below.
    const Geometry& geometry = *mesh.geometry;
    writer.BeginChunk(tag);
    writer.WriteInt(MESH_NUMPOLYS.Id(), geometry.polygonCount);
    writer.WriteInt(MESH_NUMVERTS.Id(), geometry.vertexCount);
    writer.WriteString(MESH_NAME.Id(), QenStr(mesh.name.c_str()));
    writer.WriteInt(MESH_INDEX.Id(), index);
    writer.WriteVector3(MESH_LOC.Id(), mesh.position);
    // Rows 0 to 2 of the local matrix go out through their Vector3 view.
    writer.WriteVector3(MESH_MATRIXX.Id(), static_cast<const Vector3&>(mesh.local[0]));
    writer.WriteVector3(MESH_MATRIXY.Id(), static_cast<const Vector3&>(mesh.local[1]));
    writer.WriteVector3(MESH_MATRIXZ.Id(), static_cast<const Vector3&>(mesh.local[2]));
    for (int i = 0; i < geometry.vertexCount; ++i)
        WriteVertChunk(writer, MESH_VERT.Id(), geometry.vertices[i]);
    for (int i = 0; i < geometry.polygonCount; ++i)
        WritePolyChunk(writer, MESH_POLY.Id(), geometry.polygons[i], geometry, materials);
    writer.EndChunk();
}
