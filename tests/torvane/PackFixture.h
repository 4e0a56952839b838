#pragma once

#include "game/ModelFixture.h"
#include "game/Resourcer.h"
#include "image/Image.h"
#include "torvane/DecalPack.h"
#include "torvane/JobPack.h"
#include "torvane/PackText.h"

#include <map>
#include <set>
#include <memory>
#include <string>

// ModelFixture's data folder, messages and registries, with the resource loader and the packs' lists emptied
// around every test.
class PackFixture : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        Resourcer::Reset();
        ResetDecalList();
        ResetJobLists();
    }

    void TearDown() override
    {
        ResetJobLists();
        ResetDecalList();
        Resourcer::Reset();
        ModelFixture::TearDown();
    }

    // The fatal messages so far, without the "(file:line) " each begins with.
    static std::vector<std::string> Fatals()
    {
        std::vector<std::string> fatals;
        for (const auto& [level, message] : Messages()) {
            if (level != 1)
                continue;
            const size_t close = message.find(") ");
            fatals.push_back(message[0] == '(' && close != std::string::npos ? message.substr(close + 2) : message);
        }
        return fatals;
    }
};

// A picture loader for the text readers that reads no file: each path gets one blank image of its own (the same
// object when the path comes again, as the resource loader does), and the paths asked for are kept in order.
class FakePictures {
public:
    PictureLoader Loader()
    {
        return [this](const QenStr& path) -> Image* {
            asked.push_back(path.c_str());
            if (refuse.count(path.c_str()) != 0)
                return nullptr;
            std::unique_ptr<Image>& image = images[path.c_str()];
            if (!image)
                image = std::make_unique<Image>(2, 2, 24);
            return image.get();
        };
    }

    // The path an image was made for; "" for an image that is not one of these.
    std::string PathOf(const Image* image) const
    {
        for (const auto& [path, made] : images) {
            if (made.get() == image)
                return path;
        }
        return "";
    }

    std::vector<std::string> asked;
    // Paths whose picture cannot be had (the loader gives null).
    std::set<std::string> refuse;
    std::map<std::string, std::unique_ptr<Image>> images;
};
