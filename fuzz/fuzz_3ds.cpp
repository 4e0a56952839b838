#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInputFile.h"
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
    bool FindOpacity(const char*) override { return true; }
    Texture* LoadOpacity(const char* path, int format, std::uint32_t flags) override
    {
        return new Texture(path, 2, 2, format, flags);
    }
};

}  // namespace

// Loads the input as a scene file, evaluates its keys once more, then deletes everything it made.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzInputFile input("fuzz_3ds", ".3ds");
    const std::string& file = input.Write(data, size);
    SmallTextures textures;
    TextureManager manager;
    {
        Scene3DS scene(file.c_str(), "maps/", &manager, &textures);
        if (scene.Error() == 0) scene.ApplyKeys(5.5f);
        scene.DeleteAll();
    }
    return 0;
}
