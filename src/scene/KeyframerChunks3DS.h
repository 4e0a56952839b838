#pragma once

#include "scene/Chunks3DS.h"

// The keyframer: node ids and headers, dummies, targets, pivots and the key tracks. The handlers, called through
// the chunk table.
namespace Handler3DS {
bool ReadTime(LoadContext3DS& context, ByteReader& data);
bool ReadTrack(LoadContext3DS& context, ByteReader& data);
bool ReadTargetTrack(LoadContext3DS& context, ByteReader& data);
bool ReadNodeId(LoadContext3DS& context, ByteReader& data);
bool ReadNodeHeader(LoadContext3DS& context, ByteReader& data);
bool ReadDummy(LoadContext3DS& context, ByteReader& data);
bool ReadPivot(LoadContext3DS& context, ByteReader& data);
bool ReadLocationKeys(LoadContext3DS& context, ByteReader& data);
bool ReadRotationKeys(LoadContext3DS& context, ByteReader& data);
bool ReadFovKeys(LoadContext3DS& context, ByteReader& data);
bool ReadRollKeys(LoadContext3DS& context, ByteReader& data);
}  // namespace Handler3DS

// A pivot chunk on a mesh node moves the mesh's vertices by minus the pivot. The pivots of each mesh are summed
// as they are read, and this makes the sums' moves, once per mesh, after the whole file has been read: the cost
// stays one pass over each mesh however many pivot chunks there are.
void MovePivotedMeshes3DS(LoadContext3DS& context);
