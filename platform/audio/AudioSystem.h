#pragma once
// Mixes every enabled AudioSource of the world into the sound device. Without a device (headless,
// none found) it runs silently: sources still time their clips, nothing is played.
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"

namespace engine {

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // The world's audio system; the first call decides whether to try the sound device.
    static AudioSystem& Attach(World& world, bool useDevice);

    // Tries the default SDL audio device; false (with one log line) when there is none.
    bool OpenDevice();
    void CloseDevice();
    bool hasDevice() const { return device_ != 0; }

    void OnFrameEnd() override;
    // Hands the current voices to the mixer (every frame end with a device).
    void Sync();
    // Mixes `frames` samples of the current sound, as the device would hear it (tests, tools);
    // without a device the voices of the last frame are handed over first.
    void Render(float* out, int frames);
    int voiceCount();

private:
    static void Callback(void* self, unsigned char* stream, int len);
    void Mix(float* out, int frames);
    World& world_;
    std::mutex mutex_;
    AudioMixer mixer_;
    std::vector<AudioSource::Voice> scratch_;
    std::vector<float> mono_;
    unsigned device_ = 0;
    int channels_ = 2;
    bool subsystem_ = false;
    bool unsynced_ = false; // a frame ended without a device since the last Sync
};

} // namespace engine
