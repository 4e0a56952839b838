#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texture.h"
#include "engine/TextureManager.h"
#include "scene/Scene3DS.h"
#include "scene/TextureSource3DS.h"
#include "support/Scene3dsBytes.h"
#include "support/TempFolder.h"

// Textures without files: every map is a blank square of mapSide pixels in mapFormat, one per path in the
// manager; opacity maps are blank grey squares of opacitySide. Records the paths asked for.
class FakeTextures : public TextureSource3DS {
public:
    Texture* LoadMap(TextureManager& manager, const char* path) override
    {
        maps.push_back(path);
        if (Texture* held = manager.Find(path)) return held;
        const std::string_view name(path);
        const int format = name.size() >= 4 && name.substr(name.size() - 4) == ".TGA" ? tgaFormat : mapFormat;
        return manager.Add(new Texture(path, mapSide, mapSide, format, TextureManager::kLoadFlags));
    }
    bool FindOpacity(const char*) override { return true; }
    Texture* LoadOpacity(const char* path, int format, std::uint32_t flags) override
    {
        opacities.push_back(path);
        auto* texture = new Texture(path, opacitySide, opacitySide, format, flags);
        if (texture->PixelCount() > 0) std::fill(texture->Pixels(), texture->Pixels() + texture->PixelCount(), opacityGrey);
        return texture;
    }

    int mapSide = 4;
    int mapFormat = 16;
    int tgaFormat = 16;  // for maps named *.TGA
    int opacitySide = 4;
    std::uint8_t opacityGrey = 0x80;
    std::vector<std::string> maps;
    std::vector<std::string> opacities;
};

// A scene loaded from bytes written to a fresh folder; DeleteAll when it goes, so every test leaves nothing.
struct LoadedScene {
    explicit LoadedScene(const Scene3dsBytes& bytes, TextureManager* manager = nullptr) : LoadedScene(bytes.Data(), manager) {}
    explicit LoadedScene(const std::vector<std::uint8_t>& bytes, TextureManager* manager = nullptr)
    {
        const std::filesystem::path file = folder.WriteFile("scene.3ds", bytes);
        scene = std::make_unique<Scene3DS>(file.string().c_str(), "maps\\", manager ? manager : &textures, &source);
    }
    ~LoadedScene()
    {
        if (scene) scene->DeleteAll();
    }
    Scene3DS* operator->() const { return scene.get(); }

    TempFolder folder;
    TextureManager textures;
    FakeTextures source;
    std::unique_ptr<Scene3DS> scene;
};
