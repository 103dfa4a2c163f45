#pragma once
// A world for farm tests: a fresh in-memory store, reset process-wide values, exact frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShopKeys.h"
#include "platform/ads/AdvertisingManager.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"

namespace farm::testing {

inline void ResetProcess() { engine::ResetProcessState(); }

// Presses the button on the object of that name as a tap would; false when there is none to press.
inline bool PressButton(engine::World& world, const std::string& name) {
    engine::GameObject* go = world.Find(name);
    auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
    return button && button->Press();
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
    bool Press(const std::string& name) { return PressButton(world, name); }

    // The farm as the program opens it, offline so no advert card covers it, built and started;
    // its manager.
    GameManager* OpenFarm() {
        world.GetOrAddSystem<engine::InputSystem>();
        world.services.network = engine::NetworkReachability::NotReachable;
        scenes::RegisterAllScenes(world);
        world.LoadScene(kFarmSceneIndex);
        Frames(2);
        return world.FindObjectOfType<GameManager>();
    }

    engine::World world;
};

} // namespace farm::testing
