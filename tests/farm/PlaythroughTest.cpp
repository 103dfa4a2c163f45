// The first thing a player does, on the real farm scene from an empty store: drive tractor 0 into
// the plough, tow it to the first fresh field, switch the job on and plough the rows until the job
// is won. The tractor drives itself through its own controls: a small route driver feeds the
// steering and pedal axes every frame, as a player's fingers would.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "farm/machinery/MachineJob.h"
#include "platform/input/Input.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "farm/gameplay/ShopKeys.h"
#include "platform/render/ParticleSystem.h"
#include "tests/farm/FarmTestWorld.h"
#include "tests/farm/RouteDriver.h"

namespace farm {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector3;
using testing::kFrame;
using testing::Leg;
using testing::RouteDriver;

// Where the mid-job picture is kept, when the run is asked to take one.
const char* ShotPath() { return std::getenv("TF_PLAYTHROUGH_SHOT"); }

class Playthrough : public testing::FarmTest {
protected:
    void LoadFarm() {
        world.GetOrAddSystem<engine::InputSystem>();
        world.services.network = engine::NetworkReachability::NotReachable; // no advert cards over the farm
        scenes::RegisterAllScenes(world);
        world.LoadScene(kFarmSceneIndex);
        world.Step(kFrame);
        world.Step(kFrame);
        gm = world.FindObjectOfType<GameManager>();
    }
    bool Press(const std::string& name) {
        GameObject* go = world.Find(name);
        auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
        return button && button->Press();
    }
    std::string PopUpTitle() const {
        engine::Transform* t = gm->FieldPopUpStatus->transform()->GetChild(1)->Find("title");
        return t ? t->gameObject()->GetComponent<engine::Text>()->text : "";
    }
    // The frame as a player sees it, drawn in a window for the moment of the picture.
    void TakeShot(const std::string& path) {
        std::string error;
        std::unique_ptr<engine::Window> window = engine::Window::Open(world, {}, error);
        ASSERT_NE(window, nullptr) << error;
        for (int i = 0; i < 3; ++i) {
            window->PumpEvents();
            world.Step(kFrame);
            window->Present();
        }
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(window->SaveScreenshot(path, error)) << error;
    }
    void Trace(const char* what) const {
        if (!std::getenv("TF_PLAYTHROUGH_TRACE")) return;
        const Vector3 p = gm->ChosenTractor()->transform()->position();
        std::fprintf(stderr, "%8.2f s  %-20s tractor (%.1f, %.1f) %4.1f km/h  job %3.0f%%  time left %d\n",
                     world.time.time, what, p.x, p.z, gm->ChosenTractor()->speed, gm->JobDonePer, GameManager::TimeLeft);
    }

    GameManager* gm = nullptr;
};

TEST_F(Playthrough, FirstPloughingJobFromAnEmptyStore) {
    LoadFarm();
    ASSERT_NE(gm, nullptr);
    engine::VehicleController* tractor = gm->ChosenTractor();
    ASSERT_NE(tractor, nullptr);
    ASSERT_EQ(tractor->gameObject()->name, "Tractor0");
    GameObject* plough = gm->plow.get();
    const int coins = ShopKeys::TotalSC().Get(), xp = keys::TotalXP.Get();
    RouteDriver driver(world, *tractor);

    // Up past the plough, then back into it until it hangs on the tractor.
    ASSERT_TRUE(driver.Drive({{404, 0, 552}, false, 12, 3}));
    driver.Stop();
    ASSERT_TRUE(driver.Drive({{410, 0, 531}, true, 5, 0.5f}, [] { return keys::MachineAttached.Get() == 1; }, 60));
    Trace("hitched");
    driver.Stop();
    ASSERT_EQ(plough->transform()->parent(), tractor->transform());
    EXPECT_EQ(keys::MachineName.Get(), "plowing");
    EXPECT_TRUE(gm->DetachButton->activeSelf());

    // Out of the yard, up the road, along the north lane and in at Field1's gate.
    const std::vector<Leg> toField = {{{394, 0, 545}, false, 12, 4}, {{381, 0, 552}, false, 12, 4},
                                      {{380, 0, 600}, false, 15, 4}, {{377, 0, 630}, false, 12, 4},
                                      {{360, 0, 636}, false, 12, 4}, {{200, 0, 636}, false, 15, 5},
                                      {{132, 0, 636}, false, 12, 4}, {{121, 0, 626}, false, 10, 3},
                                      {{120, 0, 608}, false, 10, 3}};
    // At the gate "MISSION START!" comes up and the tractor is braked to a stop until it is closed.
    auto atGate = [&] { return gm->FieldPopUpStatus->activeSelf(); };
    for (const Leg& leg : toField)
        ASSERT_TRUE(driver.Drive(leg, atGate)) << "on the way to " << leg.to.x << ", " << leg.to.z;
    driver.Stop();
    Trace("in the field");
    EXPECT_LT(Vector3::Distance(plough->transform()->position(), tractor->transform()->position()), 4.f)
        << "the plough came along";
    ASSERT_TRUE(gm->FieldPopUpStatus->activeSelf());
    EXPECT_EQ(PopUpTitle(), "MISSION START!");
    EXPECT_EQ(keys::CurrentJobField.Get(), "Field1");
    EXPECT_EQ(keys::TimerStarts.Get(), 1);
    EXPECT_EQ(tractor->maxSpeed, 10) << "working speed in the field";
    ASSERT_TRUE(Press("ClosePopUpButton"));
    ASSERT_TRUE(Press("plowingButton"));

    // Rows along the field, each over two columns of field parts: down at x = 120, up at 140, down
    // at 160, up at 180, across the top to 100, down, up at 80, and down at 60 if still needed.
    auto over = [&] { return gm->GameWinPanel->activeSelf() || gm->GameOverPanel->activeSelf(); };
    const std::vector<Leg>& rows = testing::Field1PloughRows();
    bool seenAtWork = false;
    for (const Leg& leg : rows) {
        auto stop = [&] {
            if (!seenAtWork && gm->JobDonePer >= 40) {
                seenAtWork = true;
                // Mid-job: the plough works in the field, raising dust, with the job's boxes up.
                EXPECT_EQ(plough->transform()->parent(), tractor->transform());
                GameObject* dust = plough->transform()->Find("Effects")->gameObject();
                EXPECT_TRUE(dust->activeSelf());
                auto* particles = dust->GetComponentInChildren<engine::ParticleSystem>();
                EXPECT_TRUE(particles && particles->particleCount() > 10);
                EXPECT_TRUE(gm->JobPerText->transform()->parent()->gameObject()->activeSelf());
                EXPECT_TRUE(gm->TimeLeftText->transform()->parent()->gameObject()->activeSelf());
                if (const char* path = ShotPath()) TakeShot(path);
            }
            return over();
        };
        ASSERT_TRUE(driver.Drive(leg, stop)) << "row towards " << leg.to.x << ", " << leg.to.z;
        Trace("row");
        if (over()) break;
    }
    driver.Release();
    EXPECT_TRUE(seenAtWork);

    ASSERT_TRUE(gm->GameWinPanel->activeSelf()) << "time ran out at " << gm->JobDonePer << " %";
    EXPECT_EQ(keys::CurrentStatus("Field1").Get(), "soiled");
    EXPECT_EQ(ShopKeys::TotalSC().Get(), coins + 99);
    EXPECT_EQ(keys::TotalXP.Get(), xp + 17);
    EXPECT_EQ(keys::TimerStarts.Get(), 0);
}

// The same run in a window under a virtual display, keeping a picture of the job half done in the
// build folder.
TEST(PlaythroughOnScreen, AMidJobPictureShowsTheWorkAndTheJobsBoxes) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v flock >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or flock is not installed";
    const fs::path shot = fs::path(TF_BIN_DIR).parent_path() / "playthrough" / "mid-job.png";
    fs::remove(shot);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // One virtual display at a time, as the other window tests take it.
    const std::string cmd = "TF_PLAYTHROUGH_SHOT=" + shot.string() +
                            " flock /tmp/tractorfarm-xvfb.lock xvfb-run -a -s '-screen 0 1280x720x24' " + self +
                            " --gtest_filter=Playthrough.FirstPloughingJobFromAnEmptyStore >" +
                            (shot.parent_path() / "run.log").string() + " 2>&1 </dev/null";
    fs::create_directories(shot.parent_path());
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "see " << (shot.parent_path() / "run.log");
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(engine::Screenshot::ReadPng(shot.string(), w, h, rgba, error)) << error;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    std::set<std::uint32_t> colours;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 97)
        colours.insert(std::uint32_t(rgba[i]) << 16 | std::uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "the farm, the tractor and plough, the dust and the interface";
}

} // namespace
} // namespace farm
