/*
 * Checks joints between bodies: a fixed joint that tows a trolley, reconnects and breaks under
 * load, and a hinge that swings between limits. The towing tests build the same tractor and
 * trolley with Hitch, let them settle, then add a Drive that sets the tractor's velocity on each
 * fixed step. The joint is judged by the trolley's position in the tractor's own frame, which
 * should stay constant while the joint holds, wherever the pair goes.
 */
#include "PhysicsFixture.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"

namespace physics_test {
namespace {

// Drives a body by setting its velocity every fixed step, as a simple tractor would.
class Drive : public Component {
public:
    // Only x and z are applied, in world axes; turning the tractor does not turn this direction.
    Vector3 velocity;
    float yawRate = 0; // radians per second
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        // The body's own vertical speed is kept so that gravity and ground contact still act on
        // it.
        rb->velocity = {velocity.x, rb->velocity.y, velocity.z};
        rb->angularVelocity = {0, yawRate, 0};
    }
};

struct Rig {
    GameObject* tractor;
    GameObject* trolley;
    // Sits on the trolley and is destroyed when it breaks, so a test that expects a break must
    // watch it through a Ref.
    FixedJoint* joint;
};

class JointTest : public PhysicsTest {
protected:
    // With the default infinite limit no load can break the joint.
    Rig Hitch(float breakForce = INFINITY) {
        Box("ground", {0, -0.5f, 0}, {200, 1, 200}, Motion::Static, false, false);
        Rig r;
        r.tractor = Box("tractor", {0, 0.6f, 0}, {2, 1, 3}, Motion::Dynamic, false, false);
        Body(r.tractor)->mass = 2000;
        // The tractor ends at z = -1.5 and the trolley begins at -2, so the half metre between
        // them is bridged by the joint alone.
        r.trolley = Box("trolley", {0, 0.6f, -3.5f}, {2, 1, 3}, Motion::Dynamic, false, false);
        Body(r.trolley)->mass = 500;
        r.joint = r.trolley->AddComponent<FixedJoint>();
        r.joint->connectedBody = Body(r.tractor);
        r.joint->breakForce = breakForce;
        return r;
    }
    static Vector3 Relative(const Rig& r) {
        return r.tractor->transform()->InverseTransformPoint(r.trolley->transform()->position());
    }
};

TEST_F(JointTest, FixedJointKeepsTheTowedBodyFollowing) {
    Rig r = Hitch();
    Steps(10);
    ASSERT_TRUE(r.joint->connected());
    Vector3 start = Relative(r);
    auto* drive = r.tractor->AddComponent<Drive>();
    drive->velocity = {0, 0, 4};
    Steps(100);
    EXPECT_GT(r.tractor->transform()->position().z, 7.f);
    EXPECT_LT(Vector3::Distance(Relative(r), start), 0.05f);
    drive->yawRate = 0.5f; // turn while pulling
    Steps(100);
    EXPECT_LT(Vector3::Distance(Relative(r), start), 0.05f);
    EXPECT_LT(Quaternion::Angle(r.tractor->transform()->rotation(), r.trolley->transform()->rotation()), 2.f);
}

TEST_F(JointTest, ConnectionSurvivesTheTractorGoingAwayAndBack) {
    Rig r = Hitch();
    Steps(5);
    Vector3 start = Relative(r);
    r.tractor->SetActive(false);
    Steps(5);
    EXPECT_FALSE(r.joint->connected());
    r.tractor->SetActive(true);
    Steps(5);
    EXPECT_TRUE(r.joint->connected());
    r.tractor->AddComponent<Drive>()->velocity = {3, 0, 0};
    Steps(50);
    EXPECT_LT(Vector3::Distance(Relative(r), start), 0.05f);
}

TEST_F(JointTest, BreakableJointLetsGoUnderLoad) {
    Rig r = Hitch(5000.f);
    Ref<FixedJoint> joint = r.joint;
    float reported = 0;
    r.joint->onJointBreak = [&](float f) { reported = f; };
    Steps(5);
    EXPECT_TRUE(joint) << "resting does not break it";
    // Reaching 20 m/s within one 0.02 s step would take 500 kN on the trolley, a hundred times the
    // limit.
    r.tractor->AddComponent<Drive>()->velocity = {0, 0, 20}; // a jerk far beyond 5 kN on 500 kg
    Steps(20);
    EXPECT_FALSE(joint);
    // The callback receives the joint's configured limit, not the load that broke it.
    EXPECT_EQ(reported, 5000.f);
    EXPECT_GT(Vector3::Distance(Relative(r), Vector3{0, 0, -3.5f}), 1.f);
}

TEST_F(JointTest, HingeTurnsAboutItsAxisWithinLimits) {
    Physics::gravity = Vector3::zero();
    GameObject* gate = Box("gate", {1, 0, 0}, {2, 2, 0.1f}, Motion::Dynamic, false, false);
    auto* hinge = gate->AddComponent<HingeJoint>();
    hinge->anchor = {-1, 0, 0}; // the gate's left edge, at the world origin
    hinge->axis = Vector3::up();
    hinge->useLimits = true;
    hinge->limits = {-30, 30};
    Steps(2);
    Body(gate)->angularVelocity = {0, 2, 0};
    // At 2 rad/s, about 115 degrees per second, the gate reaches a limit after some 13 steps; the
    // rest show that the limit holds.
    Steps(100);
    EXPECT_NEAR(std::fabs(hinge->angle()), 30.f, 3.f);
    EXPECT_NEAR(Quaternion::Angle(gate->transform()->rotation(), Quaternion::identity()), 30.f, 3.f);
    // The anchor stays put while the gate swings.
    EXPECT_LT(gate->transform()->TransformPoint({-1, 0, 0}).magnitude(), 0.02f);
}

} // namespace
} // namespace physics_test
