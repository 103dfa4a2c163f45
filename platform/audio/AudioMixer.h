#pragma once
// Sums playing clips into an output buffer, resampling each to the output rate and pitch. Keeps
// its own play heads between calls so the sound is continuous between game frames.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioSource.h"

namespace engine {

class AudioMixer {
public:
    explicit AudioMixer(int outputRate = 44100) : rate_(outputRate > 0 ? outputRate : 44100) {}

    // The voices that should sound now. Known voices keep their play head (unless the game's
    // position has moved away from it), new ones start where the game says, missing ones stop.
    void Sync(const std::vector<AudioSource::Voice>& voices, float masterVolume);
    // Writes `frames` mono samples (-1..1, soft-limited) and advances every play head.
    void Render(float* out, int frames);
    int voiceCount() const { return static_cast<int>(voices_.size()); }
    int outputRate() const { return rate_; }

private:
    struct Live {
        AudioSource::Voice voice;
        double head; // seconds into the clip
        float gain;  // smoothed towards the target to avoid zipper noise
        bool finished = false;
    };
    std::vector<Live> voices_;
    float master_ = 1.f;
    int rate_;
};

} // namespace engine
