#include "image/ImageBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "image/Image.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Contents(const ImageBuffer& buffer)
{
    return Bytes(buffer.begin(), buffer.end());
}

// Leaves a freed block of `size` bytes of 0xA5 behind, which the allocator tends to hand out next (and the
// sanitiser build fills fresh blocks with a pattern of its own), so bytes a buffer fails to write show.
void DirtyHeap(size_t size)
{
    if (size == 0) return;
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xA5, size);
    std::free(block);
}

TEST(ImageBuffer, NewBuffersAreZeroEvenWhereTheLastOneHeldData)
{
    for (size_t size : {size_t{1}, size_t{48}, size_t{4096}, size_t{1} << 20}) {
        SCOPED_TRACE(size);
        DirtyHeap(size);
        EXPECT_EQ(Contents(ImageBuffer(size)), Bytes(size, 0));
    }
    // The gate gives a new buffer each time: one that held data, made smaller and then larger again, is zero.
    ImageBuffer buffer;
    for (int64_t count : {4096, 100, 4096, 5000}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(Image::NewBuffer(count, 3, buffer));
        EXPECT_EQ(Contents(buffer), Bytes(static_cast<size_t>(count) * 3, 0));
        std::memset(buffer.data(), 0xFF, buffer.size());
    }
    ASSERT_TRUE(Image::NewBuffer(0, 4, buffer));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), nullptr);
}

TEST(ImageBuffer, FilledKeepsTheWrittenPrefixAndClearsTheRest)
{
    struct Case {
        const char* name;
        size_t size;
        size_t written;
        size_t reported;
        Bytes expected;
    };
    const Case cases[] = {
        {"all written", 4, 4, 4, {7, 7, 7, 7}},
        {"prefix written", 5, 2, 2, {7, 7, 0, 0, 0}},
        {"nothing written", 3, 0, 0, {0, 0, 0}},
        {"more reported than the size", 3, 3, 10, {7, 7, 7}},
        {"empty", 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyHeap(c.size);
        size_t given = 99;
        const ImageBuffer buffer = ImageBuffer::Filled(c.size, [&](std::span<uint8_t> bytes) {
            given = bytes.size();
            std::fill_n(bytes.begin(), c.written, uint8_t{7});
            return c.reported;
        });
        EXPECT_EQ(given, c.size);
        EXPECT_EQ(Contents(buffer), c.expected);
    }
}

TEST(ImageBuffer, CopiesAndMoves)
{
    const Bytes bytes = {1, 2, 3};
    ImageBuffer copy{std::span<const uint8_t>(bytes)};
    EXPECT_EQ(Contents(copy), bytes);
    ImageBuffer moved = std::move(copy);
    EXPECT_EQ(Contents(moved), bytes);
    EXPECT_TRUE(copy.empty());
    moved = ImageBuffer(2);
    EXPECT_EQ(Contents(moved), (Bytes{0, 0}));
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

} // namespace
