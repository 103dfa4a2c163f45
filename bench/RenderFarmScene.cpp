/*
 * Builds the benchmark scenes in a world the caller owns: a lone camera, or a farm whose size and
 * extras come from Options. The farm is laid down in a fixed order: global render settings, sun
 * and camera, fields with their crops, vehicles, buildings, trees and fences, and last the
 * optional interface. Crops and trees draw from one generator with a fixed seed, so equal options
 * give an equal scene from run to run. The fog settings are static and outlive the world.
 */
#include "RenderFarmScene.h"

#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"

using namespace engine;

namespace benchscene {

// Solid colour clearing leaves no sky to draw. Unlike BuildFarm, this leaves RenderSettings as it
// finds them.
void BuildEmpty(World& world) {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    Camera* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
}

void BuildFarm(World& world, const Options& o) {
    // The settings are process-wide, so values from an earlier scene would leak in without this.
    // It must come before the fog lines, which it would otherwise wipe.
    RenderSettings::ResetStatics();
    RenderSettings::fog = true;
    RenderSettings::fogMode = FogMode::Linear;
    // Linear fog grows from none at 60 to full at 300; at 180 it is half, (300 - 180) / 240. The
    // camera's far plane at 600 lies well past the point where everything is fogged.
    RenderSettings::fogStartDistance = 60.f;
    RenderSettings::fogEndDistance = 300.f;
    // One sequence feeds crops first, two draws a plant, then trees, three draws each. Changing
    // the number of fields or plants, or adding a draw, therefore also moves the trees.
    RandomSource rnd(42);

    GameObject* sun = world.CreateGameObject("Sun");
    sun->AddComponent<Light>()->shadows = o.shadows ? LightShadows::Soft : LightShadows::None;
    sun->transform()->SetEulerAngles({45.f, 210.f, 0.f});

    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    Camera* c = cam->AddComponent<Camera>();
    c->farClipPlane = 600.f;
    if (o.view == Options::View::Overview) {
        cam->transform()->SetPosition({0.f, 14.f, -30.f});
        cam->transform()->LookAt({0.f, 0.f, 20.f});
    } else {
        // Eight units behind the first vehicle, which stands at (-23, 0, -27); move the two
        // together.
        cam->transform()->SetPosition({-21.f, 4.2f, -35.f});
        cam->transform()->LookAt({-23.f, 1.2f, -12.f});
    }

    auto grass = std::make_shared<Texture2D>(512, 512, Color{0.36f, 0.58f, 0.25f, 1});
    Models::Spawn(world, "Ground", MeshFactory::Plane(600, 600, 4, 4), MakeMaterial(Color::white(), grass))
        ->GetComponent<MeshRenderer>()->castShadows = false;

    // Fields in a 4 x 3 grid around the view, each a paintable plane with its crops.
    auto cropMat = Models::CropMaterial();
    const CropKind kinds[] = {CropKind::Corn, CropKind::Wheat, CropKind::Sunflower, CropKind::Cotton, CropKind::Sugarcane, CropKind::Rice};
    for (int f = 0; f < o.fields; ++f) {
        // Columns stand at x = -69, -23, 23 and 69, rows at z = 0, 46, 92. Field 5 is column 1,
        // row 1: (-23, 46). Fields are 40 wide, so a 6-unit track stays between neighbours.
        float fx = (static_cast<float>(f % 4) - 1.5f) * 46.f, fz = static_cast<float>(f / 4) * 46.f;
        auto soil = std::make_shared<Texture2D>(128, 128, Color{0.45f, 0.33f, 0.21f, 1});
        GameObject* ground = Models::Spawn(world, "Field", MeshFactory::Plane(40, 40, 1, 1), MakeMaterial(Color::white(), soil));
        // Lifted by 0.02 because two planes at the same height would flicker through each other.
        // The crops below use the same height.
        ground->transform()->SetPosition({fx, 0.02f, fz});
        ground->GetComponent<MeshRenderer>()->castShadows = false;
        GameObject* go = world.CreateGameObject("Crops");
        // The origin is the field's corner, one unit in from the edge, since plant positions count
        // up from zero.
        go->transform()->SetPosition({fx - 19.f, 0.02f, fz - 19.f});
        auto* inst = go->AddComponent<InstancedMeshRenderer>();
        // The 6 is the length of kinds, so field 6 starts over with corn. Keep them equal when
        // adding a crop.
        inst->mesh = Models::CropPlant(kinds[f % 6], 1.2f);
        inst->lodMesh = Models::CropPlantFar(kinds[f % 6], 1.2f);
        inst->lodDistance = 30.f;
        inst->material = cropMat;
        // The smallest square grid that holds all plants: 2000 gives 45 a side and a step of about
        // 0.84, with only 20 plants in the last row. With zero plants the side is 0 and the step
        // infinite, but the loop that uses them never runs.
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(o.plantsPerField))));
        float step = 38.f / static_cast<float>(side);
        for (int i = 0; i < o.plantsPerField; ++i) {
            Vector3 p{static_cast<float>(i % side) * step, 0.f, static_cast<float>(i / side) * step};
            float s = rnd.Range(0.8f, 1.2f);
            inst->Add(Matrix4x4::TRS(p, Quaternion::Euler(0, rnd.Range(0.f, 360.f), 0), {s, s, s}));
        }
    }

    for (int v = 0; v < o.vehicles; ++v) {
        // Only the seventh vehicle is a harvester, so a count below 7 gives tractors alone.
        GameObject* veh = v == 6 ? Models::Harvester(world, HarvesterStyle()) : Models::Tractor(world, TractorStyle(v));
        // The first waits at a field's edge for the driving view; the rest stand along the track.
        Vector3 at = v == 0 ? Vector3{-23.f, 0.f, -27.f} : Vector3{-4.f + static_cast<float>(v) * 13.f, 0.f, -30.f + static_cast<float>(v % 2) * 5.f};
        veh->transform()->SetPosition(at);
        veh->transform()->SetEulerAngles({0.f, v == 0 ? 0.f : static_cast<float>(v) * 40.f, 0.f});
        // Two smoke sources, each settling at about 30 live particles (15 a second for 2 seconds).
        // The offset is set after parenting, so it is relative to the vehicle and follows it.
        if (v < 2) {
            GameObject* smoke = world.CreateGameObject("Exhaust");
            smoke->transform()->SetParent(veh->transform(), false);
            smoke->transform()->localPosition = {0.32f, 2.45f, 1.9f};
            auto* ps = smoke->AddComponent<ParticleSystem>();
            ps->emissionRate = 15.f;
            ps->startLifetime = 2.f;
            ps->startSpeed = 1.5f;
            ps->startSize = 0.4f;
            ps->startColor = {0.4f, 0.4f, 0.4f, 0.5f};
            ps->endColor = {0.7f, 0.7f, 0.7f, 0.f};
        }
    }
    GameObject* barn = Models::Spawn(world, "Barn", Models::Barn());
    barn->transform()->SetPosition({-110.f, 0.f, 40.f});
    Models::Spawn(world, "Shop", Models::Shop())->transform()->SetPosition({110.f, 0.f, 20.f});
    Models::Spawn(world, "Shed", Models::Shed())->transform()->SetPosition({110.f, 0.f, 60.f});
    for (int i = 0; i < 40; ++i) {
        // Every third tree, from the first, is round: 14 round and 26 pine. They stand from z =
        // 150 on, behind the last default field row, which ends at 112.
        GameObject* t = Models::Spawn(world, "Tree", Models::Tree(i % 3 ? TreeKind::Pine : TreeKind::Round, rnd.Range(5.f, 9.f)));
        t->transform()->SetPosition({rnd.Range(-200.f, 200.f), 0.f, rnd.Range(150.f, 260.f)});
    }
    for (int i = 0; i < 10; ++i) {
        GameObject* f = Models::Spawn(world, "Fence", Models::Fence(20.f));
        // The spacing equals the length passed to Fence; change both together. The row runs along
        // the front edge of the first fields, at z = -20.
        f->transform()->SetPosition({-100.f + static_cast<float>(i) * 20.f, 0.f, -20.f});
        f->transform()->SetEulerAngles({0.f, 90.f, 0.f});
    }

    // Anything the scene needs without an interface must be built above this return.
    if (!o.interface) return;
    // A driving screen's worth of interface: panels, a timer, a progress bar and buttons.
    Canvas* canvas = CreateCanvas(world, "HUD");
    // Both anchors are the same point, so a panel keeps its given size and its position is an
    // offset from that point. Negative offsets lead inward from the right and top edges.
    auto panel = [&](const std::string& name, Vector2 anchor, Vector2 pos, Vector2 size, Color col) {
        RectTransform* r = CreateUiObject(world, name, canvas->transform(), pos, size);
        r->SetAnchors(anchor, anchor);
        auto* img = r->gameObject()->AddComponent<Image>();
        img->color = col;
        img->cornerRadius = 12.f;
        return r;
    };
    // Fills its parent less a margin of 8, so the text follows the panel's size.
    auto label = [&](RectTransform* parent, const std::string& text, int size) {
        RectTransform* r = CreateUiObject(world, "Label", parent->transform());
        r->Stretch(8.f);
        auto* t = r->gameObject()->AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = Color::white();
        t->alignment = TextAnchor::MiddleCenter;
    };
    label(panel("Cash", {0, 1}, {180, -60}, {320, 80}, {0, 0, 0, 0.5f}), "Cash 12,450", 36);
    label(panel("Timer", {0.5f, 1}, {0, -60}, {260, 80}, {0, 0, 0, 0.5f}), "01:24", 44);
    label(panel("Job", {1, 1}, {-200, -60}, {360, 80}, {0.1f, 0.4f, 0.1f, 0.7f}), "Ploughing 62 %", 32);
    // Two pedals in each lower corner: x is 110 and 300 from the left, then -110 and -300 from the
    // right, which puts GO outermost. The 190 spacing leaves 20 between the 170-wide panels.
    for (int i = 0; i < 4; ++i)
        label(panel("Pedal", {i < 2 ? 0.f : 1.f, 0}, {i < 2 ? 110.f + 190.f * static_cast<float>(i) : -110.f - 190.f * static_cast<float>(i - 2), 110},
                    {170, 170}, {1, 1, 1, 0.35f}),
              i == 0 ? "<" : i == 1 ? ">" : i == 2 ? "GO" : "STOP", 40);
}

} // namespace benchscene
