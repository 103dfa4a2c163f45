#pragma once
// Plays clips. Playback time runs on the world's unscaled time, so `isPlaying` and `time` are
// exact with or without a sound device; a higher pitch plays faster and ends sooner.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace engine {

class AudioSource final : public Component, public Registered<AudioSource> {
public:
    AudioClipPtr clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    // 0: heard the same everywhere; 1: fades with distance from the listener.
    float spatialBlend = 0.f;
    float minDistance = 5.f;
    // How much the sound matters, 0 (most) to 256 (least); the game sets it, for the mixer to prefer
    // the important ones.
    int priority = 128;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Fire and forget: plays over whatever else this source plays; Stop ends it too.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);

    // The main clip or a one-shot is sounding (not paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the main clip.
    float time() const;
    // Moves the main clip to `seconds`, kept inside the clip; not-a-number is ignored.
    void SetTime(float seconds);

    // What the mixer should hear now: one entry per sounding clip.
    struct Voice {
        std::uint64_t id;
        AudioClipPtr clip;
        double position; // seconds into the clip
        float gain;      // before the listener's volume
        float pitch;
        bool loop;
    };
    void CollectVoices(std::vector<Voice>& out) const;
    // The same with the world's listener already found (null: none), as the mixer asks every frame.
    void CollectVoices(std::vector<Voice>& out, const class AudioListener* listener) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { Registry<AudioSource>::Remove(this); }
    void Update() override { Advance(); }

private:
    struct Playback {
        std::uint64_t id = 0;
        AudioClipPtr clip;
        double position = 0;
        float scale = 1.f;
        bool loop = false;
    };
    void Advance() const;
    double Now() const;

    mutable std::vector<Playback> playing_; // [0] is the main clip when mainPlaying_
    mutable bool mainPlaying_ = false;
    mutable double lastAdvance_ = 0;
    bool paused_ = false;
};

} // namespace engine
