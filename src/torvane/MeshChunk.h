#pragma once

#include "foundation/PtrArray.h"

class Material;
class Mesh;
class TagFileWriter;

// The mesh record under tag: MESH_NUMPOLYS, MESH_NUMVERTS, MESH_NAME ("NULL" without a name), MESH_INDEX,
// MESH_LOC (position), MESH_MATRIXX, MESH_MATRIXY, MESH_MATRIXZ (x, y, z of rows 0 to 2 of the local matrix), one
// MESH_VERT per vertex, then one MESH_POLY per polygon, the polygons' materials as indexes into materials.
void WriteMeshChunk(TagFileWriter& writer, int tag, const Mesh& mesh, int index, const PtrArray<Material>& materials);
