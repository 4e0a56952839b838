#pragma once

#include "foundation/PtrArray.h"

#include <memory>

class Geometry;
class Material;
class Mesh;
class Polygon;
class TagFileReader;
class TagFileWriter;
class Texture;
struct Vertex;

// Record writers and readers of the engine objects a car file stores. Every record is a container under a tag
// the caller chooses, children in the order each writer lists. References between records are indexes into the
// caller's tables (materials, textures, meshes) in write order; the material index kPaintOnIndex stands for the
// paint-on marker. Readers are called right after NextChunk returned the record's header, enter it only when it
// has children, skip the children they do not know and always leave the reader at the record's end, so the
// caller's walk goes on at the record's sibling. They return the built object or nothing, never a half-built one.

// VERT_LOC (position), VERT_NORMAL (normal).
void WriteVertChunk(TagFileWriter& writer, int tag, const Vertex& vertex);
// Fills position and normal from the record's children.
bool ReadVertChunk(TagFileReader& reader, Vertex& vertex);

// POLY_VERTINDEX1-3 (the corners' indexes in geometry's vertex array), POLY_MAP1-3 (uv1 of the corners), then
// POLY_MATINDEX: kPaintOnIndex for a paint-on material, the material's index in materials when it is there,
// else no chunk. False, writing nothing, for a polygon of fewer than 3 corners or one whose corners are not in
// geometry's vertex array.
bool WritePolyChunk(TagFileWriter& writer, int tag, const Polygon& polygon, const Geometry& geometry,
                    const PtrArray<Material>& materials);
// Fills uv1 of corners 0-2 and the material (the paint-on marker for kPaintOnIndex, materials[index] inside the
// table, null outside it) into polygon, and the three corner indexes into corners.
bool ReadPolyChunk(TagFileReader& reader, Polygon& polygon, int (&corners)[3], const PtrArray<Material>& materials);

// MAT_NAME ("NULL" without a name), MAT_COLOR, MAT_SHADEALPHA (alpha mode), MAT_SHADECOLOR (shading mode),
// MAT_BLENDSRC, MAT_BLENDDST, MAT_ALPHA (opacity), MAT_FLAGS, then MAT_TEXINDEX1 and MAT_TEXINDEX2 for each
// texture that is set and found in textures.
void WriteMaterialChunk(TagFileWriter& writer, int tag, const Material& material, const PtrArray<Texture>& textures);
// A default material with the record's fields: the modes through their setters (which derive the blend flag),
// then MAT_FLAGS stored as read; a texture index outside the table leaves that texture unset.
std::unique_ptr<Material> ReadMaterialChunk(TagFileReader& reader, const PtrArray<Texture>& textures);

// TEX_NAME ("NULL" without a name), TEX_FLAGS (bit 1, the mip-map request, cleared), TEX_BITMAP (the texture's
// first level as a bitmap record).
void WriteTextureChunk(TagFileWriter& writer, int tag, const Texture& texture);
// The texture built from the record's name, flags and bitmap (in the bitmap's own format). Null without a
// TEX_BITMAP or when the last one is refused; a later TEX_BITMAP replaces an earlier one.
std::unique_ptr<Texture> ReadTextureChunk(TagFileReader& reader);

// MESH_NUMPOLYS, MESH_NUMVERTS, MESH_NAME ("NULL" without a name), MESH_INDEX (index), MESH_LOC (position),
// MESH_MATRIXX, MESH_MATRIXY, MESH_MATRIXZ (x, y, z of rows 0-2 of the local matrix), one MESH_VERT per vertex
// and one MESH_POLY per polygon, in array order. False, writing nothing, for a table of more than kPaintOnIndex
// materials or a polygon WritePolyChunk refuses.
bool WriteMeshChunk(TagFileWriter& writer, int tag, const Mesh& mesh, int index, const PtrArray<Material>& materials);

// Reads a mesh record into a new mesh and puts it into meshTable at its MESH_INDEX (a mesh already in that slot
// moves to the first free slot), or at the first free slot when the record has none; returns it. The mesh is
// refused, leaving the table as it was, when a count is negative, (vertices + polygons) x 8 exceeds the record,
// MESH_NUMVERTS is missing or comes twice, a vertex or polygon comes before MESH_NUMVERTS or beyond its count, a
// corner index lies outside the vertex array, or MESH_INDEX lies outside 0-65535. MESH_NUMPOLYS counts only
// before MESH_NUMVERTS. Polygons' materials resolve as ReadPolyChunk's.
Mesh* ReadMeshChunk(TagFileReader& reader, PtrArray<Mesh>& meshTable, const PtrArray<Material>& materials);
