// Pictures of the living fields, kept in the build folder on every run: a sprayed field with its
// workers at work, and a field half ploughed with the ploughed ground behind the plough.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "farm/fields/FarmerAnimation.h"
#include "farm/machinery/MachineJob.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Window.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "tests/app/WindowRun.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;

const char* ShotFolder() { return std::getenv("TF_LIVING_SHOTS"); }

class LivingFieldsShots : public testing::FarmTest {
protected:
    void SetUp() override {
        if (!ShotFolder()) GTEST_SKIP() << "taken by LivingFieldsOnScreen under a virtual display";
    }
    void Load() {
        keys::TutorialID.Set(2); // a player past the first hints: no intro flight over the farm
        gm = OpenFarm();
    }
    // The picture from a camera of the test's own, looking from `from` at `at`.
    void Shot(const std::string& name, Vector3 from, Vector3 at) {
        auto* follow = world.FindObjectOfType<engine::VehicleCamera>();
        ASSERT_NE(follow, nullptr);
        follow->SetEnabled(false);
        GameObject* intro = world.Find("AnimationCam"); // the first start's flight would film instead
        ASSERT_TRUE(!intro || !intro->activeInHierarchy());
        follow->transform()->SetPosition(from);
        follow->transform()->SetRotation(engine::Quaternion::LookRotation((at - from).normalized()));
        std::string error;
        std::unique_ptr<engine::Window> window = engine::Window::Open(world, {}, error);
        ASSERT_NE(window, nullptr) << error;
        for (int i = 0; i < 3; ++i) {
            window->PumpEvents();
            world.Step(0.02f);
            window->Present();
        }
        const fs::path path = fs::path(ShotFolder()) / name;
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(window->SaveScreenshot(path.string(), error)) << error;
    }
    GameManager* gm = nullptr;
};

TEST_F(LivingFieldsShots, SprayedFieldWithWorkersAtWork) {
    keys::CurrentStatus("Field1").Set("sprayed");
    Load();
    ASSERT_NE(gm, nullptr);
    // The tractor waits at the gate, behind the camera: far-off workers are culled.
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    tractor->GetComponent<engine::Rigidbody>()->isKinematic = true;
    tractor->transform()->SetPosition({131, 0.3f, 645});
    // Until most of them are at work at a stop.
    const auto workers = world.Find("Field1")->GetComponentsInChildren<FarmerAnimation>();
    ASSERT_FALSE(workers.empty());
    auto working = [&] {
        int n = 0;
        for (auto* w : workers) n += !w->NotDoingWork;
        return n;
    };
    for (int i = 0; i < 1500 && working() < 3; ++i) Frames(1);
    EXPECT_GE(working(), 3);
    Seconds(1.1); // into the work: bent to the ground, the can out
    Shot("sprayed-field-workers.png", {131, 3.4f, 627}, {131, 0.2f, 605});
}

TEST_F(LivingFieldsShots, FieldMidPloughing) {
    keys::MachineAttached.Set(1); // the plough hangs on tractor 0 from the start
    keys::MachineName.Set("plowing");
    keys::JobToDo.Set("plowing");
    Load();
    ASSERT_NE(gm, nullptr);
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    // In at Field1's gate side, heading down the field, the job on, half way down a row.
    tractor->transform()->SetPositionAndRotation({140, 0.3f, 604}, engine::Quaternion::Euler(0, 180, 0));
    Frames(10);
    ASSERT_EQ(keys::CurrentJobField.Get(), "Field1");
    ASSERT_TRUE(Press("ClosePopUpButton"));
    ASSERT_TRUE(Press("plowingButton"));
    engine::Input::SetAxis("Vertical", 1);
    for (int i = 0; i < 3000 && tractor->transform()->position().z > 556; ++i) Frames(1);
    const Vector3 at = tractor->transform()->position();
    EXPECT_LT(at.z, 560.f);
    Shot("mid-ploughing.png", at + Vector3{13, 9, 20}, at + Vector3{0, 0, -6});
    engine::Input::ClearAxis("Vertical");
}

// Runs the pictures above in a window under a virtual display, one display at a time.
TEST(LivingFieldsOnScreen, PicturesOfTheFieldsAreKept) {
    if (!window_run::HaveXvfbAndFlock())
        GTEST_SKIP() << "xvfb-run or flock is not installed";
    const fs::path folder = fs::path(TF_BIN_DIR).parent_path() / "living-fields";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(window_run::RunOwnTestsWindowed("LivingFieldsShots.*", "TF_LIVING_SHOTS", folder))
        << "see " << (folder / "run.log");
    for (const char* name : {"sprayed-field-workers.png", "mid-ploughing.png"}) {
        window_run::Shot shot;
        ASSERT_TRUE(window_run::ReadShot(folder / name, shot)) << name << ": " << shot.error;
        EXPECT_EQ(shot.width, 1280);
        EXPECT_EQ(shot.height, 720);
        EXPECT_GT(shot.Colours(), 200u) << name;
    }
}

} // namespace
} // namespace farm
