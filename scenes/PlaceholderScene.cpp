#include "scenes/PlaceholderScene.h"

#include "platform/engine/Engine.h"

namespace scenes {
namespace {
class Turntable final : public engine::Component {
public:
    float degreesPerSecond = 45.f;
    void Update() override { transform()->Rotate({0, degreesPerSecond * engine::Time::deltaTime(), 0}); }
};
} // namespace

void BuildPlaceholderScene(engine::World& world) {
    world.CreateGameObject("Ground");
    auto* marker = world.CreateGameObject("Marker");
    marker->transform()->localPosition = {0, 1, 0};
    marker->AddComponent<Turntable>();
}

} // namespace scenes
