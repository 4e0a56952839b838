/*
 * Creates a uniquely named folder under the system temporary folder and removes the whole tree
 * when destroyed. Files are read and written by paths relative to that folder. The write helpers
 * throw on failure, while the read helpers return empty results instead.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quorrel-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder,
    // so the edited pattern becomes the path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::WriteFile(std::string_view relative, std::string_view contents) const
{
    const std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Checking the flush also catches a file that failed to open, because the stream is then
    // already in a failed state.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::filesystem::path TempFolder::WriteFile(std::string_view relative, std::span<const std::uint8_t> contents) const
{
    return WriteFile(relative, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()));
}

std::filesystem::path TempFolder::MakeFolder(std::string_view relative) const
{
    const std::filesystem::path folder = path_ / relative;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string TempFolder::ReadFile(std::string_view relative) const
{
    const std::filesystem::path file = path_ / relative;
    std::error_code error;
    // A missing path or a folder reads as empty, the same as an empty file.
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> TempFolder::ReadBytes(std::string_view relative) const
{
    const std::string contents = ReadFile(relative);
    return {contents.begin(), contents.end()};
}
