#include "scenes/PlaceholderScene.h"

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"

namespace scenes {
namespace {
class Turntable final : public engine::Component {
public:
    float degreesPerSecond = 45.f;
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
    void ToggleSpin() { degreesPerSecond = degreesPerSecond == 0.f ? 45.f : 0.f; }
};
} // namespace

void BuildPlaceholderScene(engine::World& world) {
    using engine::Models;
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogMode = engine::FogMode::Linear;
    engine::RenderSettings::fogStartDistance = 40.f;
    engine::RenderSettings::fogEndDistance = 160.f;

    auto* camera = world.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();
    camera->transform()->SetPosition({7, 4.5f, -9});
    camera->transform()->LookAt({0, 1, 0});

    auto* sun = world.CreateGameObject("Sun");
    sun->AddComponent<engine::Light>();
    sun->transform()->SetRotation(engine::Quaternion::Euler(50, -30, 0));

    Models::Spawn(world, "Ground", engine::MeshFactory::Plane(200, 200, 20, 20, {0.36f, 0.62f, 0.25f, 1}));
    for (int i = 0; i < 6; ++i) {
        auto* tree = Models::Spawn(world, "Tree", Models::Tree(i % 2 ? engine::TreeKind::Round : engine::TreeKind::Pine));
        tree->transform()->SetPosition({-14.f + 5.5f * static_cast<float>(i), 0, 14.f + 3.f * static_cast<float>(i % 3)});
    }

    auto* marker = Models::Tractor(world, engine::TractorStyle(0), "Marker");
    auto* spin = marker->AddComponent<Turntable>();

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
    press->onClick.AddListener([spin] { spin->ToggleSpin(); });
}

} // namespace scenes
