#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "scene/Scene3DS.h"
#include "scene/TextureSource3DS.h"

namespace {

// Small blank textures in place of files: maps with an alpha channel (so opacity maps are merged) and grey
// opacity images.
class SmallTextures : public TextureSource3DS {
public:
    Texture* LoadMap(TextureManager& manager, const char* path) override
    {
        if (Texture* held = manager.Find(path)) return held;
        return manager.Add(new Texture(path, 4, 4, 32, TextureManager::kLoadFlags));
    }
    Texture* LoadOpacity(const char* path, int format, std::uint32_t flags) override
    {
        return new Texture(path, 2, 2, format, flags);
    }
};

}  // namespace

// Loads the input as a scene file, evaluates its keys once more, then deletes everything it made.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz_3ds_" + std::to_string(getpid()) + ".3ds");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SmallTextures textures;
    TextureManager manager;
    {
        Scene3DS scene(file.string().c_str(), "maps/", &manager, &textures);
        if (scene.Error() == 0) scene.ApplyKeys(5.5f);
        scene.DeleteAll();
    }
    std::filesystem::remove(file);
    return 0;
}
