/*
 * Checks what BuildRenderQueue selects for a camera, how it orders the draws, and how RenderSystem
 * passes cameras to a backend. The fixture puts a camera at the origin looking along +z; tests
 * place objects around it and either call Queue directly or step the world and read lastFrame. The
 * direct calls within a test share one BoundsCache, so stale bounds would show up in a later call.
 * Recorder stands in as the backend where the order of calls matters, and the null backend covers
 * a run without a GPU.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

namespace {

// Records what reaches the backend, in order.
class Recorder final : public RenderBackend {
public:
    const char* name() const override { return "recorder"; }
    void BeginFrame(World&) override { log.push_back("begin"); }
    void RenderCamera(World&, const Camera& c, const RenderQueue& q) override {
        log.push_back("camera " + c.gameObject()->name);
        queues.push_back(q.opaque.size());
    }
    void EndFrame(World&) override { log.push_back("end"); }
    // Shared, so what is recorded outlives the backend (a pass may log after it is replaced).
    std::shared_ptr<std::vector<std::string>> shared = std::make_shared<std::vector<std::string>>();
    // Bound to the vector that shared owns, so shared must stay declared above it: members are
    // initialised in declaration order, and the other way round this would dereference an unset
    // pointer.
    std::vector<std::string>& log = *shared;
    std::vector<size_t> queues;
};

class RenderQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = world.CreateGameObject("Eye");
        cam = go->AddComponent<Camera>(); // at the origin looking along +z
    }
    // With no material given, the box is still drawable, as the plain boxes in the tests get
    // queued. A test that wants a renderer without a material must clear sharedMaterial
    // afterwards.
    MeshRenderer* Box(const std::string& name, Vector3 at, MaterialPtr mat = nullptr) {
        GameObject* go = Models::Spawn(world, name, MeshFactory::Box(), mat);
        go->transform()->SetPosition(at);
        return go->GetComponent<MeshRenderer>();
    }
    RenderQueue Queue() { return BuildRenderQueue(world, *cam, bounds); }
    // Sending the local origin through the model matrix yields the object's world position, which
    // lets tests recognise a draw without a name.
    static std::vector<Vector3> Positions(const std::vector<MeshDraw>& draws) {
        std::vector<Vector3> out;
        for (const auto& d : draws) out.push_back(d.model.MultiplyPoint({}));
        return out;
    }
    World world;
    Camera* cam = nullptr;
    BoundsCache bounds;
};

TEST_F(RenderQueueTest, OnlyVisibleEnabledRenderersOnDrawnLayersAreQueued) {
    // Nine boxes, of which seven fail for one reason each: behind, outside the view, disabled,
    // inactive, no material, no mesh or an empty mesh. "front" and "other layer" remain, since
    // layer 5 is drawn until the mask is narrowed.
    Box("front", {0, 0, 10});
    Box("behind", {0, 0, -10});
    Box("far left", {-200, 0, 10});
    Box("hidden", {1, 0, 10})->SetEnabled(false);
    Box("inactive", {2, 0, 10})->gameObject()->SetActive(false);
    MeshRenderer* ui = Box("other layer", {3, 0, 10});
    ui->gameObject()->layer = 5;
    Box("no material", {0, 1, 10})->sharedMaterial = nullptr;
    Box("no mesh", {0, 2, 10})->GetComponent<MeshFilter>()->sharedMesh = nullptr;
    Box("empty mesh", {0, 3, 10})->GetComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>();

    RenderQueue q = Queue();
    ASSERT_EQ(q.opaque.size(), 2u);
    cam->cullingMask = 1 << 5;
    q = Queue();
    ASSERT_EQ(q.opaque.size(), 1u);
    // The box at x = 3 is the one on layer 5, so its position proves that the right one was kept.
    EXPECT_NEAR(q.opaque[0].model.MultiplyPoint({}).x, 3.f, 1e-5f);
}

TEST_F(RenderQueueTest, CullingFollowsTheMeshBoundsAndTheirChanges) {
    MeshRenderer* r = Box("edge", {-12, 0, 10}); // just outside a 60 degree view at 16:9
    // 1600 by 900 fixes the aspect at 16:9. At depth 10 a 60 degree view then reaches about 10.3 m
    // to either side, short of the box centre at -12.
    cam->gameObject()->world().services.screen = {1600, 900};
    EXPECT_TRUE(Queue().opaque.empty());
    // The same mesh grown in place now reaches into view.
    Mesh* m = r->GetComponent<MeshFilter>()->mesh();
    for (auto& v : m->vertices) v = v * 10.f;
    // Must follow the vertex edit. The earlier Queue call already used the fixture's cache with
    // the small box, and this call is what announces that its bounds are out of date.
    m->MarkChanged();
    EXPECT_EQ(Queue().opaque.size(), 1u);
}

TEST_F(RenderQueueTest, OpaqueNearFirstTransparentFarFirst) {
    auto glass = MakeMaterial({1, 1, 1, 0.5f});
    glass->transparent = true;
    // The depths come in neither rising nor falling order, so plain insertion order would fail
    // both of the sort checks below.
    for (float z : {20.f, 5.f, 12.f}) {
        Box("solid", {0, 0, z});
        Box("glass", {1, 0, z}, glass);
    }
    RenderQueue q = Queue();
    auto o = Positions(q.opaque), t = Positions(q.transparent);
    ASSERT_EQ(o.size(), 3u);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_LT(o[0].z, o[1].z);
    EXPECT_LT(o[1].z, o[2].z);
    EXPECT_GT(t[0].z, t[1].z);
    EXPECT_GT(t[1].z, t[2].z);
}

TEST_F(RenderQueueTest, InstancedBatchesCullAsAWholeAndCountOnlyShownInstances) {
    GameObject* field = world.CreateGameObject("Field");
    field->transform()->SetPosition({0, 0, 30});
    auto* crops = field->AddComponent<InstancedMeshRenderer>();
    crops->mesh = Models::CropPlant(CropKind::Corn);
    crops->material = Models::SharedMaterial();
    for (int i = 0; i < 10; ++i) crops->Add(Matrix4x4::TRS({static_cast<float>(i), 0, 0}, {}, Vector3::one()));
    crops->SetVisible(3, false);
    crops->SetVisible(4, false);
    // Hiding an instance twice must lower the count once: 10 - 2 = 8, not 7.
    crops->SetVisible(4, false);
    EXPECT_EQ(crops->visibleCount(), 8);

    auto& rs = RenderSystem::Attach(world);
    world.Step(0.02f);
    EXPECT_EQ(rs.lastFrame().instances, 8);
    // The camera looks along +z, so the whole batch now lies behind it and must count zero
    // instances.
    field->transform()->SetPosition({0, 0, -30});
    world.Step(0.02f);
    EXPECT_EQ(rs.lastFrame().instances, 0);
    // Instances moved back in front of the camera, relative to the (behind) object.
    for (int i = 0; i < crops->count(); ++i) crops->Set(i, Matrix4x4::TRS({0, 0, 60.f + static_cast<float>(i)}, {}, Vector3::one()), Color::white());
    // The object still stands at z = -30, so local depths of 60 to 69 become 30 to 39 in the
    // world. Culling must therefore use the instances' bounds and not the object's position. The
    // result is 8 again because Set leaves instances 3 and 4 hidden.
    world.Step(0.02f);
    EXPECT_EQ(rs.lastFrame().instances, 8);
}

TEST_F(RenderQueueTest, InstanceTilesPickTheirMeshByDistanceAndSkipWhatIsNotSeen) {
    // A 10 m wide strip of plants running away from the eye, a plant a square metre, 10 m tiles.
    GameObject* field = world.CreateGameObject("Strip");
    auto* crops = field->AddComponent<InstancedMeshRenderer>();
    crops->mesh = Models::CropPlant(CropKind::Wheat);
    crops->lodMesh = Models::CropPlantFar(CropKind::Wheat);
    crops->lodDistance = 20.f;
    crops->tileSize = 10.f;
    crops->material = Models::CropMaterial();
    for (int z = 0; z < 200; ++z)
        for (int x = 0; x < 10; ++x) crops->Add(Matrix4x4::TRS({x + 0.5f, 0, z + 0.5f}, {}, Vector3::one()));
    for (int x = 0; x < 10; ++x) crops->Add(Matrix4x4::TRS({x + 0.5f, 0, -50.5f}, {}, Vector3::one())); // behind the eye
    // The strip of 10 by 200 m fills 20 tiles with 100 plants each, and the row behind the eye
    // takes one more.
    ASSERT_EQ(crops->tiles().size(), 21u);

    RenderQueue q = Queue();
    ASSERT_EQ(q.instanced.size(), 1u);
    const InstancedDraw& d = q.instanced[0];
    int counts[4] = {0, 0, 0, 0};
    float lastGap = -1;
    // order lists tile indices in drawing order, while d.tiles below is indexed by the tile itself
    // and holds how that tile is drawn.
    for (size_t i = 0; i < d.order.size(); ++i) {
        const auto& t = crops->tiles()[d.order[i]];
        float gap = t.min.z; // nearest edge ahead of the eye
        EXPECT_GE(gap, lastGap); // nearest first
        lastGap = gap;
    }
    for (size_t t = 0; t < d.tiles.size(); ++t) {
        counts[d.tiles[t]]++;
        // The bands are checked well away from the switching distances. Tiles that start between
        // 10 and 80 m are left open here, and the count of kFar further down makes sure that some
        // use the far mesh.
        float nearZ = crops->tiles()[t].min.z;
        if (nearZ < -40.f) {
            EXPECT_EQ(d.tiles[t], InstancedDraw::kSkip);
        } else if (nearZ < 10.f) {
            EXPECT_EQ(d.tiles[t], InstancedDraw::kNear);
        } else if (nearZ > 80.f) {
            EXPECT_EQ(d.tiles[t], InstancedDraw::kFarThin);
        }
    }
    EXPECT_EQ(counts[InstancedDraw::kSkip], 1);
    EXPECT_GT(counts[InstancedDraw::kFar], 0);
    // A seen tile holds 100 plants, and a tile in the last state draws half of them, hence 50. The
    // tile behind the eye holds just ten but is skipped, so it does not enter the sum.
    EXPECT_EQ(d.instances, counts[1] * 100 + counts[2] * 100 + counts[3] * 50);

    // Hiding instances takes them out of their tile at once.
    for (int i = 0; i < 100; ++i) crops->SetVisible(i, false);
    EXPECT_EQ(crops->tiles().size(), 20u);
    crops->lodMesh = nullptr; // no stand-in: every seen tile draws the full mesh
    q = Queue();
    for (auto use : q.instanced[0].tiles) EXPECT_NE(use, InstancedDraw::kFar);
}

TEST_F(RenderQueueTest, SunShadowsQueueOnlyCastersNearTheView) {
    EXPECT_FALSE(Queue().shadow.enabled); // no sun
    GameObject* sun = world.CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({50, 30, 0});
    Box("caster", {0, 0, 10});
    Box("far away", {0, 0, 900});
    Box("no shadow", {1, 0, 10})->castShadows = false;
    RenderQueue q = Queue();
    ASSERT_TRUE(q.shadow.enabled);
    EXPECT_EQ(q.sun, light);
    // The box 900 m away is still drawn, as is the one that casts no shadow. The shadow list is
    // narrower and keeps just "caster".
    EXPECT_EQ(q.opaque.size(), 3u);
    EXPECT_EQ(q.shadowCasters.size(), 1u);
    light->shadows = LightShadows::None;
    EXPECT_FALSE(Queue().shadow.enabled);
}

TEST_F(RenderQueueTest, ShadowMapCoversTheNearViewAndStaysOnTexels) {
    GameObject* sun = world.CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({60, 0, 0});
    // The 1024 is the map's width in texels and must match the 1024 used for texelNdc below.
    ShadowView a = FitShadow(*cam, *light, 1024);
    // Points a little in front of the eye land inside the map.
    for (Vector3 p : {Vector3{0, 0, 5}, Vector3{10, 0, 40}, Vector3{-10, 2, 60}}) {
        Vector3 s = a.viewProjection.MultiplyPoint(p);
        EXPECT_LT(std::fabs(s.x), 1.f);
        EXPECT_LT(std::fabs(s.y), 1.f);
        EXPECT_LT(std::fabs(s.z), 1.f);
    }
    // Moving the eye by less than a texel moves the map by whole texels only.
    cam->transform()->SetPosition({0.013f, 0, 0});
    ShadowView b = FitShadow(*cam, *light, 1024);
    float texelNdc = 2.f / 1024.f;
    // Clip space is 2 wide, so one texel is 2/1024, and dividing by it gives the shift of the
    // world origin in texels. A fractional shift would make shadow edges crawl as the camera
    // moves.
    float shift = (b.viewProjection.MultiplyPoint({}).x - a.viewProjection.MultiplyPoint({}).x) / texelNdc;
    EXPECT_NEAR(shift, std::round(shift), 1e-2f);
}

TEST_F(RenderQueueTest, SystemDrawsCamerasByDepthThenTheInterface) {
    auto rec = std::make_unique<Recorder>();
    // Fetched before the move below, after which rec is empty and can no longer be asked for its
    // log.
    const std::shared_ptr<std::vector<std::string>> log = rec->shared;
    auto& rs = RenderSystem::Attach(world);
    rs.SetBackend(std::move(rec));
    // The pass keeps running after the recorder is gone, so it holds the log, not the recorder.
    rs.interfacePass = [log] { log->push_back("interface"); };
    GameObject* map = world.CreateGameObject("Map");
    Camera* mapCam = map->AddComponent<Camera>();
    // "Map" is created after "Eye" but has the lower depth, so its place first in the log shows
    // sorting by depth and not by creation.
    mapCam->depth = -1;
    mapCam->targetTexture = std::make_shared<RenderTexture>(128, 128);
    Box("thing", {0, 0, 10});
    world.Step(0.02f);
    std::vector<std::string> want = {"begin", "camera Map", "camera Eye", "interface", "end"};
    EXPECT_EQ(*log, want);
    EXPECT_EQ(rs.lastFrame().cameras, 2);
    rs.SetBackend(nullptr); // back to nothing: still safe to step
    EXPECT_STREQ(rs.backend().name(), "null");
    world.Step(0.02f);
}

TEST_F(RenderQueueTest, NullBackendRunsAFullSceneWithoutAGpu) {
    RenderSystem::Attach(world);
    GameObject* sun = world.CreateGameObject("Sun");
    sun->AddComponent<Light>();
    Models::Tractor(world, TractorStyle(0))->transform()->SetPosition({0, 0, 12});
    GameObject* smoke = world.CreateGameObject("Smoke");
    smoke->transform()->SetPosition({0, 2, 12});
    smoke->AddComponent<ParticleSystem>()->emissionRate = 20.f;
    // Thirty frames make one second, so about 20 particles are born. The check asks for more than
    // 10, which leaves room for rounding and for some that have already died.
    world.StepFrames(30, 1.f / 30.f);
    // Attaching again hands back the system already in the world, so these are the figures of the
    // last step. They are read through a reference, before the world is stepped again.
    const RenderStats& s = RenderSystem::Attach(world).lastFrame();
    EXPECT_EQ(s.cameras, 1);
    EXPECT_EQ(s.meshes, 5); // body and four wheels
    EXPECT_GT(s.particles, 10);
    world.Destroy(smoke);
    world.StepFrames(2, 1.f / 30.f);
    EXPECT_EQ(RenderSystem::Attach(world).lastFrame().particles, 0);
}

} // namespace
