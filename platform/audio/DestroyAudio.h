#pragma once
// A one-shot sound's object: removes itself once its sound has finished, so sounds started one
// after another can overlap and none is left behind.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class DestroyAudio final : public Component {
public:
    Ref<AudioSource> audioRef;

    void Awake() override;
    void Update() override;
};

} // namespace engine
