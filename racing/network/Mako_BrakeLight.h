#pragma once
// The brake light of a remote car in a networked game: lit while its driver brakes, in the reverse
// colour while the gear shows "R", off half a second after release. On a car driven on this device,
// and in a game that is not networked, the car's own driving components look after the light.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Material;
}

namespace racing {

class Mako_SyncData;

class Mako_BrakeLight : public engine::Component {
public:
    engine::Color _colorReverse{1, 1, 1, 1};
    engine::Color _colorBrakeOn{1, 0, 0, 1};
    engine::Color _colorBrakeOff{0, 0, 0, 1};
    bool localPlayer = true;
    engine::Material* brakeMaterial = nullptr; // this light's own copy of the car's brake material
    engine::Ref<Mako_SyncData> syncData;
    std::string gameMode;

    void Start() override;
    void Update() override;
    void TurnOff();
};

} // namespace racing
