/*
 * Destroys its game object on the first Update that finds its AudioSource missing or not playing,
 * paused included.
 */
#include "platform/audio/DestroyAudio.h"

#include "platform/engine/World.h"

namespace engine {

void DestroyAudio::Awake() { audioRef = GetComponent<AudioSource>(); }

void DestroyAudio::Update() {
    if (!audioRef || !audioRef->isPlaying()) engine::Destroy(gameObject());
}

} // namespace engine
