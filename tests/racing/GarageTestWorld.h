#pragma once
// A world for the racing kit's tests: a fresh in-memory store, emptied whole-run records and the
// real garage scene from its builder and data, stepped with exact frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"
#include "racing/garage/AudioData.h"
#include "racing/garage/InputData.h"
#include "racing/garage/Mako_GarageManager.h"
#include "racing/garage/OpponentVehicles.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/StoredValues.h"
#include "racing/garage/VehicleColourData.h"
#include "scenes/RacingScenes.h"

namespace racing::testing {

inline void ResetProcess() { engine::ResetProcessState(); }

class GarageTest : public ::testing::Test {
protected:
    GarageTest() {
        ResetProcess();
        engine::Debug::SetQuiet(std::getenv("TF_TEST_LOG") == nullptr);
        RegisterRacingScenes(world);
    }
    ~GarageTest() override {
        engine::Debug::SetQuiet(false);
        ResetProcess();
    }

    // Opens the garage on whatever the store holds now and lets its start-up run.
    Mako_GarageManager& Open() {
        EXPECT_TRUE(world.LoadScene("Garage"));
        Frames(2);
        gm = world.FindObjectOfType<Mako_GarageManager>();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }
    void Frames(int n) { world.StepFrames(n, 0.02f); }
    // Clicks an active, usable button as a player would.
    void Press(const std::string& name) {
        engine::GameObject* go = world.Find(name);
        ASSERT_NE(go, nullptr) << name;
        auto* b = go->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->Press()) << name << " is not usable";
        Frames(1);
    }
    bool Active(const std::string& name) const { return world.Find(name) != nullptr; }
    bool Usable(const std::string& name) const {
        engine::GameObject* go = world.Find(name);
        auto* b = go ? go->GetComponent<engine::Button>() : nullptr;
        return b && b->IsUsable();
    }
    std::string TextOf(const engine::Ref<engine::Text>& t) const { return t ? t->text : "(none)"; }

    engine::World world;
    Mako_GarageManager* gm = nullptr;
};

} // namespace racing::testing
