/*
 * Tests how ImageCodecRegistry matches file names to extension lists, the order it looks up its
 * built-in codecs, and what Image does when no codec claims a name. Matching is table-driven
 * through MatchesExtension. The lookup test registers the built-ins twice, reads LookupOrder and
 * resolves names with Find.
 */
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

// Case is ignored, also for code page 437 capitals. An entry only has to begin the name's
// extension, so car.bmpx fits .bmp, and only the text after the last dot counts. A slash,
// backslash or colon in the name defeats a match, so an empty list fits car but not C:car, and a
// null name or a null list fits nothing.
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
// registered in that order); each codec appears once, and XBM, XPM and XWD are never registered.
TEST(ImageCodecRegistry, LookupOrderIsTheReverseOfRegistration)
{
    const std::vector<std::string> lookupOrder = {
        ".ras;.sun", ".iff;.lbm;.ham;.ham8;.ilbm;.ehb", ".cel", ".ppm", ".png", ".gif", ".bmp", ".tga", ".pcx",
        ".jpg;.jpeg",
    };
    // Registering a second time must not add any codec again.
    ImageCodecRegistry::RegisterBuiltinCodecs();
    ImageCodecRegistry::RegisterBuiltinCodecs();
    std::vector<std::string> registered;
    // Collects each codec's Extensions() in the order lookups try them.
    for (const ImageCodec* codec : ImageCodecRegistry::LookupOrder()) registered.push_back(codec->Extensions());
    EXPECT_EQ(registered, lookupOrder);

    struct Case {
        const char* fileName;
        const char* extensions; // null: no codec
    };
    const Case cases[] = {
        {"picture.BMP", ".bmp"},
        {"picture.Ham8", ".iff;.lbm;.ham;.ham8;.ilbm;.ehb"},
        {"picture.sun", ".ras;.sun"},
        {"picture.jpeg", ".jpg;.jpeg"},
        {"picture.xbm", nullptr},
        {"picture.xpm", nullptr},
        {"picture.xwd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Find gives null when no registered list fits the name.
        const ImageCodec* codec = ImageCodecRegistry::Find(c.fileName);
        if (c.extensions == nullptr) {
            EXPECT_EQ(codec, nullptr);
        } else {
            ASSERT_NE(codec, nullptr);
            EXPECT_STREQ(codec->Extensions(), c.extensions);
        }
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
        // An unclaimed or null name leaves the image with an error code and no pixel buffer.
        Image image(c.fileName);
        EXPECT_EQ(image.Error(), c.error);
        EXPECT_EQ(image.Pixels(), nullptr);
    }
    Image unclaimed("picture.abc");
    EXPECT_EQ(unclaimed.Valid(), 0);

    Image image(1, 1, 24);
    // Saving under an unclaimed extension returns 0 but records no error, unlike a null name,
    // which sets kInvalidParameters.
    EXPECT_EQ(image.Save("picture.abc"), 0);
    EXPECT_TRUE(image.IsOk());
    EXPECT_EQ(image.Save(nullptr), 0);
    EXPECT_EQ(image.Error(), Image::kInvalidParameters);
}

} // namespace
