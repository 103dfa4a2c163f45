#pragma once
// Sound effects the farm plays on its objects, all behind the "Sounds" setting.
#include "farm/gameplay/Keys.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"

namespace farm {

// Plays the sound source on `obj`, when it has one and sound effects are on.
inline void PlaySoundOf(engine::GameObject* obj) {
    if (!obj || !keys::SoundEffectsOn()) return;
    if (auto* sound = obj->GetComponent<engine::AudioSource>()) sound->Play();
}

} // namespace farm
