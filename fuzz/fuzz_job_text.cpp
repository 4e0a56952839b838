#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzTextLines.h"
#include "image/Image.h"
#include "torvane/JobPack.h"
#include "torvane/JobText.h"

// Reads the input as a job text and collects its phase pictures; pictures are small blank images, no file is
// read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::unique_ptr<Image>> pictures;
    const PackTextSource source{"Data\\", "Fuzz", "Data\\Jobs\\Fuzz\\fuzz.job", [&](const QenStr&) {
                                    pictures.push_back(std::make_unique<Image>(2, 2, 24));
                                    return pictures.back().get();
                                }};
    OwnedPtrArray<DevJob> jobs(0, DeleteItem<DevJob>);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    // A text read without refusal has no line that the reader cut.
    if (ReadJobText(in, source, jobs).IsEmpty() && HasCutLine(text))
        __builtin_trap();
    PtrArray<Image> images(0, NoDelete<Image>);
    CollectJobImages(jobs, images);
    return 0;
}
