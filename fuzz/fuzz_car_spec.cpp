#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzTextLines.h"
#include "torvane/CarSpec.h"

// Torvane's .spec reader over any text: it must come to an end, keep every dependency list inside its slots,
// refuse exactly the texts with a line it cuts (unless it stopped at too many parts first) and return its refusals
// instead of ending the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    CarSpec spec;
    const std::vector<SpecRefusal> refusals = ReadCarSpec(in, "Cars\\Fuzz\\", spec);
    if (spec.parts.Count() > static_cast<unsigned>(CarSpec::kMaxParts))
        __builtin_trap();
    bool cut = false;
    bool stopped = false;
    for (const SpecRefusal& refusal : refusals) {
        cut = cut || refusal.kind == SpecRefusal::Kind::kCutLine;
        stopped = stopped || refusal.kind == SpecRefusal::Kind::kTooManyParts;
    }
    if (cut != HasCutLine(text) && !stopped)
        __builtin_trap();
    for (const SpecRefusal& refusal : refusals)
        SpecRefusalText(refusal, spec, "Data\\Cars\\Fuzz\\Fuzz.spec");
    return 0;
}
