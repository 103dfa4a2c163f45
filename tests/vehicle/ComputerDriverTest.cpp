#include <cmath>

#include "VehicleFixture.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/RouteFollower.h"

namespace vehicle_test {
namespace {

struct SourceCase {
    VehicleInputSource source;
    float given;       // pedal handed to the controller
    bool movesOnKeys;  // the held keys move the car
    bool movesOnGiven; // the handed pedal moves the car
};

class InputSourceTable : public VehicleTest, public ::testing::WithParamInterface<SourceCase> {};

// Every car in a race is driven at once: only the player's reads the keyboard.
TEST_P(InputSourceTable, OnlyThePlayersCarReadsTheKeys) {
    const SourceCase& c = GetParam();
    Ground();
    VehicleController* v = Tractor();
    v->inputSource = c.source;
    Seconds(0.5f);
    Input::SetAxis("Vertical", 1);
    Seconds(2);
    EXPECT_EQ(v->speed > 5.f, c.movesOnKeys);
    Input::SetAxis("Vertical", 0);
    v->SetDriveInput(c.given, 0, 0);
    const float z = Z(v);
    Seconds(2);
    EXPECT_EQ(Z(v) - z > 3.f, c.movesOnGiven || c.movesOnKeys);
}

INSTANTIATE_TEST_SUITE_P(Sources, InputSourceTable,
                         ::testing::Values(SourceCase{VehicleInputSource::Player, 1, true, false},
                                           SourceCase{VehicleInputSource::Computer, 1, false, true},
                                           SourceCase{VehicleInputSource::Remote, 1, false, true},
                                           SourceCase{VehicleInputSource::None, 1, false, false}));

TEST_F(VehicleTest, TheGearLabelShowsReverseNeutralAndTheGear) {
    Ground();
    VehicleController* v = Tractor();
    v->inputSource = VehicleInputSource::Computer;
    Seconds(0.5f);
    EXPECT_EQ(v->GearLabel(), "N");
    v->SetDriveInput(1, 0, 0);
    Seconds(0.5f);
    EXPECT_EQ(v->GearLabel(), "1");
    v->maxSpeed = 200;
    v->engineTorque = 3000;
    Seconds(6);
    EXPECT_NE(v->GearLabel(), "1");
    EXPECT_EQ(v->GearLabel(), std::to_string(v->currentGear + 1));
    v->SetDriveInput(-1, 0, 0);
    Seconds(8);
    EXPECT_EQ(v->GearLabel(), "R");
}

// A 120 m by 60 m oval of straight pieces and round ends.
std::vector<Vector3> Oval() {
    std::vector<Vector3> pts;
    for (int i = 0; i < 48; ++i) {
        const float a = static_cast<float>(i) / 48.f * 2.f * Mathf::PI;
        pts.push_back({std::sin(a) * 30.f, 0, std::cos(a) * 60.f});
    }
    return pts;
}

TEST_F(VehicleTest, TheRouteFollowersTargetStaysAheadOnTheRoute) {
    Ground();
    VehicleController* v = Tractor("car", {0, 0.6f, 60});
    world.BeginBuild();
    auto* route = v->gameObject()->AddComponent<RouteFollower>();
    route->route = Oval();
    world.EndBuild();
    Seconds(0.1f);
    EXPECT_NEAR(route->progress, 0.f, 0.5f);
    // At rest the target is lookAhead along the route, facing along it.
    EXPECT_NEAR(Vector3::Distance(route->targetPosition, route->PointAt(route->lookAhead)), 0.f, 0.5f);
    EXPECT_GT(Vector3::Dot(route->targetRotation * Vector3::forward(), route->DirectionAt(route->lookAhead)), 0.99f);
    // Moved three quarters round, the follower finds it there.
    v->GetComponent<Rigidbody>()->SetPosition(route->PointAt(route->routeLength() * 0.75f) + Vector3{0, 0.6f, 0});
    route->Relocate();
    EXPECT_NEAR(route->progress, route->routeLength() * 0.75f, 1.f);
    // Wrapping: the point past the end is the start again.
    EXPECT_LT(Vector3::Distance(route->PointAt(route->routeLength() + 1.f), route->PointAt(1.f)), 0.01f);
}

TEST_F(VehicleTest, TheComputerDriverLapsTheRouteAndHoldsWhenTold) {
    Ground();
    VehicleController* v = Tractor("car", {0, 0.6f, 60});
    v->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    v->maxSpeed = 70;
    v->engineTorque = 2500;
    world.BeginBuild();
    auto* route = v->gameObject()->AddComponent<RouteFollower>();
    route->route = Oval();
    auto* driver = v->gameObject()->AddComponent<ComputerDriver>();
    driver->cornerSpeed = 30;
    driver->hold = true;
    world.EndBuild();
    Input::SetAxis("Vertical", 1); // the keys are not the computer's
    Seconds(2);
    EXPECT_LT(v->speed, 0.5f);
    driver->hold = false;
    float travelled = 0, worst = 0, last = route->progress;
    for (int i = 0; i < 60 * 50; ++i) {
        world.Step(kStep);
        float d = route->progress - last;
        if (d < -route->routeLength() / 2) d += route->routeLength();
        travelled += d;
        last = route->progress;
        worst = std::max(worst, Vector3::Distance(v->transform()->position(), route->PointAt(route->progress)));
    }
    EXPECT_GT(travelled, route->routeLength() * 2.f); // two laps a minute at least
    EXPECT_LT(worst, 8.f);                             // and on the route all the way
}

} // namespace
} // namespace vehicle_test
