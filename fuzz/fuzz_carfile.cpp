#include "FuzzInputFile.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Texture.h"
#include "foundation/PtrArray.h"
#include "game/GeometryChunks.h"
#include "game/PartData.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/Tags.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// The car model's full load: the CARDATA block's records through the record readers, into the tables they
// resolve their indexes against.
void LoadCar(TagFileReader& reader)
{
    PtrArray<Texture> textures(0, DeleteItem<Texture>);
    PtrArray<Material> materials(0, DeleteItem<Material>);
    PtrArray<Mesh> autoMeshes(0, DeleteItem<Mesh>);
    PtrArray<Mesh> specMeshes(0, DeleteItem<Mesh>);
    PtrArray<PartData> parts(0, DeletePartData);
    while (reader.NextChunk()) {
        const int tag = reader.Tag();
        if (tag == CD_TEXTURE.Id()) {
            if (std::unique_ptr<Texture> texture = ReadTextureChunk(reader))
                textures.Append(texture.release());
        } else if (tag == CD_MATERIAL.Id()) {
            if (std::unique_ptr<Material> material = ReadMaterialChunk(reader, textures))
                materials.Append(material.release());
        } else if (tag == CD_PARTDATA.Id()) {
            PartData* part = new PartData();
            parts.Append(part);
            part->Load(reader, materials);
        } else if (tag == CD_AUTOMESH.Id()) {
            ReadMeshChunk(reader, autoMeshes, materials);
        } else if (tag == CD_SPECMESH.Id()) {
            ReadMeshChunk(reader, specMeshes, materials);
        } else {
            reader.Skip();
        }
    }
    for (unsigned i = 0; i < parts.Count(); ++i) {
        PartData* part = parts[i];
        if (part->meshIndex >= 0 && static_cast<unsigned>(part->meshIndex) < autoMeshes.Count())
            part->mesh = autoMeshes[static_cast<unsigned>(part->meshIndex)];
        part->CollectPaintOnPolygons();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzInputFile input("fuzz_carfile");
    const std::string& path = input.Write(data, size);
    TagFileReader reader;
    if (reader.Open(path.c_str(), CARFILE.Id()) == 1 && reader.Find(CARDATA.Id()) && reader.HasChildren())
        LoadCar(reader);
    return 0;
}
