// Math: left-handed, y up, +z forward; Euler z then x then y; the usual helpers.
#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Checks the math helpers against values worked out by hand and against identities, such as
// composing two turns and then undoing one. Each test stands alone, with no fixture and no shared
// state, so the order they run in does not matter. Results of float arithmetic are mostly compared
// within a tolerance, and rotations are compared as rotations, because different angle triples can
// describe the same turn. Inputs at the edges, such as poles, zero lengths and singular matrices,
// sit beside the ordinary ones.
TEST(MathTest, CrossProductsAreLeftHandedYUp) {
    EXPECT_VEC_NEAR(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_VEC_NEAR(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_VEC_NEAR(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_VEC_NEAR(Vector3::Cross(Vector3::up(), Vector3::right()), Vector3::back());
}

TEST(MathTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, in, out;
    };
    // The turns are quarter or half ones, so each result is an exact axis and a wrong order shows
    // at once. For {90, 90, 0} on up, the pitch takes up to forward and the yaw then takes forward
    // to right. For {0, 90, 90} on up, the roll takes up to left and the yaw then takes left to
    // forward.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()}, // yaw right
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // pitch nose down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},      // roll
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},
        {{90, 90, 0}, Vector3::up(), Vector3::right()},     // x first would give forward
        {{0, 90, 90}, Vector3::up(), Vector3::forward()},   // z first would give left
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
        {{-90, 180, 0}, Vector3::forward(), Vector3::up()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.euler) + " * " + testing::PrintToString(c.in));
        EXPECT_VEC_NEAR(Quaternion::Euler(c.euler) * c.in, c.out);
    }
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // In a product the rightmost rotation acts first, so this reads z, x, y from right to left.
    // Three unequal angles make any other order give a different rotation.
    Quaternion composed = Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50);
    EXPECT_ROT_EQ(q, composed);
}

TEST(MathTest, EulerAnglesRoundTrip) {
    const Vector3 angles[] = {
        {0, 0, 0},   {10, 20, 30},  {45, 0, 0},    {0, 270, 0},   {300, 200, 100}, {80, 350, 10},
        {89.5f, 30, 20}, {270.5f, 30, 20}, {359, 1, 359}, {5, 180, 180},
    };
    for (Vector3 e : angles) {
        SCOPED_TRACE(testing::PrintToString(e));
        Quaternion q = Quaternion::Euler(e);
        Vector3 back = q.eulerAngles();
        // The rotation is compared before the angles, since this must hold even where the triple
        // itself is not unique.
        EXPECT_ROT_EQ(Quaternion::Euler(back), q);
        for (int i = 0; i < 3; ++i) {
            // The range is half open: a full turn has to come back as 0, not 360, even after float
            // rounding.
            EXPECT_GE(back[i], 0.f);
            EXPECT_LT(back[i], 360.f);
        }
        // For x between 90 and 270 there is a second triple with x folded back: (100, 0, 0) is the
        // same turn as (80, 180, 180). Only outside that span can the original numbers be
        // demanded, and the angles listed here all lie outside it.
        if (e.x < 90 || e.x > 270) {
            // Unique below the poles; near them float precision allows a thousandth of a degree.
            EXPECT_PRED2([](Vector3 x, Vector3 y) { return Near(x, y, 1e-3f); }, back, e);
        }
    }
    // Negative inputs come back in [0, 360).
    EXPECT_VEC_NEAR(Quaternion::Euler(-10, -20, -30).eulerAngles(), Vector3(350, 340, 330));
    // At the pole the rotation is still kept, with z folded into y.
    Quaternion pole = Quaternion::Euler(90, 30, 20);
    // With x at 90 the y and z axes line up and only the difference of the two angles counts, so
    // (90, 30, 20) is the same turn as (90, 10, 0). The angles may therefore differ from the input
    // while the rotation must not.
    EXPECT_ROT_EQ(Quaternion::Euler(pole.eulerAngles()), pole);
}

TEST(MathTest, QuaternionsRotateAndCompose) {
    Quaternion a = Quaternion::AngleAxis(90, Vector3::up());
    Quaternion b = Quaternion::AngleAxis(90, Vector3::right());
    Vector3 v{1, 2, 3};
    EXPECT_VEC_NEAR(a * Vector3::forward(), Vector3::right());
    EXPECT_VEC_NEAR((a * b) * v, a * (b * v));
    EXPECT_VEC_NEAR(Quaternion::Inverse(a) * (a * v), v);
    EXPECT_NEAR((a * v).magnitude(), v.magnitude(), 1e-5f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), a), 90.f, 1e-3f);
    EXPECT_ROT_EQ(Quaternion::Slerp(Quaternion::identity(), a, 0.5f), Quaternion::AngleAxis(45, Vector3::up()));
    EXPECT_ROT_EQ(Quaternion::RotateTowards(Quaternion::identity(), a, 30), Quaternion::AngleAxis(30, Vector3::up()));
    // The whole turn is 90 degrees, so a step of 200 has to stop at the target.
    EXPECT_ROT_EQ(Quaternion::RotateTowards(Quaternion::identity(), a, 200), a);
    EXPECT_ROT_EQ(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()), a);
    // Opposite directions have a zero cross product and so give no axis. Any perpendicular axis
    // would do, which is why only the resulting direction is checked and not the rotation.
    EXPECT_VEC_NEAR(Quaternion::FromToRotation(Vector3::forward(), Vector3::back()) * Vector3::forward(),
                    Vector3::back());
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUpUpright) {
    // The directions are mostly not unit length, and the last is almost straight down, where
    // little is left to build a level right from.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, -1, 0.001f}};
    for (Vector3 d : dirs) {
        SCOPED_TRACE(testing::PrintToString(d));
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_VEC_NEAR(q * Vector3::forward(), d.normalized());
        Vector3 right = q * Vector3::right();
        EXPECT_NEAR(right.y, 0.f, 1e-4f); // no roll: right stays level
        // A level right vector alone would also fit a view hanging upside down; this rules that
        // out.
        EXPECT_GE((q * Vector3::up()).y, 0.f);
    }
    EXPECT_VEC_NEAR(Quaternion::LookRotation(Vector3::right()) * Vector3::up(), Vector3::up());
    EXPECT_ROT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Looking straight up still gives a valid rotation.
    Quaternion up = Quaternion::LookRotation(Vector3::up());
    // Roll is free when looking along the up axis, so only the forward direction is checked.
    EXPECT_VEC_NEAR(up * Vector3::forward(), Vector3::up());
}

TEST(MathTest, MoveTowardsStopsAtTheTarget) {
    struct Case {
        Vector3 from, to;
        float step;
        Vector3 expected;
    };
    // The distance to {3, 4, 0} is 5, so a step of 10 would pass it and a step of 5 lands exactly
    // on it. Equal points have distance zero, where scaling the step by the distance would divide
    // by zero.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 10, {3, 4, 0}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},
        {{0, 0, 0}, {0, 0, 2}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_VEC_NEAR(Vector3::MoveTowards(c.from, c.to, c.step), c.expected);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 4), 4);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(10, 0, 4), 6);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 4), 1);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // From 350 to 10 is 20 degrees the short way. A step of 50 covers that and returns the target
    // as given, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
}

TEST(MathTest, LerpClampsAndLerpAngleTakesTheShortWay) {
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15);
    EXPECT_VEC_NEAR(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f), Vector3(1, 2, 3));
    EXPECT_VEC_NEAR(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 3), Vector3(2, 4, 6));
    struct Case {
        float a, b, t, expected;
    };
    // The result is the start plus a share of the shortest difference, and it is not wrapped: 350
    // to 10 differs by 20, so halfway is 360 and not 0. From 0 to 270 the difference is -90, which
    // gives -45. The target 810 counts as 90, and t of 2 is held at 1.
    const Case cases[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45}, {90, 180, 0.5f, 135},
        {0, 720 + 90, 1, 90}, {170, -170, 0.5f, 180}, {0, 90, 2, 90},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Mathf::LerpAngle(c.a, c.b, c.t), c.expected, 1e-3f) << c.a << " -> " << c.b << " at " << c.t;
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // A plain remainder would keep the sign and give -1.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 360), 359);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(2), 1);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
}

TEST(MathTest, SmoothDampConvergesWithoutOvershoot) {
    for (float target : {10.f, -10.f}) {
        float x = 0, vel = 0;
        for (int i = 0; i < 600; ++i) {
            // The velocity is written back by each call and must be handed to the next one, so it
            // needs its own variable per smoothed value.
            x = Mathf::SmoothDamp(x, target, vel, 0.3f, 1.f / 60);
            ASSERT_LE(std::fabs(x), std::fabs(target) + 1e-4f) << "overshoot at step " << i;
        }
        EXPECT_NEAR(x, target, 1e-3f);
        EXPECT_NEAR(vel, 0.f, 1e-2f);
    }
    // The speed limit caps how fast it goes.
    float x = 0, vel = 0;
    // Sixty steps of 1/60 make one second, so at a speed of 2 the value can get no further than 2.
    for (int i = 0; i < 60; ++i) x = Mathf::SmoothDamp(x, 100, vel, 0.5f, 1.f / 60, 2.f);
    EXPECT_LE(x, 2.f + 1e-3f);
    // Angles go the short way round.
    float a = 350, av = 0;
    for (int i = 0; i < 600; ++i) a = Mathf::SmoothDampAngle(a, 10, av, 0.2f, 1.f / 60);
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10), 0.f, 1e-2f);
    // The angle is not wrapped on the way, so it ends near 370. DeltaAngle ignores whole turns,
    // and only this check shows that it went up through 360.
    EXPECT_GT(a, 350.f);
}

TEST(MathTest, VectorSmoothDampKeepsItsSpeedLimitInAnyDirection) {
    Vector3 pos, vel;
    // A diagonal target tells a limit on the whole speed from one on each axis, which would allow
    // 2 times the root of 3, about 3.46.
    const Vector3 target{100, 100, 100};
    float maxStep = 0;
    for (int i = 0; i < 120; ++i) {
        Vector3 next = Vector3::SmoothDamp(pos, target, vel, 0.5f, 0.05f, 2.f);
        maxStep = std::max(maxStep, (next - pos).magnitude());
        pos = next;
    }
    EXPECT_LE(maxStep, 2.f * 0.05f * 1.01f);
    EXPECT_LE(vel.magnitude(), 2.f * 1.01f);

    // Without a limit it settles on the target and never passes it.
    pos = {0, 0, 0};
    vel = {};
    const Vector3 goal{3, -4, 12};
    for (int i = 0; i < 600; ++i) {
        pos = Vector3::SmoothDamp(pos, goal, vel, 0.3f, 1.f / 60);
        // The dot product turns positive once the position lies beyond the goal, seen from the
        // origin where it started.
        ASSERT_LE(Vector3::Dot(pos - goal, goal), 1e-4f) << "passed the goal at step " << i;
    }
    EXPECT_VEC_NEAR(pos, goal);
}

TEST(MathTest, MatricesTransformProjectAndInvert) {
    Vector3 t{1, -2, 3}, s{2, 3, 0.5f};
    Quaternion r = Quaternion::Euler(20, 130, -40);
    Matrix4x4 m = Matrix4x4::TRS(t, r, s);
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {-2, 5, 7}};
    for (Vector3 p : points) {
        // Scale comes first, then rotation, then translation; the vector form below leaves out the
        // translation.
        EXPECT_VEC_NEAR(m.MultiplyPoint(p), t + r * Vector3::Scale(s, p));
        EXPECT_VEC_NEAR(m.MultiplyVector(p), r * Vector3::Scale(s, p));
        EXPECT_VEC_NEAR(m.inverse().MultiplyPoint(m.MultiplyPoint(p)), p);
    }
    Matrix4x4 id = m * m.inverse();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(id.at(row, col), row == col ? 1.f : 0.f, 1e-5f);
    // Camera matrices: left-handed view, OpenGL depth from -1 at the near plane to 1 at the far one.
    Matrix4x4 view = Matrix4x4::LookAt({0, 0, -10}, {0, 0, 0}, Vector3::up());
    EXPECT_VEC_NEAR(view.MultiplyPoint({0, 0, -10}), Vector3::zero());
    EXPECT_VEC_NEAR(view.MultiplyPoint({1, 2, 0}), Vector3(1, 2, 10));
    Matrix4x4 proj = Matrix4x4::Perspective(60, 2, 0.5f, 100);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.5f}).z, -1.f, 1e-5f);
    EXPECT_NEAR(proj.MultiplyPoint({0, 0, 100}).z, 1.f, 1e-4f);
    // Half of the 60 degree view angle, at distance 10, gives a half height of about 5.77; aspect
    // 2 doubles that for the half width.
    float top = 10 * std::tan(30 * Mathf::Deg2Rad);
    Vector3 corner = proj.MultiplyPoint({2 * top, top, 10}); // top right at 60 degrees, aspect 2
    EXPECT_NEAR(corner.x, 1.f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.f, 1e-5f);
    Matrix4x4 ortho = Matrix4x4::Ortho(-4, 4, -2, 2, 1, 11);
    EXPECT_VEC_NEAR(ortho.MultiplyPoint({4, -2, 1}), Vector3(1, -1, -1));
    EXPECT_VEC_NEAR(ortho.MultiplyPoint({-4, 2, 11}), Vector3(-1, 1, 1));
    // A singular matrix does not invert into garbage.
    Matrix4x4 flat = Matrix4x4::TRS({}, Quaternion::identity(), {1, 0, 1});
    // The y scale of 0 makes the determinant zero, and dividing by it would fill the result with
    // infinities or NaN.
    for (float v : flat.inverse().m) EXPECT_TRUE(std::isfinite(v));
}

TEST(MathTest, VectorEqualityIsSquaredDistanceBelowTenToTheMinusTen) {
    // The gap squared is about 8.1e-11, just under the limit; the next line's 0.00002 gives 4e-10,
    // just over it.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    EXPECT_TRUE(Vector3(1, 0, 0) != Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::forward(), Vector3::right()), 90);
    EXPECT_VEC_NEAR(Vector3::ClampMagnitude({3, 4, 0}, 1), Vector3(0.6f, 0.8f, 0));
    EXPECT_VEC_NEAR(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), Vector3(1, 0, 3));
    // A vector this short counts as having no direction, so it gives zero and not a unit vector.
    EXPECT_VEC_NEAR(Vector3(0, 0, 1e-6f).normalized(), Vector3::zero());
}

TEST(MathTest, ColorsReadFromHexText) {
    Color c;
    ASSERT_TRUE(Color::FromHex("#FF8000", c));
    EXPECT_EQ(c, Color(1, 128 / 255.f, 0, 1));
    ASSERT_TRUE(Color::FromHex("#00ff0080", c));
    EXPECT_EQ(c, Color(0, 1, 0, 128 / 255.f));
    // The wrong inputs cover a missing #, digit counts other than 6 or 8, and characters that are
    // not hex digits, a space among them.
    for (const char* bad : {"", "#", "FF8000", "#FF800", "#FF80000", "#GG8000", "#FF8000FF00", "#ff 800"}) {
        // The output starts as a known colour to show that a failed read leaves it untouched, so
        // callers can preset a default.
        Color kept = Color::red();
        EXPECT_FALSE(Color::FromHex(bad, kept)) << bad;
        EXPECT_EQ(kept, Color::red()) << bad;
    }
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2), Color::white());
}

} // namespace
} // namespace enginetest
