#pragma once

#include <filesystem>

// Makes a folder the process's working folder for the object's life and puts the previous one back when it goes,
// for code that names its files relative to the working folder as the tool chain does.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder);
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
    ~ScopedWorkingFolder();

private:
    std::filesystem::path previous_;
};
