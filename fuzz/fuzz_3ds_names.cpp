#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "spindrel/model/ObjectNames3ds.h"

// Writes the input to a file of its own and reads its object names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz_3ds_names_" + std::to_string(getpid()) + ".3ds");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::ostringstream lines;
    Load3dsObjectNames(file.string().c_str(), lines);
    std::filesystem::remove(file);
    return 0;
}
