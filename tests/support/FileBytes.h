#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Whole-file reads and writes for tests, byte for byte (no line-end translation).

// The whole contents of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file);
std::string ReadFileText(const std::filesystem::path& file);

// Creates or empties the file and writes the bytes.
void WriteFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
void WriteFileText(const std::filesystem::path& file, const std::string& text);
