#pragma once
// A networked car's driving input, gear text and wheel speed: the driving player's process reads
// them every frame and sends them to the server, which replicates them to every peer, so remote
// copies can turn their wheels, light their brakes and move their driver. Acts only in a networked
// game; a single-player car with it does nothing.
#include <string>

#include "platform/engine/Object.h"
#include "platform/net/NetworkBehaviour.h"
#include "racing/network/RacingNetwork.h"

namespace engine {
class Text;
class VehicleController;
} // namespace engine

namespace racing {

class Mako_SyncData : public engine::NetworkBehaviour {
public:
    static inline const bool registered_ = RegisterRacingNetwork();

    float horizontalInput = 0; // -1 (left) to 1 (right)
    float verticalInput = 0;   // -1 (brake or reverse) to 1
    std::string gearString;    // the gear label's text
    float wheelRPM = 0;
    engine::Ref<engine::Text> gearText;                       // found by name ("Gear Text") when unset
    engine::Ref<engine::VehicleController> wheelCollider;     // the car whose wheel speed is sent
    bool mobile = false;                                      // on-screen controls exist ("Car Input")

    Mako_SyncData() : NetworkBehaviour(kSyncDataBehaviour) {}

    void Awake() override;
    void Update() override;
    void GetInputs();

    // The public setters: on the server they set the synchronised value (its hook runs), elsewhere
    // only the local copy.
    void SetHorizontalInput(float v);
    void SetVerticalInput(float v);
    void SetGearString(const std::string& v);
    void SetWheelRPM(float v);

    // Change hooks: store the received value.
    void OnHorizontalChanged(float v) { horizontalInput = v; }
    void OnVerticalChanged(float v) { verticalInput = v; }
    void OnGearChanged(const std::string& v) { gearString = v; }
    void OnWheelRPMChanged(float v) { wheelRPM = v; }

    void OnValuesChanged(std::uint32_t mask) override;
};

} // namespace racing
