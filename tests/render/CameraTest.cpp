/*
 * Checks how a camera turns world points into pixels and back, in perspective and orthographic
 * view, with viewport rectangles, render targets, mirroring and shake. The fixture gives each test
 * a fresh world with a 200 by 100 screen, and most expected pixels follow from that size by hand.
 * Screen points have their origin at the bottom left and carry the distance in front of the camera
 * in z. The later tests cover which camera counts as the main one, the drawing order, and settings
 * that would otherwise lead to a division by zero.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Twice as wide as high: the aspect is 2 and the centre is pixel (100, 50). Changing
        // either number invalidates the expected pixels below.
        world.services.screen.width = 200;
        world.services.screen.height = 100;
    }
    // The camera's object belongs to the test's world, and the tests never delete the returned
    // pointer.
    Camera* MakeCamera(Vector3 pos, Vector3 euler, const std::string& name = "Camera") {
        GameObject* go = world.CreateGameObject(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
    static void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    World world;
};

TEST_F(CameraTest, PerspectiveMapsKnownPointsToPixels) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 90.f; // half height at depth 10 is 10, half width 20 (aspect 2)
    struct Case {
        Vector3 world, screen;
    } cases[] = {
        {{0, 0, 10}, {100, 50, 10}},
        {{10, 0, 10}, {150, 50, 10}},  // +x is to the right: no mirroring
        {{0, 10, 10}, {100, 100, 10}}, // +y is up, origin bottom-left
        {{-20, -10, 10}, {0, 0, 10}},
        {{0, 0, 40}, {100, 50, 40}},   // z is the distance in front
    };
    // For (10, 0, 10) the half width at depth 10 is 20, so the point lies 10 / 20 of the way from
    // the centre to the right edge: 100 + 0.5 * 100 = 150.
    for (const auto& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
}

TEST_F(CameraTest, TurnedCameraSeesAlongItsForward) {
    // Yaw 90: looking along +x, with -z on the right.
    Camera* cam = MakeCamera({0, 2, 0}, {0, 90, 0});
    cam->fieldOfView = 90.f;
    ExpectNear(cam->WorldToScreenPoint({10, 2, 0}), {100, 50, 10});
    EXPECT_GT(cam->WorldToScreenPoint({10, 2, -5}).x, 100.f);
    // A point behind the camera is told by its negative z, so x and y mean something on screen
    // only after z has been checked.
    EXPECT_LT(cam->WorldToScreenPoint({-10, 2, 0}).z, 0.f); // behind
}

TEST_F(CameraTest, OrthographicMapsLinearly) {
    Camera* cam = MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 5.f; // 10 high, 20 wide
    // Half the view is 10 wide and 5 high: x = 100 + 5 / 10 * 100 = 150, y = 50 + 2.5 / 5 * 50 =
    // 75, and the depth is 3 - (-5) = 8.
    ExpectNear(cam->WorldToScreenPoint({5, 2.5f, 3}), {150, 75, 8});
    // Distance does not shrink anything here: at depth 105 the corner of the view still lands on
    // pixel (0, 0).
    ExpectNear(cam->WorldToScreenPoint({-10, -5, 100}), {0, 0, 105});
    // A top-down map camera: looking down with +z up on the screen.
    Camera* map = MakeCamera({250, 100, 250}, {90, 0, 0}, "Map");
    map->orthographic = true;
    map->orthographicSize = 250.f;
    ExpectNear(map->WorldToViewportPoint({250, 0, 250}), {0.5f, 0.5f, 100});
    Vector3 north = map->WorldToViewportPoint({250, 0, 500});
    EXPECT_NEAR(north.y, 1.f, 1e-3f);
    // The half width is 250 times the aspect, so at aspect 2 a point 250 to the side lies at 0.5 +
    // 0.25 = 0.75.
    EXPECT_NEAR(map->WorldToViewportPoint({500, 0, 250}).x, 0.5f + 0.5f / map->aspect(), 1e-3f);
}

TEST_F(CameraTest, ScreenPointsRoundTripThroughRays) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera({3, 4, -6}, {20, -30, 0});
        cam->orthographic = ortho;
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{2, 1, 3}, Vector3{-4, 0.5f, 8}}) {
            Vector3 s = cam->WorldToScreenPoint(p);
            Ray ray = cam->ScreenPointToRay({s.x, s.y});
            Vector3 toPoint = p - ray.origin;
            // The projection onto the ray gives the distance along it. GetPoint at that distance
            // returns the point itself only if the ray really passes through it.
            float along = Vector3::Dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.f);
            ExpectNear(ray.GetPoint(along), p, 2e-3f);
            ExpectNear(cam->ScreenToWorldPoint(s), p, 2e-3f);
        }
        // Switched off so that the perspective camera is no longer active when the orthographic
        // one is made.
        cam->gameObject()->SetActive(false);
    }
}

TEST_F(CameraTest, ViewportRectAndRenderTargetSetThePixelArea) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->rect = {0.5f, 0.f, 0.5f, 1.f};
    EXPECT_EQ(cam->pixelWidth(), 100);
    // The rectangle covers pixels 100 to 200, so its centre is 150: screen points count from the
    // whole screen's edge, not from the rectangle's.
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 10}).x, 150.f, 1e-3f);

    Camera* map = MakeCamera({0, 10, 0}, {90, 0, 0}, "Map");
    // With a target texture the pixel area comes from the texture, and the 200 by 100 screen no
    // longer matters.
    map->targetTexture = std::make_shared<RenderTexture>(64, 32);
    EXPECT_EQ(map->pixelWidth(), 64);
    EXPECT_EQ(map->pixelHeight(), 32);
    EXPECT_FLOAT_EQ(map->aspect(), 2.f);
    EXPECT_EQ(map->targetTexture->texture()->width(), 64);
}

TEST_F(CameraTest, MainIsTheTaggedCameraAndDrawingFollowsDepth) {
    Camera* a = MakeCamera({}, {}, "A");
    Camera* b = MakeCamera({}, {}, "B");
    Camera* c = MakeCamera({}, {}, "C");
    a->depth = 5;
    b->depth = -1;
    c->depth = 2;
    EXPECT_EQ(Camera::main(), b); // untagged: the first to draw to the screen
    // The tag wins over depth: c becomes the main camera although b, at -1, still draws before it.
    c->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), c);
    auto order = Camera::AllIn(world);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], b);
    EXPECT_EQ(order[1], c);
    EXPECT_EQ(order[2], a);
    // A disabled camera drops out of the list and cannot be the main one, even while it keeps its
    // tag.
    c->SetEnabled(false);
    EXPECT_EQ(Camera::AllIn(world).size(), 2u);
    EXPECT_NE(Camera::main(), c);
}

TEST_F(CameraTest, DegenerateSettingsStayFinite) {
    Camera* cam = MakeCamera({}, {}, "Odd");
    // The tangent of half a zero angle is 0, the far plane lies behind the near one, and a 0 by 0
    // screen has no aspect (0 / 0 is NaN). The results must be finite all the same.
    cam->fieldOfView = 0.f;
    cam->nearClipPlane = -1.f;
    cam->farClipPlane = -5.f;
    world.services.screen.width = 0;
    world.services.screen.height = 0;
    Vector3 s = cam->WorldToScreenPoint({1, 1, 10});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    Ray r = cam->ScreenPointToRay({0, 0});
    EXPECT_TRUE(std::isfinite(r.direction.x));
}

TEST_F(CameraTest, AMirroredCameraSeesLeftAndRightSwapped) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 90.f;
    cam->mirrored = true;
    // The same point lands on 150 unmirrored; mirroring reflects it about the centre, 200 - 150 =
    // 50.
    ExpectNear(cam->WorldToScreenPoint({10, 0, 10}), {50, 50, 10});
    ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {100, 100, 10}); // up stays up
    cam->mirrored = false;
    ExpectNear(cam->WorldToScreenPoint({10, 0, 10}), {150, 50, 10});
}

TEST_F(CameraTest, AShakeAddsClampedTraumaAndLeavesThePoseAsItWas) {
    Camera* cam = MakeCamera({3, 2, 1}, {10, 20, 0});
    auto* shake = cam->gameObject()->AddComponent<CameraShake>();
    // Non-finite stress must be ignored altogether: a NaN added to the trauma would stay there
    // through every later sum.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) shake->AddStress(bad);
    EXPECT_EQ(shake->trauma(), 0.f);
    shake->AddStress(0.7f);
    // 0.7 + 0.7 = 1.4 is held at 1, and the -5 below is held at 0, so the 0.8 added afterwards
    // starts from nothing.
    shake->AddStress(0.7f);
    EXPECT_EQ(shake->trauma(), 1.f);
    shake->AddStress(-5);
    EXPECT_EQ(shake->trauma(), 0.f);
    shake->AddStress(0.8f);
    world.StepFrames(3, 0.02f);
    EXPECT_GT(shake->offset().magnitude(), 0.f) << "it shakes";
    // Nothing else moves the camera: once the trauma has died down it stands where it stood.
    world.StepSeconds(2, 0.02f);
    EXPECT_EQ(shake->trauma(), 0.f);
    ExpectNear(cam->transform()->position(), {3, 2, 1}, 1e-4f);
    ExpectNear(cam->transform()->eulerAngles(), {10, 20, 0}, 1e-2f);
}

} // namespace
