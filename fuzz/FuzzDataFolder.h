#pragma once

#include "foundation/Debug.h"
#include "game/Resourcer.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// A target that goes through the game's registries gets a data folder of this process in the temporary folder:
// DataDir points at it, so the registries' own searches find the input, written afresh for every input under
// the name given. Messages are dropped; a fatal message returns, as the loaders allow. The folder is removed
// when the process ends.
class FuzzDataFolder {
public:
    explicit FuzzDataFolder(const std::string& target)
        : root_(std::filesystem::temp_directory_path() / (target + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(root_ / "Data" / "Cars");
        std::filesystem::create_directories(root_ / "Data" / "Decals");
        DataDir = (root_.string() + "/Data\\").c_str();
        DebugInit([](int, const char*) {});
    }
    FuzzDataFolder(const FuzzDataFolder&) = delete;
    FuzzDataFolder& operator=(const FuzzDataFolder&) = delete;
    ~FuzzDataFolder() { std::filesystem::remove_all(root_); }

    // Replaces the file at relative (below the folder, '/'-separated) by the input's bytes.
    void Write(const std::string& relative, const uint8_t* data, size_t size) const
    {
        const std::filesystem::path path = root_ / relative;
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                    static_cast<std::streamsize>(size));
    }

    // A host path below the folder for files the target writes itself.
    std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

private:
    std::filesystem::path root_;
};
