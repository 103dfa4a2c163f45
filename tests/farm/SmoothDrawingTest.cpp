// The farm's vehicles and the machines they pull are drawn smoothly between physics steps, and the
// vehicle camera follows them where they are drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/MachineJob.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "scenes/FarmScene.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using engine::Vector3;

float Flat(Vector3 v) { return std::hypot(v.x, v.z); }

// Where its targets are while the frame is drawn (LateUpdate), frame by frame.
class DrawnPlaces final : public engine::Component {
public:
    std::vector<engine::Transform*> targets;
    std::vector<std::vector<Vector3>> seen;
    void LateUpdate() override {
        seen.resize(targets.size());
        for (size_t i = 0; i < targets.size(); ++i) seen[i].push_back(targets[i]->position());
    }
};

class SmoothDrawingTest : public testing::FarmTest {};

TEST_F(SmoothDrawingTest, TractorAndHitchedPloughMoveOnEveryFrameAndTheCameraKeepsUp) {
    keys::TutorialID.Set(3); // a later start: no intro holding the tractor
    RegisterFarmScenes(world);
    world.services.network = engine::NetworkReachability::NotReachable;
    world.LoadScene(kFarmSceneIndex);
    Frames(2);
    auto* gm = world.FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    std::vector<engine::GameObject*> moving;
    for (auto* v : world.FindObjectsOfType<engine::VehicleController>()) moving.push_back(v->gameObject());
    for (auto* m : world.FindObjectsOfType<MachineJob>()) moving.push_back(m->gameObject());
    EXPECT_GE(moving.size(), 6u); // a tractor, the harvester, four machines
    for (engine::GameObject* go : moving) {
        auto* body = go->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr) << go->name;
        EXPECT_EQ(body->interpolation, engine::RigidbodyInterpolation::Interpolate) << go->name;
    }
    engine::VehicleController* tractor = gm->ChosenTractor();
    engine::GameObject* plough = gm->plow.get();
    auto* zone = tractor->transform()->Find("AttachZone")->gameObject()->GetComponent<AttachMachine>();
    ASSERT_TRUE(zone->Attach(*plough->GetComponent<MachineJob>()));
    Seconds(2); // the attach's short freeze and brake

    auto* drawn = world.CreateGameObject("Drawn")->AddComponent<DrawnPlaces>();
    auto* camera = world.FindObjectOfType<engine::VehicleCamera>();
    ASSERT_NE(camera, nullptr);
    drawn->targets = {tractor->transform(), plough->transform(), camera->transform()};
    engine::Input::SetAxis("Vertical", 1.f);
    world.StepSeconds(4.0, 1 / 60.f);
    engine::Input::ClearAxis("Vertical");
    ASSERT_GT(tractor->speed, 8.f);
    const size_t n = drawn->seen[0].size();
    ASSERT_GT(n, 24u);
    for (size_t i = n - 18; i < n; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        for (size_t k = 0; k < 2; ++k) { // tractor, plough: no frame without motion, none twice as far
            const auto& s = drawn->seen[k];
            const float step = Flat(s[i] - s[i - 1]), before = Flat(s[i - 1] - s[i - 2]);
            EXPECT_GT(step, 0.6f * before) << k;
            EXPECT_LT(step, 1.6f * before) << k;
        }
        // Seen from the camera the tractor barely moves from one frame to the next.
        const Vector3 now = drawn->seen[0][i] - drawn->seen[2][i], was = drawn->seen[0][i - 1] - drawn->seen[2][i - 1];
        EXPECT_LT(Flat(now - was), 0.05f);
    }
}

} // namespace
} // namespace farm
