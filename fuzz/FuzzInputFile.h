#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Readers that open files by name get each input through one file of this process in the temporary folder,
// written afresh for every input (rewriting a truncated file makes some file systems flush it to disk) and
// removed when the process ends.
class FuzzInputFile {
public:
    FuzzInputFile(const std::string& target, const std::string& extension = "")
        : path_((std::filesystem::temp_directory_path() / (target + "_" + std::to_string(::getpid()) + extension))
                    .string())
    {
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;
    ~FuzzInputFile() { std::filesystem::remove(path_); }

    // Replaces the file by the input's bytes; the answer is its path.
    const std::string& Write(const uint8_t* data, size_t size) const
    {
        std::filesystem::remove(path_);
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                     static_cast<std::streamsize>(size));
        return path_;
    }

private:
    std::string path_;
};
