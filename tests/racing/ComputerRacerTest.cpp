// Computer cars racing the real circuit: they reach every waypoint and lap in their usual time, and
// what is drawn of them between physics steps stays between the two step poses, turns included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GarageTestWorld.h"
#include "platform/physics/Rigidbody.h"
#include "racing/race/Mako_AIHelper.h"
#include "racing/race/Mako_SceneManager.h"

namespace racing::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

struct Pose {
    Vector3 p;
    Quaternion q;
    int resets = 0;
};

// The angle between two rotations, precise for the small ones between two steps.
double Degrees(Quaternion a, Quaternion b) {
    const Quaternion d = Quaternion::Inverse(a) * b;
    const double v = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return 2 * std::atan2(v, std::fabs(double(d.w))) * 57.29577951308232;
}

// Distance of `p` from the segment a..b.
float OffSegment(Vector3 p, Vector3 a, Vector3 b) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    const float t = len2 > 1e-12f ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return Vector3::Distance(p, a + ab * t);
}

// Each computer car's simulated pose right after each of the last two physics steps.
class StepPoses final : public engine::WorldSystem {
public:
    std::vector<Mako_AIHelper*> helpers;
    std::vector<Pose> before, after;
    void OnFixedStep(float) override {
        before = after;
        after.resize(helpers.size());
        for (size_t i = 0; i < helpers.size(); ++i) {
            auto* body = helpers[i]->GetComponent<engine::Rigidbody>();
            after[i] = {body->position(), body->rotation(), helpers[i]->resets};
        }
    }
};

// Checks in LateUpdate (the drawn pose) that each car lies between its last two step poses.
class DrawnBetween final : public engine::Component {
public:
    StepPoses* poses = nullptr;
    int frames = 0, checked = 0;
    float worstOff = 0, worstTurn = 0; // metres off the step segment, degrees beyond the step turn
    void LateUpdate() override {
        ++frames;
        if (poses->before.size() != poses->helpers.size()) return;
        for (size_t i = 0; i < poses->helpers.size(); ++i) {
            Mako_AIHelper* h = poses->helpers[i];
            const Pose &a = poses->before[i], &b = poses->after[i];
            if (h->resets != b.resets || a.resets != b.resets) continue; // put back on its route: drawn there at once
            engine::Transform* t = h->transform();
            const Vector3 p = t->position();
            const Quaternion q = t->rotation();
            worstOff = std::max(worstOff, OffSegment(p, a.p, b.p));
            worstTurn = std::max(worstTurn, float(Degrees(a.q, q) + Degrees(q, b.q) - Degrees(a.q, b.q)));
            ++checked;
        }
    }
};

struct LapCase {
    const char* what;
    float frame; // seconds
};

class ComputerRacers : public GarageTest, public ::testing::WithParamInterface<LapCase> {};

TEST_P(ComputerRacers, ReachTheirWaypointsLapInTimeAndAreDrawnBetweenSteps) {
    const LapCase& c = GetParam();
    SCOPED_TRACE(c.what);
    keys::CURRENTVERSION.Set("1.04");
    Open();
    RaceData& rd = RaceData::Shared();
    rd.numberOfRacers[0] = rd.racerLimit[0]; // the full field: cars close enough to turn round each other
    rd.raceLaps[0] = 2;
    Mako_SceneManager::computerDrivesPlayer = true;
    ASSERT_TRUE(world.LoadScene("0City Circuit"));
    world.Step(c.frame);
    auto* manager = world.FindObjectOfType<Mako_SceneManager>();
    ASSERT_NE(manager, nullptr);
    auto& poses = world.GetOrAddSystem<StepPoses>();
    for (int i = 0; i < 100 && world.FindObjectsOfType<Mako_AIHelper>().empty(); ++i) world.Step(c.frame); // spawned on the grid
    for (size_t k = 1; k < manager->racerInfo.size(); ++k) poses.helpers.push_back(manager->racerInfo[k].aIHelper.get());
    ASSERT_GE(poses.helpers.size(), 3u);
    auto* drawn = world.CreateGameObject("Drawn")->AddComponent<DrawnBetween>();
    drawn->poses = &poses;

    // Waypoints each computer car reaches before its finish (each report that moves it on).
    std::vector<int> reached(manager->racerInfo.size(), 0), lastNext(manager->racerInfo.size(), 0);
    std::vector<bool> done(manager->racerInfo.size(), false);
    auto allFinished = [&] {
        for (size_t k = 1; k < manager->racerInfo.size(); ++k)
            if (!manager->racerInfo[k].finishedRace) return false;
        return true;
    };
    for (double t = 0; t < 120 && !allFinished(); t += c.frame) {
        world.Step(c.frame);
        for (size_t k = 1; k < manager->racerInfo.size(); ++k) {
            const RacerInfo& r = manager->racerInfo[k];
            if (done[k] || r.nextWP == lastNext[k]) continue; // driving on after the finish counts no more
            lastNext[k] = r.nextWP;
            ++reached[k];
            done[k] = r.finishedRace;
        }
    }
    float turned = 0;
    for (size_t k = 1; k < manager->racerInfo.size(); ++k) {
        SCOPED_TRACE(manager->racerInfo[k].racerName);
        const RacerInfo& r = manager->racerInfo[k];
        ASSERT_TRUE(r.finishedRace);
        EXPECT_EQ(reached[k], 2 * manager->TotalWaypoints) << "every waypoint of both laps, in order";
        EXPECT_EQ(r.aIHelper->resets, 0) << "never stalled off its route";
        // Two laps took 53.5 to 56.6 s when the turns were set on the pose straight from the frame.
        EXPECT_NEAR(r.finishTime, 55.f, 2.8f);
        turned += r.aIHelper->turned;
    }
    EXPECT_GT(turned, 500.f) << "the cars turned round each other: the check below saw turns";
    EXPECT_GT(drawn->checked, 1000);
    EXPECT_LT(drawn->worstOff, 1e-3f) << "metres off the way between two steps";
    EXPECT_LT(drawn->worstTurn, 0.01f) << "degrees turned beyond the two steps' poses";
}

INSTANTIATE_TEST_SUITE_P(Rates, ComputerRacers,
                         ::testing::Values(LapCase{"60fps", 1 / 60.f}, LapCase{"50fps", 1 / 50.f}, LapCase{"144fps", 1 / 144.f},
                                           LapCase{"30fps", 1 / 30.f}),
                         [](const auto& info) { return std::string("fps") + std::to_string(std::lround(1 / info.param.frame)); });

} // namespace
} // namespace racing::testing
