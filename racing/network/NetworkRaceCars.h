#pragma once
// The networked play scene's cars: when the network spawns a car, this makes it from the car
// template the player chose, on the next free grid slot, with the networked behaviours. The car
// driven here keeps its controller and gets the camera and the gear label; a remote car's controller
// is off and its body kinematic, so it only shows where its owner drives it. When the session ends
// (the host left, the connection was lost) the player goes back to the garage.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
class Text;
class Transform;
class VehicleController;
struct NetObject;
} // namespace engine

namespace racing {

class NetworkRaceCars : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> spawnPoints; // the grid, in slot order
    std::function<void(engine::GameObject*)> onLocalCar; // the race camera follows it
    engine::Ref<engine::Text> gearText;
    engine::Color brakeReverse{1, 1, 1, 1}, brakeOn{1, 0, 0, 1}, brakeOff{0, 0, 0, 1};
    float maxWheelRotation = 45;
    float interpolationDelay = 0.1f;

    void Awake() override;
    void Update() override;

    engine::GameObject* MakeCar(const engine::NetObject& car, bool local);

private:
    engine::Ref<engine::VehicleController> localCar_;
    bool leaving_ = false;
};

} // namespace racing
