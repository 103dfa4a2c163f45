/*
 * Carries sound from the game's objects to the SDL audio thread. Sync gathers the voices of the
 * world's registered sources and hands them to mixer_; the device's callback mixes them on its own
 * thread, with mutex_ guarding the mixer between the two. Without a device, OnFrameEnd only sets
 * unsynced_, and Render or voiceCount does the hand-over when someone asks.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioListener.h"
#include "platform/engine/Debug.h"

namespace engine {

AudioSystem::AudioSystem(World& world) : world_(world) {}

// The device must stop before the members go, because its callback uses the mixer, the mutex and
// mono_.
AudioSystem::~AudioSystem() { CloseDevice(); }

AudioSystem& AudioSystem::Attach(World& world, bool useDevice) {
    bool fresh = world.GetSystem<AudioSystem>() == nullptr;
    AudioSystem& a = world.GetOrAddSystem<AudioSystem>(world);
    if (fresh) {
        if (useDevice) a.OpenDevice();
        else Debug::Log("audio: headless, sound is off");
    }
    return a;
}

bool AudioSystem::OpenDevice() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = AudioClip::kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioSystem::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (!device_) {
        Debug::Log(std::string("audio: no sound device (") + SDL_GetError() + "), playing silently");
        // Gives the subsystem back here and clears the flag, so CloseDevice does not quit it a
        // second time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // SDL opens a device paused, so the mixer can be rebuilt for the rate actually granted
        // before the first callback; unpausing comes last for that reason.
        mixer_ = AudioMixer(have.freq);
        channels_ = std::max<int>(1, have.channels);
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioSystem::CloseDevice() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void AudioSystem::OnFrameEnd() {
    // Without a device nobody listens: the voices are handed over only when asked for.
    if (device_) Sync();
    else unsynced_ = true;
}

void AudioSystem::Sync() {
    unsynced_ = false;
    scratch_.clear();
    const AudioListener* listener = AudioListener::In(world_);
    for (AudioSource* s : Registry<AudioSource>::InWorld(world_)) s->CollectVoices(scratch_, listener);
    float master = AudioListener::pause ? 0.f : AudioListener::volume;
    // Locked only after the voices are gathered, so the audio thread waits for the hand-over and
    // not for the walk over the sources.
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.Sync(scratch_, master);
}

void AudioSystem::Render(float* out, int frames) {
    if (unsynced_) Sync();
    Mix(out, frames);
}

void AudioSystem::Mix(float* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.Render(out, frames);
}

int AudioSystem::voiceCount() {
    if (unsynced_) Sync();
    std::lock_guard<std::mutex> lock(mutex_);
    return mixer_.voiceCount();
}

void AudioSystem::Callback(void* self, unsigned char* stream, int len) {
    auto* a = static_cast<AudioSystem*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    int channels = a->channels_;
    // 8192 bytes of stereo float are 8192 / 4 / 2 = 1024 frames; each mono sample is then copied
    // to every channel.
    int frames = len / static_cast<int>(sizeof(float)) / channels;
    a->mono_.resize(static_cast<size_t>(frames));
    a->Mix(a->mono_.data(), frames); // the device's thread: the game's objects are not touched
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) out[i * channels + c] = a->mono_[static_cast<size_t>(i)];
}

} // namespace engine
