/*
 * Checks the geometry that the mesh factory and the model builders produce: index ranges, matching
 * vertex attributes, winding, size, texture coordinates and merging. Front faces are wound so that
 * Cross(b - a, c - a) points outward, and several tests recompute that product from the raw
 * triangles instead of relying on the stored normals. The model tests then look at whole vehicles
 * as object hierarchies, at the tractors' colours and at the vertex budget of crop plants.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"

using namespace engine;

namespace {

// Holds a builder instead of a finished mesh, so that the mesh is built inside the trace naming
// it.
struct Named {
    std::string name;
    std::function<MeshPtr()> make;
};

// A mesh is covered by the attribute and winding test only if it is listed here, so a new builder
// needs an entry.
std::vector<Named> AllMeshes() {
    // The lambdas that use the style capture it by value, because they are called after this
    // function has returned.
    VehicleStyle s = TractorStyle(0);
    std::vector<Named> v = {
        {"box", [] { return MeshFactory::Box({1, 2, 3}); }},
        {"cylinder", [] { return MeshFactory::Cylinder(0.5f, 2.f, 12); }},
        {"cone", [] { return MeshFactory::Cone(1.f, 2.f, 9); }},
        {"sphere", [] { return MeshFactory::Sphere(1.f, 8, 12); }},
        {"plane", [] { return MeshFactory::Plane(10, 6, 5, 3); }},
        {"quad", [] { return MeshFactory::Quad(2, 1); }},
        {"wheel", [=] { return Models::Wheel(0.8f, 0.5f, s.tyre, s.rim); }},
        {"tractor", [=] { return Models::TractorBody(s); }},
        {"harvester", [] { return Models::HarvesterBody(HarvesterStyle()); }},
        {"barn", [] { return Models::Barn(); }},
        {"shop", [] { return Models::Shop(); }},
        {"shed", [] { return Models::Shed(); }},
        {"fence", [] { return Models::Fence(7.f); }},
        {"pine", [] { return Models::Tree(TreeKind::Pine); }},
        {"tree", [] { return Models::Tree(TreeKind::Round); }},
    };
    // The kinds are written out one by one, so a new machine kind has to be added by hand. Traces
    // show the number of the kind.
    for (MachineKind k : {MachineKind::Plough, MachineKind::Seeder, MachineKind::Sprayer, MachineKind::Trolley})
        v.push_back({"machine " + std::to_string(static_cast<int>(k)), [=] { return Models::Machine(k, s); }});
    return v;
}

TEST(MeshFactoryTest, EveryMeshIsIndexedWithMatchingAttributesAndOutwardWinding) {
    for (const auto& [name, make] : AllMeshes()) {
        SCOPED_TRACE(name);
        MeshPtr m = make();
        ASSERT_TRUE(m);
        const size_t n = m->vertices.size();
        // An empty mesh would pass every loop below without checking anything.
        ASSERT_GT(m->triangles.size(), 0u);
        EXPECT_EQ(m->triangles.size() % 3, 0u);
        EXPECT_EQ(m->normals.size(), n);
        EXPECT_EQ(m->uv.size(), n);
        EXPECT_EQ(m->colors.size(), n);
        // This must stop the test, because the winding loop uses the same indices to reach into
        // the vertices and normals.
        for (auto i : m->triangles) ASSERT_LT(i, n);
        for (const auto& nrm : m->normals) EXPECT_NEAR(nrm.magnitude(), 1.f, 1e-3f);
        // Clockwise seen from the side the normals face: the geometric normal agrees.
        int against = 0;
        for (size_t t = 0; t < m->triangles.size(); t += 3) {
            auto a = m->triangles[t], b = m->triangles[t + 1], c = m->triangles[t + 2];
            Vector3 g = Vector3::Cross(m->vertices[b] - m->vertices[a], m->vertices[c] - m->vertices[a]);
            Vector3 avg = m->normals[a] + m->normals[b] + m->normals[c];
            // A triangle without area has a zero cross product and is counted too, so this also
            // rejects degenerate triangles.
            if (Vector3::Dot(g, avg) <= 0.f) ++against;
        }
        EXPECT_EQ(against, 0);
    }
}

// The test above only shows that winding and normals agree, and would pass if both were inside
// out. Here the direction is measured from the shape's centre instead. That holds only for convex
// shapes, which is why barns and vehicles are not in the list.
TEST(MeshFactoryTest, ClosedPrimitivesFaceAwayFromTheirCentre) {
    for (MeshPtr m : {MeshFactory::Box({2, 1, 3}), MeshFactory::Sphere(1.f, 6, 8), MeshFactory::Cylinder(1.f, 2.f, 10),
                      MeshFactory::Cone(1.f, 1.f, 7)}) {
        SCOPED_TRACE(m->name);
        // The middle of the bounds is used because a shape need not surround its origin: the cone
        // stands on it.
        Vector3 centre = (m->boundsMin() + m->boundsMax()) * 0.5f;
        for (size_t t = 0; t < m->triangles.size(); t += 3) {
            Vector3 a = m->vertices[m->triangles[t]], b = m->vertices[m->triangles[t + 1]], c = m->vertices[m->triangles[t + 2]];
            Vector3 g = Vector3::Cross(b - a, c - a);
            EXPECT_GT(Vector3::Dot(g, (a + b + c) / 3.f - centre), 0.f);
        }
    }
}

// Boxes and cylinders are centred on the origin, while a cone rises from y = 0 to its height. The
// rings have 16 segments, a multiple of four, so they can reach the full radius on both x and z.
TEST(MeshFactoryTest, PrimitivesHaveTheirRequestedSize) {
    struct Case {
        MeshPtr mesh;
        Vector3 min, max;
    } cases[] = {
        {MeshFactory::Box({2, 4, 6}), {-1, -2, -3}, {1, 2, 3}},
        {MeshFactory::Plane(10, 6, 2, 2), {-5, 0, -3}, {5, 0, 3}},
        {MeshFactory::Cylinder(0.5f, 2.f, 16), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {MeshFactory::Cone(1.f, 3.f, 16), {-1, 0, -1}, {1, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh->name);
        Vector3 lo = c.mesh->boundsMin(), hi = c.mesh->boundsMax();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], c.min[i], 1e-4f);
            EXPECT_NEAR(hi[i], c.max[i], 1e-4f);
        }
    }
}

TEST(MeshFactoryTest, PlaneUvsSpanTheTextureFromTheNegativeCorner) {
    MeshPtr p = MeshFactory::Plane(4, 4, 4, 4);
    for (size_t i = 0; i < p->vertices.size(); ++i) {
        // The coordinates follow position: on a plane 4 wide, x = -2 gives -0.5 + 0.5 = 0 and x =
        // 2 gives 1. The second coordinate follows z in the same way.
        EXPECT_NEAR(p->uv[i].x, p->vertices[i].x / 4.f + 0.5f, 1e-5f);
        EXPECT_NEAR(p->uv[i].y, p->vertices[i].z / 4.f + 0.5f, 1e-5f);
        EXPECT_EQ(p->normals[i], Vector3::up());
    }
    // Four cells a side need 5 * 5 = 25 shared vertices, and each of the 16 cells takes two
    // triangles, or 6 indices.
    EXPECT_EQ(p->vertices.size(), 25u);
    EXPECT_EQ(p->triangles.size(), 4u * 4u * 6u);
}

TEST(MeshFactoryTest, MergePlacesTintsAndKeepsFacingUnderMirroring) {
    MeshPtr box = MeshFactory::Box({1, 1, 1}, {1, 1, 1, 1});
    // The second box is mirrored by a scale of -1 in x, which reverses its winding unless the
    // merge turns the triangles back. The third entry has no mesh and must be skipped, so the
    // totals are those of two boxes.
    MeshPtr merged = MeshFactory::Merge({
        {box, Matrix4x4::TRS({10, 0, 0}, Quaternion::identity(), Vector3::one()), {1, 0, 0, 1}},
        {box, Matrix4x4::TRS({-10, 0, 0}, Quaternion::identity(), {-1, 1, 1}), {0, 1, 0, 1}},
        {nullptr, Matrix4x4::identity()},
    });
    ASSERT_EQ(merged->vertices.size(), 2 * box->vertices.size());
    ASSERT_EQ(merged->triangles.size(), 2 * box->triangles.size());
    EXPECT_NEAR(merged->boundsMax().x, 10.5f, 1e-5f);
    EXPECT_NEAR(merged->boundsMin().x, -10.5f, 1e-5f);
    // The box is white, so the tints show unchanged. Red at the front and green at the back also
    // shows that parts are appended in the order given.
    EXPECT_EQ(merged->colors.front(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(merged->colors.back(), (Color{0, 1, 0, 1}));
    for (size_t t = 0; t < merged->triangles.size(); t += 3) {
        Vector3 a = merged->vertices[merged->triangles[t]], b = merged->vertices[merged->triangles[t + 1]],
                c = merged->vertices[merged->triangles[t + 2]];
        // The boxes reach only half a unit from x = 10 and x = -10, so the sign of a triangle's
        // middle tells which box it belongs to.
        Vector3 centre{(a.x + b.x + c.x) / 3.f > 0 ? 10.f : -10.f, 0, 0};
        EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), (a + b + c) / 3.f - centre), 0.f);
    }
}

TEST(ModelsTest, VehiclesComeAsHierarchiesWithSpinnableWheels) {
    World world;
    // The hitch checks after the loop pick cases by index, so the tractor must stay first and the
    // trolley third.
    struct Case {
        GameObject* root;
        std::vector<std::string> parts;
    } cases[] = {
        {Models::Tractor(world, TractorStyle(3)), {"Body", "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR", "Hitch"}},
        {Models::Harvester(world, HarvesterStyle()), {"Body", "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR", "Hitch"}},
        {Models::TowedMachine(world, MachineKind::Trolley, TractorStyle(0), "Trolley"), {"Body", "Wheel L", "Wheel R", "Hitch"}},
        {Models::TowedMachine(world, MachineKind::Plough, TractorStyle(0), "Plough"), {"Body", "Hitch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root->name);
        // The count must match exactly, so an extra child fails as surely as a missing one.
        ASSERT_EQ(c.root->transform()->childCount(), static_cast<int>(c.parts.size()));
        for (const auto& part : c.parts) {
            Transform* t = c.root->transform()->Find(part);
            ASSERT_NE(t, nullptr) << part;
            // True only for names that begin with "Wheel". The plough has no such part and skips
            // these checks.
            if (part.rfind("Wheel", 0) == 0) {
                auto* f = t->gameObject()->GetComponent<MeshFilter>();
                ASSERT_TRUE(f && f->sharedMesh);
                // Centred on the axle, so turning the object spins the wheel in place.
                Vector3 mid = (f->sharedMesh->boundsMin() + f->sharedMesh->boundsMax()) * 0.5f;
                EXPECT_NEAR(mid.magnitude(), 0.f, 1e-3f);
                // A wheel's bottom touches the ground.
                EXPECT_NEAR(t->localPosition.value().y + f->sharedMesh->boundsMin().y, 0.f, 0.03f);
                EXPECT_TRUE(t->gameObject()->GetComponent<MeshRenderer>()->sharedMaterial);
            }
        }
    }
    // Towed machines hitch at the front, towing vehicles at the back.
    EXPECT_LT(cases[0].root->transform()->Find("Hitch")->localPosition.value().z, 0.f);
    EXPECT_GT(cases[2].root->transform()->Find("Hitch")->localPosition.value().z, 0.f);
}

TEST(ModelsTest, TheSixTractorsLookDifferent) {
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) EXPECT_FALSE(TractorStyle(a).body == TractorStyle(b).body) << a << " vs " << b;
    // Styles repeat every six, also below zero: 7 gives style 1 and -1 gives style 5. A plain %
    // would leave -1 negative, so an index wrapped that way would not do.
    EXPECT_TRUE(TractorStyle(7).body == TractorStyle(1).body);
    EXPECT_TRUE(TractorStyle(-1).body == TractorStyle(5).body);
}

TEST(ModelsTest, CropPlantsAreCheapEnoughToInstanceByTheThousand) {
    // The loop relies on the crop kinds being numbered from 0 without gaps and on Wheat being the
    // last; a kind added after it would go unchecked.
    for (int k = 0; k <= static_cast<int>(CropKind::Wheat); ++k) {
        for (bool far : {false, true}) {
            SCOPED_TRACE(std::to_string(k) + (far ? " far" : " near"));
            MeshPtr m = far ? Models::CropPlantFar(static_cast<CropKind>(k), 1.5f) : Models::CropPlant(static_cast<CropKind>(k), 1.5f);
            // Twelve fields of 2,000 plants must fit a software rasteriser's frame.
            EXPECT_LE(m->vertices.size(), far ? 3u : 24u);
            EXPECT_EQ(m->normals.size(), m->vertices.size());
            EXPECT_EQ(m->colors.size(), m->vertices.size());
            for (auto i : m->triangles) ASSERT_LT(i, m->vertices.size());
            EXPECT_NEAR(m->boundsMin().y, 0.f, 0.05f); // stands on the ground
            // A plant may exceed the requested height by a tenth: for 1.5 the limit is 1.65.
            EXPECT_LE(m->boundsMax().y, 1.5f * 1.1f);
            // Lit as a soft mass from above, whichever side is seen.
            for (const auto& n : m->normals) EXPECT_GT(n.y, 0.5f);
        }
    }
    // Both sides must be drawn, since flat leaves would vanish when seen from behind.
    EXPECT_TRUE(Models::CropMaterial()->doubleSided);
    EXPECT_TRUE(Models::CropMaterial()->foliage);
}

} // namespace
