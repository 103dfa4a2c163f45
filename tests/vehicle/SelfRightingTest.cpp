// A tipped vehicle lying still is set back on its wheels where it lay, after its wait and not before.
#include "platform/vehicle/SelfRighting.h"
#include "tests/vehicle/VehicleFixture.h"

namespace vehicle_test {
namespace {

class SelfRightingTest : public VehicleTest {
protected:
    SelfRighting* Tipped(Vector3 eulerAngles) {
        Ground();
        VehicleController* v = Tractor("tractor", {3, 1.5f, -4});
        v->transform()->SetLocalEulerAngles(eulerAngles);
        auto* r = v->gameObject()->AddComponent<SelfRighting>();
        r->seconds = 3;
        return r;
    }
    static float Up(SelfRighting* r) { return Vector3::Dot(r->transform()->up(), Vector3::up()); }
};

TEST_F(SelfRightingTest, OnItsRoofOrSideItIsRightedAfterItsWaitWhereItLayFacingTheSameWay) {
    struct Case {
        const char* how;
        Vector3 euler;
        bool held; // kept from rolling over, as against a bank
    };
    const Case cases[] = {{"roof", {0, 40, 180}, false}, {"left side", {0, 40, 90}, true}, {"right side", {0, 40, -90}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ResetProcessState();
        SelfRighting* r = Tipped(c.euler);
        if (c.held) r->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
        Seconds(2.f); // falls and settles
        ASSERT_LT(Up(r), 0.5f) << "lies tipped";
        const Vector3 lay = r->transform()->position();
        Seconds(0.5f);
        EXPECT_LT(Up(r), 0.5f) << "not righted before its wait";
        Seconds(1.5f);
        EXPECT_GT(Up(r), 0.99f) << "back on its wheels";
        Seconds(2.f);
        EXPECT_GT(Up(r), 0.98f) << "and stays so";
        const Vector3 now = r->transform()->position();
        EXPECT_LT(std::hypot(now.x - lay.x, now.z - lay.z), 1.f) << "where it lay";
        Vector3 f = r->transform()->forward();
        EXPECT_NEAR(std::atan2(f.x, f.z) * Mathf::Rad2Deg, 40.f, 3.f) << "heading kept";
        r->gameObject()->SetActive(false);
        Destroy(r->gameObject());
        world.StepSeconds(0.1f, kStep);
    }
}

TEST_F(SelfRightingTest, UprightOrStillMovingItIsLeftAlone) {
    SelfRighting* r = Tipped({0, 0, 0});
    Seconds(5.f);
    EXPECT_EQ(r->tippedFor(), 0.f) << "on its wheels: nothing counts";
    // Tipped but still sliding: the wait only counts once it lies still.
    r->transform()->SetPositionAndRotation({3, 1.5f, -4}, Quaternion::Euler(0, 0, 180));
    Seconds(1.5f);
    r->GetComponent<Rigidbody>()->velocity = {4, 0, 0};
    Seconds(0.02f);
    EXPECT_EQ(r->tippedFor(), 0.f);
}

} // namespace
} // namespace vehicle_test
