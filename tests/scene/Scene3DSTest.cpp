#include "scene/Scene3DS.h"
#include <gtest/gtest.h>
TEST(Scene3DS, Builds) {}
