#pragma once
// Sound as samples made in code: mono floats in -1..1 at `frequency` samples per second. Synth()
// gives the game's stock sounds; Tone, Noise and Mix build others.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;

enum class Waveform { Sine, Triangle, Square, Saw };

class AudioClip {
public:
    static constexpr int kFrequency = 44100;

    std::string name;
    int frequency = kFrequency;
    std::vector<float> samples;

    float length() const { return frequency > 0 ? static_cast<float>(samples.size()) / static_cast<float>(frequency) : 0.f; }
    int sampleCount() const { return static_cast<int>(samples.size()); }

    // "engine" (a hum loop; its pitch follows the source's pitch), "click", "coin", "success",
    // "failure", "horn", "music" (a short loop), the racing tunes "music drive", "music neon" and
    // "music night", and the menu blips "select" and "back". Null, with a log line, for any other name.
    static AudioClipPtr Synth(const std::string& name);
    static std::vector<std::string> SynthNames();

    // A note with a short attack and release so it starts and stops without a click.
    static AudioClipPtr Tone(const std::string& name, float hertz, float seconds, Waveform wave = Waveform::Sine,
                             float volume = 0.5f, float attack = 0.01f, float release = 0.05f);
    // Random noise; `smoothing` 0..1 darkens it (0 hiss, 0.95 rumble).
    static AudioClipPtr Noise(const std::string& name, float seconds, float volume = 0.3f, float smoothing = 0.f,
                              unsigned seed = 1);
    // Adds `other` into this clip starting at `atSeconds`, growing it as needed.
    void Mix(const AudioClip& other, float atSeconds, float gain = 1.f);
    // Scales so the loudest sample reaches `peak`.
    void Normalize(float peak = 0.9f);
};

} // namespace engine
