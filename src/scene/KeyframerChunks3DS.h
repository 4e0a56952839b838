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
