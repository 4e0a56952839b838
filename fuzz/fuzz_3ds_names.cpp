#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzInputFile.h"
#include "spindrel/model/ObjectNames3ds.h"

// Writes the input to a file of its own and reads its object names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzInputFile input("fuzz_3ds_names", ".3ds");
    const std::string& file = input.Write(data, size);
    std::ostringstream lines;
    Load3dsObjectNames(file.c_str(), lines);
    return 0;
}
