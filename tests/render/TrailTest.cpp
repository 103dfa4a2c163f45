/*
 * Checks trails and lines in two stages: which points a TrailRenderer or LineRenderer supplies,
 * and what mesh BuildRibbon makes of a list of points. The trail tests drag an object through the
 * world with MoveFrames, with points that live 1 s, or eight frames, and lie at least 0.5 apart.
 * The ribbon tests need no world: they pass points, an eye position, an alignment and a smoothing
 * count, then inspect the vertices.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Ribbon.h"
#include "platform/render/TrailRenderer.h"

using namespace engine;

namespace {

constexpr float kDt = 0.125f;

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        go = world.CreateGameObject("Anchor");
        trail = go->AddComponent<TrailRenderer>();
        trail->time = 1.f;
        trail->minVertexDistance = 0.5f;
    }
    // Moves before stepping, so the trail sees the new position in the same frame. With the order
    // reversed, its newest point would lag one step behind the object.
    void MoveFrames(int n, Vector3 step) {
        for (int i = 0; i < n; ++i) {
            go->transform()->SetPosition(go->transform()->position() + step);
            world.Step(kDt);
        }
    }
    World world;
    GameObject* go = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(TrailTest, PointsFollowMovementAndAgeOut) {
    MoveFrames(4, {0.25f, 0, 0}); // half a point per frame
    EXPECT_EQ(trail->positionCount(), 2);
    MoveFrames(12, {1, 0, 0});
    // Only the last second (eight frames) of points is kept.
    EXPECT_EQ(trail->positionCount(), 8);
    EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).x, go->transform()->position().x, 1e-4f);
    // Standing still: the old points age out, leaving the one where the object stands.
    MoveFrames(10, {0, 0, 0});
    EXPECT_EQ(trail->positionCount(), 1);
}

TEST_F(TrailTest, NotEmittingAddsNothingAndClearEmpties) {
    MoveFrames(4, {1, 0, 0});
    ASSERT_EQ(trail->positionCount(), 4);
    trail->emitting = false;
    MoveFrames(3, {1, 0, 0});
    EXPECT_EQ(trail->positionCount(), 4);
    EXPECT_EQ(trail->RibbonPoints().size(), 4u); // no live head at the object
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    MoveFrames(2, {1, 0, 0});
    trail->emitting = false;
    MoveFrames(8, {1, 0, 0});
    // With emission off nothing is left after eight frames, unlike the standing object above,
    // which keeps one point while it is emitting.
    EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(TrailTest, RibbonTapersFromTheObjectToTheOldestPoint) {
    trail->startWidth = 2.f;
    trail->endWidth = 0.f;
    trail->startColor = {1, 0, 0, 1};
    trail->endColor = {0, 0, 1, 0};
    MoveFrames(6, {1, 0, 0});
    auto pts = trail->RibbonPoints();
    ASSERT_GE(pts.size(), 3u);
    // The list runs from the object back to the oldest point, so startWidth and startColor belong
    // to the front.
    EXPECT_NEAR(pts.front().position.x, go->transform()->position().x, 1e-4f);
    EXPECT_FLOAT_EQ(pts.front().width, 2.f);
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_LE(pts[i].width, pts[i - 1].width);
        EXPECT_LE(pts[i].color.r, pts[i - 1].color.r + 1e-6f);
    }
}

TEST(RibbonTest, StripHasTwoVerticesPerPointAtTheRightWidth) {
    Mesh m;
    std::vector<RibbonPoint> pts = {{{0, 0, 0}, 2.f}, {{0, 0, 4}, 1.f}, {{0, 0, 4}, 1.f}, {{3, 0, 8}, 0.5f}};
    BuildRibbon(pts, {0, 10, 0}, LineAlignment::Flat, 0, m);
    // The repeated point is dropped.
    ASSERT_EQ(m.vertices.size(), 6u);
    // Three distinct points make two segments, each of two triangles, so 2 * 2 * 3 = 12 indices.
    ASSERT_EQ(m.triangles.size(), 12u);
    for (auto i : m.triangles) EXPECT_LT(i, m.vertices.size());
    EXPECT_NEAR(Vector3::Distance(m.vertices[0], m.vertices[1]), 2.f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(m.vertices[4], m.vertices[5]), 0.5f, 1e-4f);
    for (const auto& v : m.vertices) EXPECT_FLOAT_EQ(v.y, 0.f); // flat: lies on the ground
    EXPECT_FLOAT_EQ(m.uv.front().x, 0.f);
    EXPECT_FLOAT_EQ(m.uv.back().x, 1.f);
}

TEST(RibbonTest, ViewAlignedStripFacesTheEye) {
    Mesh m;
    std::vector<RibbonPoint> pts = {{{0, 0, 0}, 1.f}, {{10, 0, 0}, 1.f}};
    // The line runs along x and the eye looks from -z, so the direction across both is y, and
    // there the full width of 1 must appear.
    BuildRibbon(pts, {5, 0, -10}, LineAlignment::View, 0, m);
    ASSERT_EQ(m.vertices.size(), 4u);
    // Seen from -z the strip spreads vertically.
    EXPECT_NEAR(std::fabs(m.vertices[0].y - m.vertices[1].y), 1.f, 1e-3f);
}

TEST(RibbonTest, SmoothingPassesThroughEveryPoint) {
    Mesh m;
    std::vector<RibbonPoint> pts = {{{0, 0, 0}}, {{2, 0, 2}}, {{4, 0, 0}}, {{6, 0, 2}}};
    BuildRibbon(pts, {0, 10, 0}, LineAlignment::Flat, 3, m);
    // Three extra points per segment turn it into four steps. Three segments then give 3 * 4 + 1 =
    // 13 points with two vertices each, 26 in all.
    EXPECT_EQ(m.vertices.size(), 2u * (3u * 4u + 1u));
    for (int k = 0; k < 4; ++k) {
        // Original point k lands at smoothed point 4k, whose vertices are 8k and 8k + 1. Their
        // midpoint lies on the centre line, so it must match the input point.
        Vector3 mid = (m.vertices[static_cast<size_t>(8 * k)] + m.vertices[static_cast<size_t>(8 * k + 1)]) * 0.5f;
        EXPECT_NEAR(Vector3::Distance(mid, pts[static_cast<size_t>(k)].position), 0.f, 1e-4f);
    }
}

TEST(RibbonTest, TooFewPointsGiveAnEmptyMesh) {
    Mesh m;
    // A leftover vertex shows that the mesh is emptied and not merely left alone when the two
    // equal points collapse into one.
    m.vertices = {{1, 1, 1}};
    BuildRibbon({{{1, 1, 1}}, {{1, 1, 1}}}, {}, LineAlignment::View, 2, m);
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.triangles.empty());
}

TEST(LineRendererTest, LocalPointsFollowTheObjectAndLoopsClose) {
    World world;
    GameObject* go = world.CreateGameObject("Route");
    go->transform()->SetPosition({10, 0, 0});
    auto* line = go->AddComponent<LineRenderer>();
    line->positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    line->useWorldSpace = false;
    line->loop = true;
    auto pts = line->RibbonPoints();
    // Closing the loop repeats the first point at the end, so three positions become four. The
    // object's x of 10 is added to the local ones: 1 becomes 11, and the closing 0 becomes 10.
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[1].position.x, 11.f, 1e-4f);
    EXPECT_NEAR(pts[3].position.x, 10.f, 1e-4f);
}

} // namespace
