// A small windowed scene for checking the renderer by eye and from tests: ground with painted
// fields, a tractor pulling a trolley, trees, a barn, crops, a sun with shadows, fog, exhaust
// smoke, a wheel track and an interface panel.
//   window_demo [--frames N] [--screenshot FILE] [--width W] [--height H]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <imgui.h>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"

using namespace engine;

namespace {

// Grass with a ploughed field and a seeded field painted in, as the game paints its ground.
TexturePtr GroundTexture() {
    auto tex = std::make_shared<Texture2D>(256, 256, Color{0.36f, 0.58f, 0.25f, 1});
    RandomSource rnd(7);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float n = rnd.Range(-0.04f, 0.04f);
            Color c{0.36f + n, 0.58f + n * 1.5f, 0.25f + n, 1};
            bool ploughed = x >= 40 && x < 120 && y >= 140 && y < 220;
            bool seeded = x >= 140 && x < 220 && y >= 140 && y < 220;
            if (ploughed) c = (y / 3) % 2 ? Color{0.45f + n, 0.32f + n, 0.20f, 1} : Color{0.38f + n, 0.26f + n, 0.16f, 1};
            if (seeded) c = Color{0.50f + n, 0.38f + n, 0.24f, 1};
            if ((x >= 124 && x < 136) || (y >= 124 && y < 134)) c = Color{0.62f + n, 0.56f + n, 0.44f + n, 1}; // tracks
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

void BuildScene(World& world) {
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 40.f;
    RenderSettings::fogEndDistance = 220.f;
    RenderSettings::fogColor = {0.74f, 0.82f, 0.90f, 1};
    RenderSettings::skyHorizonColor = {0.74f, 0.82f, 0.90f, 1};
    RenderSettings::skyZenithColor = {0.28f, 0.50f, 0.86f, 1};

    GameObject* sun = world.CreateGameObject("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({42.f, 205.f, 0.f});

    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    Camera* c = cam->AddComponent<Camera>();
    c->fieldOfView = 55.f;
    c->farClipPlane = 500.f;
    cam->transform()->SetPosition({9.f, 6.5f, -13.f});
    cam->transform()->LookAt({0.f, 1.2f, 2.f});

    auto groundMat = MakeMaterial(Color::white(), GroundTexture());
    GameObject* ground = Models::Spawn(world, "Ground", MeshFactory::Plane(256, 256, 8, 8), groundMat);
    ground->GetComponent<MeshRenderer>()->castShadows = false;

    GameObject* tractor = Models::Tractor(world, TractorStyle(0));
    tractor->transform()->SetPosition({0.f, 0.f, 0.f});
    tractor->transform()->SetEulerAngles({0.f, -20.f, 0.f});
    GameObject* trolley = Models::TowedMachine(world, MachineKind::Trolley, TractorStyle(2), "Trolley");
    trolley->transform()->SetPosition(tractor->transform()->TransformPoint({0, 0, -5.2f}));
    trolley->transform()->SetEulerAngles({0.f, -14.f, 0.f});

    GameObject* tractor2 = Models::Tractor(world, TractorStyle(1), "Tractor 2");
    tractor2->transform()->SetPosition({-9.f, 0.f, 8.f});
    tractor2->transform()->SetEulerAngles({0.f, 120.f, 0.f});
    GameObject* harvester = Models::Harvester(world, HarvesterStyle());
    harvester->transform()->SetPosition({14.f, 0.f, 16.f});
    harvester->transform()->SetEulerAngles({0.f, 200.f, 0.f});

    GameObject* barn = Models::Spawn(world, "Barn", Models::Barn());
    barn->transform()->SetPosition({-22.f, 0.f, 30.f});
    barn->transform()->SetEulerAngles({0.f, 160.f, 0.f});
    GameObject* shop = Models::Spawn(world, "Shop", Models::Shop());
    shop->transform()->SetPosition({20.f, 0.f, 42.f});
    shop->transform()->SetEulerAngles({0.f, 200.f, 0.f});

    RandomSource rnd(3);
    for (int i = 0; i < 26; ++i) {
        float a = static_cast<float>(i) * 0.55f, r = 45.f + rnd.Range(0.f, 35.f);
        TreeKind kind = i % 3 ? TreeKind::Pine : TreeKind::Round;
        GameObject* t = Models::Spawn(world, "Tree", Models::Tree(kind, rnd.Range(5.f, 9.f)));
        t->transform()->SetPosition({std::cos(a) * r, 0.f, 20.f + std::sin(a) * r});
    }
    for (int i = 0; i < 4; ++i) {
        GameObject* f = Models::Spawn(world, "Fence", Models::Fence(12.f));
        f->transform()->SetPosition({-6.f + static_cast<float>(i) * 12.f, 0.f, 6.f});
        f->transform()->SetEulerAngles({0.f, 90.f, 0.f});
    }

    // A field of corn and a field of wheat, each one instanced draw.
    auto cropMat = MakeMaterial(Color::white());
    cropMat->doubleSided = true;
    struct FieldSpec {
        CropKind kind;
        Vector3 origin;
        float height;
    };
    for (FieldSpec f : {FieldSpec{CropKind::Corn, {12.f, 0.f, 2.f}, 2.0f}, FieldSpec{CropKind::Wheat, {-30.f, 0.f, 8.f}, 1.0f}}) {
        GameObject* go = world.CreateGameObject("Crops");
        go->transform()->SetPosition(f.origin);
        auto* inst = go->AddComponent<InstancedMeshRenderer>();
        inst->mesh = Models::CropPlant(f.kind, f.height);
        inst->material = cropMat;
        for (int z = 0; z < 30; ++z)
            for (int x = 0; x < 22; ++x) {
                Vector3 p{static_cast<float>(x) * 0.8f + rnd.Range(-0.15f, 0.15f), 0.f, static_cast<float>(z) * 0.8f + rnd.Range(-0.15f, 0.15f)};
                float s = rnd.Range(0.8f, 1.15f);
                float tint = rnd.Range(0.9f, 1.1f);
                inst->Add(Matrix4x4::TRS(p, Quaternion::Euler(0, rnd.Range(0.f, 360.f), 0), {s, s, s}), {tint, tint, tint, 1});
            }
    }

    // Exhaust smoke from the tractor's stack.
    GameObject* smoke = world.CreateGameObject("Exhaust");
    smoke->transform()->SetParent(tractor->transform(), false);
    smoke->transform()->localPosition = {0.32f, 2.45f, 1.9f};
    auto* ps = smoke->AddComponent<ParticleSystem>();
    ps->emissionRate = 14.f;
    ps->startLifetime = 2.2f;
    ps->startSpeed = 1.4f;
    ps->startSize = 0.35f;
    ps->endSizeMultiplier = 3.f;
    ps->shapeAngle = 12.f;
    ps->startColor = {0.35f, 0.35f, 0.37f, 0.55f};
    ps->endColor = {0.75f, 0.75f, 0.78f, 0.f};
    ps->gravityModifier = -0.05f;
    ps->randomness = 0.3f;

    // A wheel track behind the tractor, drawn flat on the ground.
    GameObject* track = world.CreateGameObject("Track");
    auto* trail = track->AddComponent<TrailRenderer>();
    trail->alignment = LineAlignment::Flat;
    trail->time = 60.f;
    trail->startWidth = trail->endWidth = 1.6f;
    trail->startColor = {0.30f, 0.22f, 0.14f, 0.8f};
    trail->endColor = {0.30f, 0.22f, 0.14f, 0.0f};
    for (int i = 0; i <= 20; ++i) {
        float t = static_cast<float>(i) / 20.f;
        track->transform()->SetPosition(tractor->transform()->TransformPoint({0.f, 0.02f, -6.f - 28.f * t}) + Vector3{std::sin(t * 3.f) * 3.f, 0, 0});
        world.Step(0.05f);
    }
    trail->emitting = false;
}

void DrawPanel(ImDrawList* dl) {
    ImVec2 p0{24, 24}, p1{340, 118};
    dl->AddRectFilled(p0, p1, IM_COL32(20, 28, 36, 190), 10.f);
    dl->AddRect(p0, p1, IM_COL32(255, 255, 255, 90), 10.f, 0, 1.5f);
    dl->AddText(ImGui::GetFont(), 22.f, {40, 36}, IM_COL32(255, 230, 120, 255), "Field 3: Ploughing");
    dl->AddRectFilled({40, 74}, {320, 92}, IM_COL32(255, 255, 255, 40), 6.f);
    dl->AddRectFilled({40, 74}, {40 + 280 * 0.62f, 92}, IM_COL32(120, 200, 90, 230), 6.f);
    dl->AddText({40, 96}, IM_COL32(230, 230, 230, 255), "62 %   Time left 01:24");
}

} // namespace

int main(int argc, char** argv) {
    int frames = 10;
    std::string shot;
    WindowOptions options;
    options.vsync = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--frames" && (v = next())) frames = std::atoi(v);
        else if (a == "--screenshot" && (v = next())) shot = v;
        else if (a == "--width" && (v = next())) options.width = std::atoi(v);
        else if (a == "--height" && (v = next())) options.height = std::atoi(v);
        else {
            std::fprintf(stderr, "window_demo: unknown or incomplete option '%s'\n", a.c_str());
            return 2;
        }
    }
    World world;
    world.services.random.Seed(11);
    std::string error;
    auto window = Window::Open(world, options, error);
    if (!window) {
        std::fprintf(stderr, "window_demo: %s\n", error.c_str());
        return 2;
    }
    window->SetInterfaceDrawer(DrawPanel);
    BuildScene(world);
    for (int f = 0; f < frames; ++f) {
        if (!window->PumpEvents()) break;
        world.Step(1.f / 30.f);
        window->Present();
    }
    if (!shot.empty() && !window->SaveScreenshot(shot, error)) {
        std::fprintf(stderr, "window_demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
