#pragma once
// A world for farm tests: a fresh in-memory store, reset process-wide values, exact frames.
#include <gtest/gtest.h>

#include <cstdlib>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShopKeys.h"
#include "platform/ads/AdvertisingManager.h"
#include "platform/engine/Engine.h"

namespace farm::testing {

inline void ResetProcess() {
    engine::PlayerPrefs::ResetStatics();
    GameManager::ResetStatics();
    ShopKeys::ResetStatics();
    ads::AdvertisingManager::ResetStatics();
}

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
