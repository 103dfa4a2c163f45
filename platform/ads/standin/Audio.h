#pragma once
// Stand-in for platform/audio. Delete on merging it.
#include "platform/engine/Engine.h"

namespace engine {

class AudioSource final : public Component {
public:
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1;
    bool isPlaying() const { return playing_; }
    void Play() { playing_ = true; ++plays; }
    void Stop() { playing_ = false; }
    int plays = 0; // how often Play was called
private:
    bool playing_ = false;
};

struct AudioListener {
    static float& volume() {
        static float v = 1;
        return v;
    }
};

} // namespace engine
