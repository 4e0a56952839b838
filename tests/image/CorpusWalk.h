#pragma once

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "image/Image.h"
#include "image/ImageCodec.h"
#include "support/CorpusFiles.h"

// Loads every file of the outside corpus folder `format` with `codec`: each load must end in success or a clean
// failure, and a loaded image must hold exactly its pixels. Returns the number of files loaded.
inline int LoadEveryCorpusFile(ImageCodec& codec, const char* format)
{
    const std::vector<std::filesystem::path> files = CorpusFiles(CorporaRoot() / format);
    int loaded = 0;
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        Image image;
        if (codec.Load(image, file.string().c_str(), nullptr) == 1) {
            ++loaded;
            EXPECT_EQ(image.PixelBytes(), static_cast<size_t>(image.PixelCount()) * image.BytesPerPixel());
        }
    }
    return loaded;
}
