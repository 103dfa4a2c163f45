#pragma once
// A world for farm tests: a fresh in-memory store, reset process-wide values, exact frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShopKeys.h"
#include "platform/ads/AdvertisingManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"

namespace farm::testing {

inline void ResetProcess() { engine::ResetProcessState(); }

class FarmTest : public ::testing::Test {
protected:
    FarmTest() {
        ResetProcess();
        engine::Debug::SetQuiet(std::getenv("TF_TEST_LOG") == nullptr);
    }
    ~FarmTest() override {
        engine::Debug::SetQuiet(false);
        ResetProcess();
    }
    void Frames(int n) { world.StepFrames(n, 0.02f); }
    void Seconds(double s) { world.StepSeconds(s, 0.02f); }

    engine::World world;
};

} // namespace farm::testing
