// A small windowed scene for checking the renderer by eye and from tests: grass with ploughed and
// growing fields, a tractor towing a plough with its wheel track, a harvester, a barn and a shop,
// trees, a sun with shadows, soft fog, exhaust smoke, and the interface model on top: a job panel
// and a minimap drawn by a second, top-down camera into a render texture.
//   window_demo [--frames N] [--screenshot FILE] [--width W] [--height H]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

using namespace engine;

namespace {

// Grass with a little noise so large areas do not look flat.
TexturePtr Grass(RandomSource& rnd) {
    auto tex = std::make_shared<Texture2D>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // One offset for all three channels varies the brightness more than the hue. Green
            // moves 1.4 times as far, 0.60 plus or minus 0.049.
            float n = rnd.Range(-0.035f, 0.035f);
            tex->SetPixel(x, y, {0.38f + n, 0.60f + n * 1.4f, 0.26f + n, 1});
        }
    tex->Apply();
    return tex;
}

// Soil in furrows along v; `ploughed` rows of darker and lighter earth.
TexturePtr Soil(RandomSource& rnd, bool ploughed) {
    auto tex = std::make_shared<Texture2D>(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float n = rnd.Range(-0.03f, 0.03f);
            // Columns go in pairs: x 0 and 1 dark, 2 and 3 light, 4 and 5 dark, so 128 pixels hold
            // 32 furrows. An unploughed field gets the lighter earth throughout.
            bool dark = ploughed && (x / 2) % 2 == 0;
            Color c = dark ? Color{0.36f + n, 0.25f + n, 0.16f + n, 1} : Color{0.47f + n, 0.35f + n, 0.23f + n, 1};
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

GameObject* Field(World& world, RandomSource& rnd, Vector3 centre, float size, bool ploughed) {
    auto mat = MakeMaterial(Color::white(), Soil(rnd, ploughed));
    // One texture repeat per 16 units whatever the field's size, so furrows keep their width: 36 /
    // 16 = 2.25 repeats of 32 furrows, one every half unit.
    mat->mainTextureScale = {size / 16.f, size / 16.f};
    GameObject* f = Models::Spawn(world, "Field", MeshFactory::Plane(size, size, 2, 2), mat);
    // Raised just above the ground plane at y = 0, since two surfaces at the same depth would
    // flicker through each other.
    f->transform()->SetPosition(centre + Vector3{0, 0.03f, 0});
    f->GetComponent<MeshRenderer>()->castShadows = false;
    return f;
}

void Crops(World& world, RandomSource& rnd, CropKind kind, Vector3 centre, float size, float height) {
    GameObject* go = world.CreateGameObject("Crops");
    // Puts the object at the field's low corner, with the same 0.03 lift as in Field, because the
    // plant positions below count up from 0 towards `size`.
    go->transform()->SetPosition(centre - Vector3{size * 0.5f, -0.03f, size * 0.5f});
    auto* inst = go->AddComponent<InstancedMeshRenderer>();
    inst->mesh = Models::CropPlant(kind, height);
    inst->lodMesh = Models::CropPlantFar(kind, height);
    // The corn starts at z = 38, 43 units ahead of the main camera at z = -5, so it is past this
    // distance; the nearest wheat, about 13 units off, is not.
    inst->lodDistance = 30.f;
    inst->material = Models::CropMaterial();
    const float step = 0.75f;
    // A size of 36 gives 47 positions along each axis, 2209 plants. The jitter of 0.12 is smaller
    // than the 0.4 margin, so no plant stands outside the field.
    for (float z = 0.4f; z < size - 0.4f; z += step)
        for (float x = 0.4f; x < size - 0.4f; x += step) {
            float s = rnd.Range(0.85f, 1.15f), tint = rnd.Range(0.9f, 1.08f);
            Vector3 p{x + rnd.Range(-0.12f, 0.12f), 0.f, z + rnd.Range(-0.12f, 0.12f)};
            inst->Add(Matrix4x4::TRS(p, Quaternion::Euler(0, rnd.Range(0.f, 360.f), 0), {s, s, s}), {tint, tint, tint, 1});
        }
}

void Scene(World& world) {
    // One generator with a fixed seed feeds the textures, plants and trees in call order, so the
    // layout repeats from run to run. An extra draw or a reordered call changes everything drawn
    // after it.
    RandomSource rnd(7);
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    RenderSettings::fogStartDistance = 45.f;
    // The ground ends 250 from the origin, about 255 ahead of the camera, where the fog is (255 -
    // 45) / 215 = 98 % thick and hides the edge.
    RenderSettings::fogEndDistance = 260.f;
    RenderSettings::fogColor = {0.76f, 0.83f, 0.90f, 1};
    // The same as the fog colour, so distant ground melts into the horizon without a visible seam.
    RenderSettings::skyHorizonColor = {0.76f, 0.83f, 0.90f, 1};
    RenderSettings::skyZenithColor = {0.30f, 0.52f, 0.86f, 1};

    GameObject* sun = world.CreateGameObject("Sun");
    sun->AddComponent<Light>();
    // The yaw turns the light back towards -z, where the camera stands, and a pitch of 40 makes
    // shadows 1 / tan(40) = 1.2 times as long as things are tall.
    sun->transform()->SetEulerAngles({40.f, 215.f, 0.f});

    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    Camera* c = cam->AddComponent<Camera>();
    c->fieldOfView = 55.f;
    c->farClipPlane = 500.f;
    cam->transform()->SetPosition({9.f, 6.5f, -5.f});
    cam->transform()->LookAt({0.f, 1.f, 12.f});

    auto grass = MakeMaterial(Color::white(), Grass(rnd));
    grass->mainTextureScale = {40.f, 40.f};
    Models::Spawn(world, "Ground", MeshFactory::Plane(500, 500, 10, 10), grass)->GetComponent<MeshRenderer>()->castShadows = false;

    // The field being ploughed (half done), a field of wheat and one of corn behind.
    Field(world, rnd, {-4.f, 0.f, 14.f}, 36.f, true);
    Field(world, rnd, {38.f, 0.f, 14.f}, 36.f, false);
    Crops(world, rnd, CropKind::Wheat, {38.f, 0.f, 14.f}, 36.f, 1.0f);
    Field(world, rnd, {-4.f, 0.f, 56.f}, 36.f, false);
    Crops(world, rnd, CropKind::Corn, {-4.f, 0.f, 56.f}, 36.f, 2.0f);
    Field(world, rnd, {-46.f, 0.f, 14.f}, 36.f, false);
    Crops(world, rnd, CropKind::Sunflower, {-46.f, 0.f, 14.f}, 36.f, 1.6f);

    GameObject* tractor = Models::Tractor(world, TractorStyle(0));
    tractor->transform()->SetPosition({-1.f, 0.f, 10.f});
    tractor->transform()->SetEulerAngles({0.f, -15.f, 0.f});
    GameObject* plough = Models::TowedMachine(world, MachineKind::Plough, TractorStyle(2), "Plough");
    // Takes the spot from the tractor's transform, so the tractor must be placed and turned first.
    // The same yaw keeps the two in line; 3.4 behind puts the plough at z = 10 - 3.4 * cos(15) =
    // 6.7.
    plough->transform()->SetPosition(tractor->transform()->TransformPoint({0.f, 0.f, -3.4f}));
    plough->transform()->SetEulerAngles({0.f, -15.f, 0.f});

    GameObject* harvester = Models::Harvester(world, HarvesterStyle());
    harvester->transform()->SetPosition({13.f, 0.f, 36.f});
    harvester->transform()->SetEulerAngles({0.f, -100.f, 0.f});
    GameObject* t2 = Models::Tractor(world, TractorStyle(2), "Tractor 2");
    t2->transform()->SetPosition({-17.f, 0.f, -7.f});
    t2->transform()->SetEulerAngles({0.f, 60.f, 0.f});
    GameObject* trolley = Models::TowedMachine(world, MachineKind::Trolley, TractorStyle(3), "Trolley");
    trolley->transform()->SetPosition(t2->transform()->TransformPoint({0.f, 0.f, -5.4f}));
    trolley->transform()->SetEulerAngles({0.f, 60.f, 0.f});

    GameObject* barn = Models::Spawn(world, "Barn", Models::Barn());
    barn->transform()->SetPosition({-40.f, 0.f, 58.f});
    barn->transform()->SetEulerAngles({0.f, 150.f, 0.f});
    GameObject* shop = Models::Spawn(world, "Shop", Models::Shop());
    shop->transform()->SetPosition({40.f, 0.f, 50.f});
    shop->transform()->SetEulerAngles({0.f, 200.f, 0.f});
    for (int i = 0; i < 34; ++i) {
        // Steps of 0.37 radians go almost twice round a ring centred on (0, 30). Tree i + 17 comes
        // back to nearly the same angle, since 17 * 0.37 = 6.29, and is set apart by its random
        // radius of 80 to 130.
        float a = static_cast<float>(i) * 0.37f, r = 80.f + rnd.Range(0.f, 50.f);
        GameObject* t = Models::Spawn(world, "Tree", Models::Tree(i % 3 ? TreeKind::Pine : TreeKind::Round, rnd.Range(6.f, 11.f)));
        t->transform()->SetPosition({std::cos(a) * r, 0.f, 30.f + std::sin(a) * r});
    }
    for (int i = 0; i < 5; ++i) {
        GameObject* f = Models::Spawn(world, "Fence", Models::Fence(14.f));
        // The step equals the length given to Models::Fence, so the pieces meet in one line.
        f->transform()->SetPosition({-25.f + static_cast<float>(i) * 14.f, 0.f, -10.f});
        f->transform()->SetEulerAngles({0.f, 90.f, 0.f});
    }

    // Exhaust smoke from the tractor's stack.
    GameObject* smoke = world.CreateGameObject("Exhaust");
    smoke->transform()->SetParent(tractor->transform(), false);
    smoke->transform()->localPosition = {0.32f, 2.45f, 1.9f};
    auto* ps = smoke->AddComponent<ParticleSystem>();
    // At 14 a second, each living about 2.2 seconds, the count levels off near 31 puffs. They grow
    // from 0.35 to about 1.05 and fade to alpha 0, so they vanish without a pop.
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

    // The plough's track: freshly turned earth lying flat behind it.
    GameObject* track = world.CreateGameObject("Track");
    auto* trail = track->AddComponent<TrailRenderer>();
    trail->alignment = LineAlignment::Flat;
    // Far longer than a short run of the demo, so the oldest end of the track does not disappear.
    trail->time = 600.f;
    trail->startWidth = trail->endWidth = 2.4f;
    trail->startColor = trail->endColor = {0.30f, 0.20f, 0.12f, 0.9f};
    for (int i = 0; i <= 24; ++i) {
        float t = static_cast<float>(i) / 24.f;
        // Pulls the trail object through 25 points, from 12 to 1 behind the plough and about 0.46
        // apart.
        track->transform()->SetPosition(plough->transform()->TransformPoint({0.f, 0.05f, 11.f * t - 12.f}));
        // The trail follows the object as the world steps, so each move needs its own Step. The 26
        // steps also add up to 1.3 s, in which the exhaust smoke builds up before the first shown
        // frame.
        world.Step(0.05f);
    }
    track->transform()->SetPosition(plough->transform()->TransformPoint({0.f, 0.05f, -1.2f}));
    world.Step(0.05f);
    trail->emitting = false;

    // The map: a top-down camera over the farm into a texture the interface shows.
    GameObject* mapGo = world.CreateGameObject("Map Camera");
    mapGo->transform()->SetPosition({0.f, 150.f, 20.f});
    mapGo->transform()->SetEulerAngles({90.f, 0.f, 0.f});
    Camera* map = mapGo->AddComponent<Camera>();
    map->orthographic = true;
    // Covers 140 units a side centred on (0, 20): x from -70 to 70 and z from -50 to 90, which
    // takes in the four fields.
    map->orthographicSize = 70.f;
    map->depth = -1.f;
    map->allowShadows = false;
    // Seen from 150 up, the fog would hide (150 - 45) / 215, nearly half, of the map's colour.
    map->allowFog = false;
    map->clearFlags = CameraClearFlags::SolidColor;
    map->backgroundColor = {0.38f, 0.60f, 0.26f, 1};
    map->targetTexture = std::make_shared<RenderTexture>(256, 256);

    // The interface: a job panel with a progress bar, and the minimap.
    Canvas* canvas = CreateCanvas(world, "HUD");
    RectTransform* panel = CreateUiObject(world, "Job Panel", canvas->transform(), {260.f, -90.f}, {460.f, 130.f});
    // Offsets now count from the top left corner. With a centred pivot the panel keeps 260 - 230 =
    // 30 free on the left and 90 - 65 = 25 above.
    panel->SetAnchors({0, 1}, {0, 1});
    auto* bg = panel->gameObject()->AddComponent<Image>();
    bg->color = {0.08f, 0.11f, 0.14f, 0.72f};
    bg->cornerRadius = 16.f;
    RectTransform* title = CreateUiObject(world, "Title", panel->transform(), {0.f, 28.f}, {420.f, 44.f});
    auto* tt = title->gameObject()->AddComponent<Text>();
    tt->text = "Field 3: Ploughing";
    tt->fontSize = 32;
    tt->fontStyle = FontStyle::Bold;
    tt->color = {1.f, 0.88f, 0.45f, 1};
    RectTransform* barBg = CreateUiObject(world, "Bar", panel->transform(), {0.f, -12.f}, {420.f, 22.f});
    auto* bb = barBg->gameObject()->AddComponent<Image>();
    bb->color = {1, 1, 1, 0.18f};
    bb->cornerRadius = 10.f;
    RectTransform* fill = CreateUiObject(world, "Fill", barBg->transform());
    fill->Stretch();
    auto* ff = fill->gameObject()->AddComponent<Image>();
    ff->color = {0.47f, 0.80f, 0.35f, 1};
    ff->type = Image::Type::Filled;
    // The figure in the info text below is a separate fixed string, so change the two together.
    ff->fillAmount = 0.62f;
    ff->cornerRadius = 10.f;
    RectTransform* info = CreateUiObject(world, "Info", panel->transform(), {0.f, -44.f}, {420.f, 32.f});
    auto* it = info->gameObject()->AddComponent<Text>();
    it->text = "62 %      Time left 01:24";
    it->fontSize = 24;
    it->color = {0.92f, 0.92f, 0.92f, 1};

    RectTransform* frame = CreateUiObject(world, "Minimap Frame", canvas->transform(), {-170.f, -170.f}, {300.f, 300.f});
    frame->SetAnchors({1, 1}, {1, 1});
    auto* fr = frame->gameObject()->AddComponent<Image>();
    fr->color = {0.08f, 0.11f, 0.14f, 0.8f};
    fr->cornerRadius = 18.f;
    RectTransform* mini = CreateUiObject(world, "Minimap", frame->transform());
    mini->Stretch(10.f);
    // Shows the map camera's own target and not a copy, so the minimap follows what that camera
    // draws.
    mini->gameObject()->AddComponent<RawImage>()->texture = map->targetTexture->texture();
}

} // namespace

int main(int argc, char** argv) {
    int frames = 10;
    std::string shot;
    WindowOptions options;
    options.vsync = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` past the value it returns, so the loop does not read that value as an option.
        // With nothing left it gives null, the && fails and the option drops to the error branch,
        // as for a lone "--frames" at the end.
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
    Scene(world);
    // Time advances by a fixed 1/30 s a frame however long drawing takes, so the default 10 frames
    // are a third of a second. When PumpEvents ends the loop early, a requested screenshot is
    // still taken.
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
