/*
 * Drives a four-wheeled vehicle over flat ground with simulated input and checks how it stands,
 * speeds up, keeps its limits, reverses, brakes, steers and shifts. A typical test makes the
 * ground and the vehicle, sets an input axis or key, runs simulated time and reads the
 * controller's state. Inputs stay as set until changed, so a later phase of a test carries on with
 * the pedal from the one before. Where a speed must be held, it is sampled step by step, because a
 * single reading could miss an overshoot.
 */
#include "VehicleFixture.h"

namespace vehicle_test {
namespace {

// Braking routines read the body's velocity until it is nearly still: a vehicle standing on its
// suspension must read still, not the push its springs give for the next step.
TEST_F(VehicleTest, AVehicleStandingOnItsWheelsReadsAStillVelocity) {
    Ground();
    VehicleController* v = Tractor();
    auto* body = v->GetComponent<Rigidbody>();
    Seconds(2);
    float sum = 0;
    // Fifty steps make one second; averaging a reading from each shows a push from the springs
    // that one lucky reading could miss.
    const int steps = 50;
    for (int i = 0; i < steps; ++i) {
        world.StepSeconds(kStep, kStep);
        sum += body->velocity.magnitude();
    }
    EXPECT_LT(sum / steps, 0.1f) << "on average below where braking stops";
}

TEST_F(VehicleTest, SettlesOnItsWheelsAndAccelerates) {
    Ground();
    VehicleController* v = Tractor();
    Seconds(1);
    // The ground's top is at y = 0 and the vehicle is made at 0.6, so a height of 0.25 to 0.55
    // means it has come down onto its springs.
    EXPECT_NEAR(v->transform()->position().y, 0.4f, 0.15f) << "resting on the suspension";
    EXPECT_LT(v->speed, 0.5f);
    EXPECT_TRUE(v->neutralGear);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(v->raycastVehicle()->state(i).grounded);
    float z0 = Z(v);
    Input::SetAxis("Vertical", 1);
    Seconds(0.2f); // still gathering speed; the 15 km/h limit comes before 1 s
    float early = v->speed;
    Seconds(2.8f);
    EXPECT_GT(early, 3.f);
    EXPECT_GT(v->speed, early);
    EXPECT_GT(Z(v) - z0, 5.f);
    EXPECT_EQ(v->direction, 1);
    EXPECT_FALSE(v->neutralGear);
    // The wheel visuals ride on the hubs and spin with the travel.
    const WheelState& s = v->raycastVehicle()->state(0);
    // Visuals and simulated wheels share an index, so wheel 0 is compared with its own hub.
    Transform* wheel = v->wheels[0].wheel.get();
    EXPECT_LT(Vector3::Distance(wheel->position(), s.position), 1e-4f);
    EXPECT_GT(s.angularVelocity, 1.f);
    EXPECT_GT(Quaternion::Angle(wheel->rotation(), v->transform()->rotation()), 0.1f);
}

class TopSpeed : public VehicleTest, public ::testing::WithParamInterface<float> {};

TEST_P(TopSpeed, HeldWithinFivePercent) {
    const float limit = GetParam();
    Ground();
    VehicleController* v = Tractor();
    v->maxSpeed = limit;
    Seconds(0.5f);
    Input::SetAxis("Vertical", 1);
    Seconds(8);
    float lo = 1e9f, hi = 0;
    // Two seconds of samples follow the eight of driving; for a limit of 15 both extremes have to
    // lie between 14.25 and 15.75.
    for (int i = 0; i < 100; ++i) {
        Seconds(kStep);
        lo = std::min(lo, v->speed);
        hi = std::max(hi, v->speed);
    }
    EXPECT_GE(lo, limit * 0.95f);
    EXPECT_LE(hi, limit * 1.05f);
}

INSTANTIATE_TEST_SUITE_P(FarmLimits, TopSpeed, ::testing::Values(15.f, 10.f, 5.f));

TEST_F(VehicleTest, LoweringTheLimitWhileDrivingSlowsTheVehicle) {
    Ground();
    VehicleController* v = Tractor();
    v->maxSpeed = 15;
    Input::SetAxis("Vertical", 1);
    Seconds(6);
    // Ends the test if the vehicle is not yet fast, since a low speed later would then prove
    // nothing about slowing down.
    ASSERT_GT(v->speed, 14.f);
    v->maxSpeed = 5; // the machine entered a field
    Seconds(3);
    EXPECT_LE(v->speed, 5.25f);
    EXPECT_GE(v->speed, 4.5f);
}

TEST_F(VehicleTest, ReversesFromStandstillAndBrakesToAStop) {
    Ground();
    VehicleController* v = Tractor();
    Seconds(0.5f);
    float z0 = Z(v);
    Input::SetAxis("Vertical", -1);
    Seconds(3);
    EXPECT_EQ(v->direction, -1);
    EXPECT_LT(Z(v), z0 - 3.f);
    // The speed stays positive in reverse; the sign of the motion comes from forwardSpeed.
    EXPECT_GT(v->speed, 5.f);
    EXPECT_LT(v->forwardSpeed(), 0.f);

    // Forward pedal while rolling backwards brakes first, then drives forward.
    Input::SetAxis("Vertical", 1);
    // After 0.3 s the vehicle is still in reverse, so the forward pedal acts as the brake and the
    // direction has not flipped yet.
    Seconds(0.3f);
    EXPECT_EQ(v->direction, -1);
    EXPECT_GT(v->brakeInput, 0.f);
    Seconds(4);
    EXPECT_EQ(v->direction, 1);
    EXPECT_GT(v->forwardSpeed(), 2.f);
}

// Reverse tops out at its own limit, or at the top speed when that is lower; forward is untouched.
struct ReverseCase {
    float top, reverse, expected;
};
class ReverseLimit : public VehicleTest, public ::testing::WithParamInterface<ReverseCase> {};

TEST_P(ReverseLimit, HoldsTheLowerOfItsOwnLimitAndTheTopSpeed) {
    const ReverseCase c = GetParam();
    Ground();
    VehicleController* v = Tractor();
    v->maxSpeed = c.top;
    v->maxReverseSpeed = c.reverse;
    Seconds(0.5f);
    Input::SetAxis("Vertical", -1);
    Seconds(6);
    float hi = 0;
    for (int i = 0; i < 50; ++i) {
        Seconds(kStep);
        hi = std::max(hi, v->speed);
    }
    EXPECT_EQ(v->direction, -1);
    // The fixed 0.3 matters when the expected speed is 0, where five percent leaves no room at
    // all; for 6 the accepted range is 5.4 to 6.6.
    EXPECT_LE(hi, c.expected * 1.05f + 0.3f);
    EXPECT_GE(hi, c.expected * 0.9f);
    Input::SetAxis("Vertical", 1);
    Seconds(8);
    EXPECT_GE(v->speed, c.top * 0.95f) << "forward keeps the full top speed";
}

// The reverse limit is below the top speed, above it, and negative; -2 acts as 0, so the vehicle
// hardly moves although its direction is reverse.
INSTANTIATE_TEST_SUITE_P(Limits, ReverseLimit,
                         ::testing::Values(ReverseCase{15, 6, 6}, ReverseCase{5, 6, 5}, ReverseCase{15, -2, 0}));

TEST_F(VehicleTest, BrakeStopsTheVehicle) {
    Ground();
    VehicleController* v = Tractor();
    Input::SetAxis("Vertical", 1);
    Seconds(5);
    ASSERT_GT(v->speed, 14.f);
    Input::SetAxis("Vertical", 0);
    Input::SetKey(KeyCode::Space, true); // "Brake"
    Seconds(2);
    EXPECT_LT(v->speed, 0.3f);
    float z = Z(v);
    Seconds(1);
    EXPECT_NEAR(Z(v), z, 0.02f);
}

TEST_F(VehicleTest, SteeringTurnsRightForPositiveInput) {
    Ground();
    VehicleController* v = Tractor();
    Input::SetAxis("Vertical", 1);
    Input::SetAxis("Horizontal", 1);
    Seconds(2);
    EXPECT_GT(v->transform()->position().x, 0.5f);
    float yaw = v->transform()->eulerAngles().y;
    EXPECT_GT(yaw, 20.f);
    // The upper bound keeps a left turn reported as, say, 340 from passing as a right one.
    EXPECT_LT(yaw, 180.f);
    EXPECT_NEAR(v->steerAngle, v->maxSteerAngle, 1e-3f);
}

TEST_F(VehicleTest, OnlyTheEnabledVehicleTakesInput) {
    Ground();
    VehicleController* driven = Tractor("driven", {0, 0.6f, 0});
    VehicleController* parked = Tractor("parked", {10, 0.6f, 0});
    parked->SetEnabled(false);
    Seconds(0.5f);
    Vector3 start = parked->transform()->position();
    Input::SetAxis("Vertical", 1);
    Seconds(3);
    EXPECT_GT(driven->speed, 10.f);
    EXPECT_LT(parked->speed, 0.2f);
    EXPECT_LT(Vector3::Distance(parked->transform()->position(), start), 0.05f);
    // Handing over: the flags the game copies travel with the vehicle.
    parked->direction = driven->direction;
    parked->neutralGear = driven->neutralGear;
    // The pedal axis is still held, so the second vehicle drives off once enabled, without any new
    // input.
    driven->SetEnabled(false);
    parked->SetEnabled(true);
    Seconds(2);
    EXPECT_GT(parked->speed, 5.f);
    EXPECT_GT(parked->forwardSpeed(), 0.f);
}

TEST_F(VehicleTest, ShiftsUpThroughTheGearsOnAFastVehicle) {
    Ground();
    VehicleController* v = Tractor();
    v->maxSpeed = 120;
    v->engineTorque = 2500;
    Input::SetAxis("Vertical", 1);
    Seconds(12);
    EXPECT_GE(v->currentGear, 2);
    EXPECT_GE(v->gearChanges, 2);
    EXPECT_LE(v->engineRPM, v->maxEngineRPM * 1.01f);
}

// Without a Rigidbody there is no physics vehicle: its pointer stays null and the speed stays 0,
// even after ten steps with the pedal down.
TEST_F(VehicleTest, MissingBodyIsReportedNotFatal) {
    GameObject* go = world.CreateGameObject("bare");
    auto* v = go->AddComponent<VehicleController>();
    Input::SetAxis("Vertical", 1);
    Seconds(0.2f);
    EXPECT_EQ(v->raycastVehicle(), nullptr);
    EXPECT_EQ(v->speed, 0.f);
}

} // namespace
} // namespace vehicle_test
