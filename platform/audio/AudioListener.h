#pragma once
// The ears of the scene (usually on the camera). Volume and pause are process-wide, as the game
// sets them from its settings and the map screen.
#include "platform/engine/Component.h"
#include "platform/engine/World.h"
#include "platform/engine/ProcessState.h"

namespace engine {

class AudioListener final : public Component {
public:
    static inline float volume = 1.f;  // 0..1, applied to everything heard
    static inline bool pause = false;  // silences output; sources keep their time
    static void ResetStatics() {
        volume = 1.f;
        pause = false;
    }
    static inline const bool registered_ = ProcessState::Register("AudioListener", &AudioListener::ResetStatics);
    // The enabled listener of `world`, if any (positions sounds that are not flat).
    static AudioListener* In(const World& world) { return world.FindObjectOfType<AudioListener>(); }
};

} // namespace engine
