/*
 * Steps an empty world for one frame; a crash or exception would fail it.
 */
#include <gtest/gtest.h>
#include "platform/engine/Engine.h"
TEST(Smoke, Builds) { engine::World w; w.Step(0.016f); SUCCEED(); }
