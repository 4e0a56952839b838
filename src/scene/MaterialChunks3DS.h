#pragma once

#include "scene/Chunks3DS.h"

// Materials and their maps: the handlers of their chunks, called through the chunk table.
namespace Handler3DS {
bool ReadMaterial(LoadContext3DS& context, ByteReader& data);
bool ReadMaterialName(LoadContext3DS& context, ByteReader& data);
bool ReadDiffuse(LoadContext3DS& context, ByteReader& data);
bool ReadMapName(LoadContext3DS& context, ByteReader& data);
bool ReadTextureMap0(LoadContext3DS& context, ByteReader& data);
bool ReadTextureMap1(LoadContext3DS& context, ByteReader& data);
bool ReadOpacityMap(LoadContext3DS& context, ByteReader& data);
bool ReadTwoSided(LoadContext3DS& context, ByteReader& data);
bool ReadShading(LoadContext3DS& context, ByteReader& data);
bool ReadTransparency(LoadContext3DS& context, ByteReader& data);
bool ReadAdditive(LoadContext3DS& context, ByteReader& data);
}  // namespace Handler3DS

// Once the whole file is read: reads the image of each texture's last opacity map and writes it into the texture's
// alpha bytes. Each map replaces every alpha byte, so the maps before it would not show.
void FinishOpacityMaps3DS(LoadContext3DS& context);
