#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder below the system's temporary folder, removed with everything in it when the object goes.
// Tests build their file trees in it with plain standard-library calls.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return path_; }

    // Creates the file at relative (its folders too) holding exactly contents; returns its full path.
    std::filesystem::path WriteFile(std::string_view relative, std::string_view contents) const;
    std::filesystem::path WriteFile(std::string_view relative, std::span<const std::uint8_t> contents) const;
    std::filesystem::path MakeFolder(std::string_view relative) const;
    // The whole contents of the file at relative; empty when it cannot be read.
    std::string ReadFile(std::string_view relative) const;
    std::vector<std::uint8_t> ReadBytes(std::string_view relative) const;

private:
    std::filesystem::path path_;
};
