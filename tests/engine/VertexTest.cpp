/*
 * Checks that a default Vertex has every field at zero, and that copying one carries over each
 * field: the four Vector3 fields, the word, the extra4 values and the mapping pair.
 */
#include "engine/Vertex.h"

#include <gtest/gtest.h>

namespace {

TEST(VertexTest, EveryFieldStartsAtZero)
{
    const Vertex v;
    for (const Vector3* field : {&v.position, &v.normal, &v.colour, &v.extra3}) {
        EXPECT_EQ(field->x, 0.0f);
        EXPECT_EQ(field->y, 0.0f);
        EXPECT_EQ(field->z, 0.0f);
    }
    EXPECT_EQ(v.word, 0);
    for (float value : v.extra4.values)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(v.mapping.u, 0.0f);
    EXPECT_EQ(v.mapping.v, 0.0f);
}

TEST(VertexTest, CopyTakesEveryField)
{
    Vertex v;
    v.position.Set(1.0f, 2.0f, 3.0f);
    v.normal.Set(0.0f, 1.0f, 0.0f);
    v.colour.Set(0.5f, 0.25f, 0.125f);
    // A negative word shows that the copy keeps the sign and is not read back from the default.
    v.word = -7;
    v.extra4.values = {4.0f, 5.0f, 6.0f, 7.0f};
    v.extra3.Set(8.0f, 9.0f, 10.0f);
    v.mapping.Set(0.25f, 0.75f);

    const Vertex copy = v;
    EXPECT_EQ(copy.position, v.position);
    EXPECT_EQ(copy.normal, v.normal);
    EXPECT_EQ(copy.colour, v.colour);
    EXPECT_EQ(copy.word, -7);
    EXPECT_EQ(copy.extra4.values, v.extra4.values);
    EXPECT_EQ(copy.extra3, v.extra3);
    EXPECT_EQ(copy.mapping.u, 0.25f);
    EXPECT_EQ(copy.mapping.v, 0.75f);
}

} // namespace
