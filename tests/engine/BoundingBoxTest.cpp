/*
 * Checks that a new BoundingBox has zero fields and both unset marks, and that each mark setter
 * ORs its bit into flags without clearing others.
 */
#include "engine/BoundingBox.h"

#include <gtest/gtest.h>

namespace {

TEST(BoundingBoxTest, NewBoxIsZeroWithBothUnsetMarks)
{
    const BoundingBox box;
    EXPECT_EQ(box.flags, 3u);
    EXPECT_EQ(box.min, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.max, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.radius, 0.0f);
}

TEST(BoundingBoxTest, MarksAreSetWithoutClearingOtherBits)
{
    struct Case {
        const char* name;
        void (BoundingBox::*mark)();
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"empty", &BoundingBox::SetEmpty, 0x13u},
        {"bit 0", &BoundingBox::SetBit0, 0x11u},
        {"bit 1", &BoundingBox::SetBit1, 0x12u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoundingBox box;
        // 0x10 stands for an unrelated bit, so each result is 0x10 ORed with the mark; SetEmpty
        // gives 0x13, both low bits.
        box.flags = 0x10u;
        (box.*c.mark)();
        EXPECT_EQ(box.flags, c.expected);
    }
}

} // namespace
