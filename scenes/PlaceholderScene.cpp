#include "scenes/PlaceholderScene.h"

#include "platform/engine/Engine.h"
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
    world.CreateGameObject("Ground");
    auto* marker = world.CreateGameObject("Marker");
    marker->transform()->localPosition = {0, 1, 0};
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
