/*
 * Checks that a default Vector2 is zero, and that subtraction, Set and indexing (0 for u, 1 for v)
 * each change its components.
 */
#include "engine/Vector2.h"

#include <gtest/gtest.h>

namespace {

TEST(Vector2Test, ConstructSetSubtractAndIndex)
{
    const Vector2 empty;
    EXPECT_EQ(empty.u, 0.0f);
    EXPECT_EQ(empty.v, 0.0f);

    Vector2 p(1.5f, -2.0f);
    p -= Vector2(0.5f, 1.0f);
    EXPECT_EQ(p.u, 1.0f);
    EXPECT_EQ(p.v, -3.0f);

    p.Set(0.25f, 0.75f);
    p[1] = 4.0f;
    EXPECT_EQ(p[0], 0.25f);
    EXPECT_EQ(p.v, 4.0f);
}

} // namespace
