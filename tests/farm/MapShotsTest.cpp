// Pictures of the map, kept in the build folder on every run: the driving view with the corner
// minimap, and the full-screen map with its legend out and a destination picked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "farm/map/MapController.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/ui/Ui.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/app/WindowRun.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

const char* ShotFolder() { return std::getenv("TF_MAP_SHOTS"); }

class MapShots : public testing::FarmTest {
protected:
    void SetUp() override {
        if (!ShotFolder()) GTEST_SKIP() << "taken by MapOnScreen under a virtual display";
        keys::TutorialID.Set(2); // past the first hints: no intro flight
        // A farm at work: fields in every colour of the legend.
        const std::pair<const char*, const char*> statuses[] = {
            {"Field1", "soiled"}, {"Field2", "seeded"}, {"Field3", "sprayed"}, {"Field4", "harvested"},
            {"Field8", "canstartharvesting"}};
        for (const auto& [field, status] : statuses) keys::CurrentStatus(field).Set(status);
        world.GetOrAddSystem<engine::InputSystem>();
        world.services.network = engine::NetworkReachability::NotReachable;
        scenes::RegisterAllScenes(world);
        world.LoadScene(kFarmSceneIndex);
        Frames(2);
        map = world.FindObjectOfType<MapController>();
        ASSERT_NE(map, nullptr);
    }
    bool Press(const std::string& name) {
        GameObject* go = world.Find(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        return button && button->Press();
    }
    void Shot(const std::string& name) {
        std::string error;
        std::unique_ptr<engine::Window> window = engine::Window::Open(world, {}, error);
        ASSERT_NE(window, nullptr) << error;
        for (int i = 0; i < 3; ++i) {
            window->PumpEvents();
            world.Step(0.02f);
            window->Present();
        }
        const fs::path path = fs::path(ShotFolder()) / name;
        ASSERT_TRUE(window->SaveScreenshot(path.string(), error)) << error;
    }
    MapController* map = nullptr;
};

TEST_F(MapShots, DrivingWithTheCornerMinimap) {
    // On the road south of fields 2 and 4, heading north: the minimap shows them in their colours.
    GameManager* gm = world.FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    tractor->transform()->SetPositionAndRotation({372, 0.3f, 470}, engine::Quaternion::Euler(0, 0, 0));
    engine::Input::SetAxis("Vertical", 1);
    Seconds(3);
    engine::Input::ClearAxis("Vertical");
    Seconds(1);
    Shot("driving-minimap.png");
}

TEST_F(MapShots, FullScreenMap) {
    ASSERT_TRUE(Press("MapButton"));
    ASSERT_TRUE(MapController::IsMapOn);
    ASSERT_TRUE(Press("Field2Button"));
    ASSERT_TRUE(Press("SetMarkerButton"));
    ASSERT_TRUE(Press("LegendButton"));
    Seconds(1.5);
    Shot("full-screen-map.png");
}

// Runs the pictures above in a window under a virtual display, one display at a time.
TEST(MapOnScreen, PicturesOfTheMapAreKept) {
    if (!window_run::HaveXvfbAndFlock())
        GTEST_SKIP() << "xvfb-run or flock is not installed";
    const fs::path folder = fs::path(TF_BIN_DIR).parent_path() / "map";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(window_run::RunOwnTestsWindowed("MapShots.*", "TF_MAP_SHOTS", folder))
        << "see " << (folder / "run.log");
    for (const char* name : {"driving-minimap.png", "full-screen-map.png"}) {
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(folder / name, shot)) << name << ": " << shot.error;
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
        EXPECT_GT(shot.Colours(), 20u) << name;
    }
}

} // namespace
} // namespace farm
