/*
 * Writes and reads a part's multi-material record. Material pointers become table indexes, and
 * anything not in the table becomes kPaintOnIndex. The switch list is a raw payload of 32-bit
 * values that the reader decodes as little-endian and always ends with -1.
 */
#include "game/MultiMat.h"

#include "foundation/ByteReader.h"
#include "game/PaintOnMarker.h"
#include "tagfile/ForEachChild.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <algorithm>

namespace {

int MaterialIndex(const Material* material, const PtrArray<Material>& materials)
{
    if (material == nullptr)
        return kPaintOnIndex;
    const int index = materials.IndexOf(material);
    // Both a null entry and an unlisted material are written as kPaintOnIndex, so either one is
    // read back as the paint-on marker.
    return index < 0 ? kPaintOnIndex : index;
}

}  // namespace

bool WriteMultiMatChunk(TagFileWriter& writer, int tag, const MultiMat& multiMat, const PtrArray<Material>& materials)
{
    // Above this count a real index could equal kPaintOnIndex and be read back as the marker.
    if (materials.Count() > static_cast<unsigned>(kPaintOnIndex))
        return false;
    writer.BeginChunk(tag);
    for (unsigned i = 0; i < multiMat.materials.Count(); ++i)
        writer.WriteInt(MMAT_MATERIALINDEX.Id(), MaterialIndex(multiMat.materials[i], materials));
    // The switch list goes out as bare ints inside a nested chunk.
    writer.BeginChunk(MMAT_SWITCHPOLYLIST.Id());
    for (const int32_t value : multiMat.switchPolys) {
        if (value < -1)
            break;
        writer.PutInt(value);
        if (value == -1)
            break;
    }
    writer.EndChunk();
    writer.EndChunk();
    return true;
}

std::unique_ptr<MultiMat> ReadMultiMatChunk(TagFileReader& reader, const PtrArray<Material>& materials)
{
    auto multiMat = std::make_unique<MultiMat>();
    ForEachChild(reader, [&](int tag) {
        if (tag == MMAT_MATERIALINDEX.Id()) {
            int index = 0;
            reader.ReadInt(&index);
            Material* material = nullptr;
            if (index == kPaintOnIndex)
                material = PaintOnMarker();
            else if (index >= 0 && static_cast<unsigned>(index) < materials.Count())
                material = materials[static_cast<unsigned>(index)];
            multiMat->materials.Append(material);
        } else if (tag == MMAT_SWITCHPOLYLIST.Id()) {
            // The payload is bounded by the file, so a buffer of its size is.
            std::vector<uint8_t> bytes(reader.Length() / 4 * 4);
            reader.Read(bytes.data(), bytes.size());
            ByteReader values(bytes.data(), bytes.size());
            std::vector<int32_t> list(bytes.size() / 4);
            for (int32_t& value : list)
                value = values.I32LE();
            // The -1 is appended only when none is present, so a list that already has one keeps
            // its length.
            if (std::find(list.begin(), list.end(), -1) == list.end())
                list.push_back(-1);
            multiMat->switchPolys = std::move(list);
        } else {
            reader.Skip();
        }
    });
    if (reader.Failed())
        return nullptr;
    return multiMat;
}
