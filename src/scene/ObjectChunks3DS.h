#pragma once

#include "scene/Chunks3DS.h"

// Named objects with their meshes, cameras and lights, the value chunks lights and cameras read (colour, ranges,
// intensity) and the fog, whose colour chunk is the lights' one: the handlers, called through the chunk table.
namespace Handler3DS {
bool ReadColor(LoadContext3DS& context, ByteReader& data);
bool ReadOuterRange(LoadContext3DS& context, ByteReader& data);
bool ReadInnerRange(LoadContext3DS& context, ByteReader& data);
bool ReadIntensity(LoadContext3DS& context, ByteReader& data);
bool ReadFog(LoadContext3DS& context, ByteReader& data);
bool ReadFogFlag(LoadContext3DS& context, ByteReader& data);
bool ReadObject(LoadContext3DS& context, ByteReader& data);
bool ReadCamera(LoadContext3DS& context, ByteReader& data);
bool ReadRanges(LoadContext3DS& context, ByteReader& data);
bool ReadLight(LoadContext3DS& context, ByteReader& data);
bool ReadTrimesh(LoadContext3DS& context, ByteReader& data);
bool ReadVertices(LoadContext3DS& context, ByteReader& data);
bool ReadPolygons(LoadContext3DS& context, ByteReader& data);
bool ReadMapping(LoadContext3DS& context, ByteReader& data);
bool ReadMaterialAssign(LoadContext3DS& context, ByteReader& data);
bool ReadMatrix(LoadContext3DS& context, ByteReader& data);
}  // namespace Handler3DS

// Completes every mesh the load made, once the whole file has been read: a mesh with pivot chunks moves by minus
// each of them in file order (or, beyond a budget of work for the whole load that only crafted files reach, by
// minus their sum), then a mesh that has vertices and faces, or was moved, gets its normals and bounds.
// Each mesh's normals are worked out once, after every move.
void FinishMeshes3DS(LoadContext3DS& context);
