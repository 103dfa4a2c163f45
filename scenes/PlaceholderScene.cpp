/*
 * Fills a world with a small farm demo: fog, sun, ground, six trees, a marker tractor that turns
 * on the spot, a second tractor to drive, and a canvas with a title and a button. Control then
 * passes to the components attached here: the camera follows the driven tractor, and a click on
 * the button reaches the marker's Turntable, which stops or restarts its turn. Objects are created
 * before whatever refers to them, so the follow target is set late and the button is wired last.
 */
#include "scenes/PlaceholderScene.h"

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/ui/Ui.h"

namespace scenes {
namespace {
// Turns its object about the vertical axis. Scaling by the frame time keeps the speed independent
// of the frame rate: 45 degrees a second is a full turn in 8 seconds.
class Turntable final : public engine::Component {
public:
    float degreesPerSecond = 45.f;
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
    // A speed of exactly 0 serves as the stopped state, so no separate flag is needed. Restarting
    // goes back to 45, whatever speed was set before the stop.
    void ToggleSpin() { degreesPerSecond = degreesPerSecond == 0.f ? 45.f : 0.f; }
};
} // namespace

void BuildPlaceholderScene(engine::World& world) {
    using engine::Models;
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogMode = engine::FogMode::Linear;
    // Linear fog begins 40 units from the camera and is complete at 160, well inside the 400 unit
    // ground, which softens its far edge.
    engine::RenderSettings::fogStartDistance = 40.f;
    engine::RenderSettings::fogEndDistance = 160.f;

    auto* camera = world.CreateGameObject("Main Camera");
    camera->tag = engine::Camera::MainCameraTag;
    camera->AddComponent<engine::Camera>();
    camera->transform()->SetPosition({7, 4.5f, -9});
    camera->transform()->LookAt({0, 1, 0});
    auto* follow = camera->AddComponent<engine::VehicleCamera>();
    follow->distance = 9;
    follow->height = 4;

    auto* sun = world.CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform()->SetRotation(engine::Quaternion::Euler(50, -30, 0));

    auto* ground = Models::Spawn(world, "Ground", engine::MeshFactory::Plane(400, 400, 20, 20, {0.36f, 0.62f, 0.25f, 1}));
    auto* floor = ground->AddComponent<engine::BoxCollider>();
    // The box is 1 thick and centred at -0.5, so its top face lies at y = 0, level with the
    // visible plane.
    floor->center = {0, -0.5f, 0};
    floor->size = {400, 1, 400};
    for (int i = 0; i < 6; ++i) {
        auto* tree = Models::Spawn(world, "Tree", Models::Tree(i % 2 ? engine::TreeKind::Round : engine::TreeKind::Pine));
        // Trees step 5.5 along x while z cycles through 14, 17 and 20, so the row looks staggered:
        // tree 4 stands at x = 8, z = 17.
        tree->transform()->SetPosition({-14.f + 5.5f * static_cast<float>(i), 0, 14.f + 3.f * static_cast<float>(i % 3)});
    }

    // The marker turns on its stand; the tractor beside it drives (arrows or WASD, space brakes).
    auto* marker = Models::Tractor(world, engine::TractorStyle(2), "Marker");
    marker->transform()->SetPosition({-6, 0, 6});
    auto* spin = marker->AddComponent<Turntable>();

    auto* tractor = Models::Tractor(world, engine::TractorStyle(0), "Tractor");
    tractor->transform()->SetPosition({0, 0.6f, 0});
    // The low centre of mass, 0.2 above the tractor's origin, helps it resist tipping over in
    // turns.
    auto* body = tractor->AddComponent<engine::Rigidbody>();
    body->mass = 1500;
    body->centerOfMass = {0, 0.2f, 0};
    auto* box = tractor->AddComponent<engine::BoxCollider>();
    // The body box spans y = 0.5 to 1.7 and leaves the space below it to the wheels.
    box->center = {0, 1.1f, 0};
    box->size = {1.8f, 1.2f, 3.6f};
    auto* drive = tractor->AddComponent<engine::VehicleController>();
    for (const char* name : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}) {
        engine::Transform* w = tractor->transform()->Find(name);
        // A model without a wheel of this name just gets fewer wheels.
        if (!w) continue;
        engine::VehicleWheel wheel;
        wheel.wheel = w;
        // The hub's height above the model's origin doubles as the radius, as the tyre touches the
        // ground at y = 0. A hub at or below 0 would give a useless radius, so 0.45 replaces it.
        wheel.radius = w->localPosition.value().y > 0.f ? w->localPosition.value().y : 0.45f;
        // Character 6 is the first letter after "Wheel ", so FL and FR steer and RL and RR don't.
        // Renaming the wheels must keep that position.
        wheel.steer = name[6] == 'F' ? 1.f : 0.f;
        drive->wheels.push_back(wheel);
    }
    follow->SetTarget(tractor->transform());

    auto* canvas = engine::CreateCanvas(world, "Canvas");
    auto* title = engine::CreateUiObject(world, "Title", canvas->transform(), {0, 400}, {900, 120});
    auto* titleText = title->gameObject()->AddComponent<engine::Text>();
    titleText->text = "Tractor Farm";
    titleText->fontSize = 72;
    titleText->alignment = engine::TextAnchor::MiddleCenter;

    auto* button = engine::CreateUiObject(world, "SpinButton", canvas->transform(), {0, -350}, {420, 110});
    button->gameObject()->AddComponent<engine::Image>()->color = {0.95f, 0.7f, 0.15f, 1};
    auto* press = button->gameObject()->AddComponent<engine::Button>();
    auto* label = engine::CreateUiObject(world, "SpinLabel", button->transform(), {0, 0}, {420, 110});
    auto* labelText = label->gameObject()->AddComponent<engine::Text>();
    labelText->text = "SPIN";
    labelText->fontSize = 48;
    labelText->alignment = engine::TextAnchor::MiddleCenter;
    // The pointer is captured by value because the click comes after this function has returned.
    press->onClick.AddListener([spin] { spin->ToggleSpin(); });
}

} // namespace scenes
