#pragma once

#include "support/TagFileBytes.h"
#include "support/TempFolder.h"
#include "tagfile/TagFileReader.h"
#include "tagfile/TagFileWriter.h"
#include "tagfile/Tags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Shared by the record tests: files written through TagFileWriter into a temporary folder, and encoder-built
// files opened for the record readers.
namespace chunkfiles {

inline uint32_t N(const TagId& tag)
{
    return static_cast<uint32_t>(tag.Id());
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A car file root with VERSION = 1 around whatever body encodes.
template <typename Body>
TagFileBytes CarFile(Body body)
{
    TagFileBytes file;
    file.Begin(N(CARFILE)).Int(N(VERSION), 1);
    body(file);
    file.End();
    return file;
}

class ChunkFileTest : public ::testing::Test {
protected:
    // The bytes of a car file whose root's children after VERSION come from body(writer).
    template <typename Body>
    std::vector<uint8_t> Written(Body body)
    {
        const std::string name = "written" + std::to_string(++files_) + ".car";
        TagFileWriter writer;
        EXPECT_TRUE(writer.Open((folder.Path() / name).string().c_str(), CARFILE.Id()));
        body(writer);
        EXPECT_TRUE(writer.Close());
        return folder.ReadBytes(name);
    }

    // Opens the bytes as a car file, standing before the root's first child.
    void OpenBytes(const std::vector<uint8_t>& bytes)
    {
        const std::string name = "read" + std::to_string(++files_) + ".car";
        ASSERT_EQ(reader.Open(folder.WriteFile(name, bytes).string().c_str(), CARFILE.Id()), 1);
    }
    void OpenBytes(const TagFileBytes& file) { OpenBytes(file.Data()); }

    // Moves to the root's next child with this tag (VERSION and others skipped).
    bool Next(const TagId& tag) { return reader.FindNext(tag.Id()); }

    TempFolder folder;
    TagFileReader reader;

private:
    int files_ = 0;
};

}  // namespace chunkfiles
