#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "torvane/CarSpec.h"

// Torvane's .spec reader over any text: it must come to an end, keep every dependency list inside its slots and
// return its refusals instead of ending the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CarSpec spec;
    const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Fuzz\\", spec);
    if (spec.parts.Count() > static_cast<unsigned>(CarSpec::kMaxParts))
        __builtin_trap();
    for (const SpecRefusal& refusal : refusals)
        SpecRefusalText(refusal, spec, "Data\\Cars\\Fuzz\\Fuzz.spec");
    return 0;
}
