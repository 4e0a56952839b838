#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzTextLines.h"
#include "image/Image.h"
#include "torvane/DecalText.h"

// Reads the input as a decal description text; pictures are small blank images, no file is read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::unique_ptr<Image>> pictures;
    const PackTextSource source{"Data\\", "Fuzz", "Data\\Decals/Fuzz/Fuzz.txt", [&](const QenStr&) {
                                    pictures.push_back(std::make_unique<Image>(2, 2, 24));
                                    return pictures.back().get();
                                }};
    OwnedPtrArray<DevDecal> decals(0, DeleteItem<DevDecal>);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    // A text read without refusal has no line that the reader cut.
    if (ReadDecalText(in, source, decals).IsEmpty() && HasCutLine(text))
        __builtin_trap();
    return 0;
}
