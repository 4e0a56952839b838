#include "image/ImageCodecRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/Image.h"
#include "image/ImageCodec.h"

namespace {

struct MatchCase {
    const char* name;
    const char* fileName;
    const char* extensions;
    bool matches;
};

const MatchCase kMatchCases[] = {
    {"plain", "car.bmp", ".bmp", true},
    {"capitals", "CAR.BMP", ".bmp", true},
    {"second entry", "photo.JPEG", ".jpg;.jpeg", true},
    {"entry begins the extension", "pic.ham8", ".iff;.lbm;.ham", true},
    {"entry begins a longer extension", "car.bmpx", ".bmp", true},
    {"other extension", "car.tga", ".bmp", false},
    {"name without a dot", "bmp", ".bmp", false},
    {"name that is its extension", ".bmp", ".bmp", true},
    {"last dot wins", "car.tga.bmp", ".bmp", true},
    {"dotted folder, plain file", "Data.old\\car", ".old", false},
    {"dotted folder with slash", "Data.bmp/car", ".bmp", false},
    {"drive colon", "C:car", "", false},
    {"empty list takes every name", "car", "", true},
    {"name ends inside the entry", "car.bm", ".bmp", false},
    // Running out of the name ends the whole comparison, even when a later entry would fit.
    {"name ends inside an earlier entry", "car.bm", ".bmp;.b", false},
    {"mismatch moves to the next entry", "car.b", ".x;.b", true},
    {"code page 437 capitals", "car.\x8E\x8F\x99", ".\x84\x86\x94", true},
    {"null name", nullptr, ".bmp", false},
    {"null list", "car.bmp", nullptr, false},
};

TEST(ImageCodecRegistry, MatchesExtension)
{
    for (const MatchCase& c : kMatchCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageCodecRegistry::MatchesExtension(c.fileName, c.extensions), c.matches);
    }
}

// Lookup walks the registration order backwards (JPEG, PCX, TGA, BMP, GIF, PNG, PPM, CEL, IFF/ILBM, Sun raster
// registered in that order). Codecs arrive one at a time, so this pins the relative order of those present and
// that each appears once.
TEST(ImageCodecRegistry, LookupOrderIsTheReverseOfRegistration)
{
    const std::vector<std::string> lookupOrder = {
        ".ras;.sun", ".iff;.lbm;.ham;.ham8;.ilbm;.ehb", ".cel", ".ppm", ".png", ".gif", ".bmp", ".tga", ".pcx",
        ".jpg;.jpeg",
    };
    ImageCodecRegistry::RegisterBuiltinCodecs();
    ImageCodecRegistry::RegisterBuiltinCodecs();
    const std::vector<const ImageCodec*> codecs = ImageCodecRegistry::LookupOrder();
    ASSERT_FALSE(codecs.empty());
    size_t next = 0;
    for (const ImageCodec* codec : codecs) {
        SCOPED_TRACE(codec->Extensions());
        while (next < lookupOrder.size() && lookupOrder[next] != codec->Extensions()) ++next;
        ASSERT_LT(next, lookupOrder.size()) << "registered out of order, twice, or not a built-in codec";
        ++next;
    }
    EXPECT_EQ(ImageCodecRegistry::Find("picture.BMP")->Extensions(), std::string(".bmp"));
    for (const char* name : {"picture.xbm", "picture.xpm", "picture.xwd"}) {
        EXPECT_EQ(ImageCodecRegistry::Find(name), nullptr) << name;
    }
}

TEST(ImageCodecRegistry, NamesNoCodecClaimsFailToLoad)
{
    struct Case {
        const char* name;
        const char* fileName;
        int error;
    };
    const Case cases[] = {
        {"unknown extension", "picture.abc", Image::kCouldNotRetrieve},
        {"no extension", "picture", Image::kCouldNotRetrieve},
        {"dotted folder", "Data.bmp\\picture", Image::kCouldNotRetrieve},
        {"null name", nullptr, Image::kInvalidParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(c.fileName);
        EXPECT_EQ(image.Error(), c.error);
        EXPECT_EQ(image.Pixels(), nullptr);
    }
    Image unclaimed("picture.abc");
    EXPECT_EQ(unclaimed.Valid(), 0);

    Image image(1, 1, 24);
    EXPECT_EQ(image.Save("picture.abc"), 0);
    EXPECT_TRUE(image.IsOk());
    EXPECT_EQ(image.Save(nullptr), 0);
    EXPECT_EQ(image.Error(), Image::kInvalidParameters);
}

} // namespace
