/*
 * Builds sounds as mono sample buffers from oscillators, envelopes and seeded noise. Synth maps a
 * name to a builder; each builder takes a silent buffer from Empty, adds notes or per-sample
 * formulas, and finishes with Normalize, so the gains inside it set only the balance between its
 * parts. Pluck can lengthen the buffer, which is why the looping tunes cut it back to an exact
 * size before normalising. Random generators are local with fixed seeds, so repeated builds give
 * the same sound. Tone, Noise and Mix offer the same pieces to callers, with Tone leaving its
 * level unnormalised.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "platform/engine/Debug.h"

namespace engine {
namespace {
constexpr float kTau = 6.28318530717958647692f;

float Wave(Waveform w, float phase) { // phase in cycles
    // Only the fraction of a cycle matters, and floor keeps it in 0..1 for negative phases too:
    // -0.25 becomes 0.75.
    float p = phase - std::floor(phase);
    switch (w) {
    case Waveform::Sine: return std::sin(p * kTau);
    // Starts at its peak: p = 0 gives 1, p = 0.5 gives -1. The sine starts at 0 instead, so a
    // triangle needs an attack ramp to begin without a jump.
    case Waveform::Triangle: return 4.f * std::fabs(p - 0.5f) - 1.f;
    case Waveform::Square: return p < 0.5f ? 1.f : -1.f;
    case Waveform::Saw: return 2.f * p - 1.f;
    }
    return 0.f;
}

// Multiplies a rising and a falling ramp, so in a sound shorter than attack plus release they
// overlap and the gain never reaches 1. With len 0.1 and release 0.05, t = 0.075 gives r = 0.5. A
// zero attack or release drops that ramp and avoids dividing by zero.
float Envelope(float t, float len, float attack, float release) {
    float a = attack > 0.f ? std::min(1.f, t / attack) : 1.f;
    float r = release > 0.f ? std::min(1.f, std::max(0.f, len - t) / release) : 1.f;
    return a * r;
}

// Silent clip at the default rate, with the sample count truncated: 0.5 s gives 22050 samples. A
// negative length gives an empty clip.
AudioClipPtr Empty(const std::string& name, float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(static_cast<size_t>(std::max(0.f, seconds) * static_cast<float>(c->frequency)), 0.f);
    return c;
}

// Equal temperament, 12 steps to the octave: 3 gives about 523 Hz (C5), and -12 gives 220 Hz.
float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, static_cast<float>(semitonesFromA4) / 12.f); }

// A plucked note: fast attack, exponential decay.
void Pluck(AudioClip& c, float at, float hz, float seconds, float gain, Waveform w) {
    auto n = static_cast<size_t>(seconds * static_cast<float>(c.frequency));
    auto start = static_cast<size_t>(at * static_cast<float>(c.frequency));
    // Grows the clip to fit the whole note and never shortens it. Notes are added to what is
    // there, so overlapping ones sum.
    if (c.samples.size() < start + n) c.samples.resize(start + n, 0.f);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(c.frequency);
        // Three factors: a 6 ms attack, a decay scaled to the note's length so that any note falls
        // to exp(-4.5), about 0.011, by its end, and a linear fade over the last 20 ms that takes
        // the remainder to zero.
        float env = std::min(1.f, t / 0.006f) * std::exp(-t * 4.5f / seconds) * std::min(1.f, (seconds - t) / 0.02f);
        c.samples[start + i] += gain * env * (0.75f * Wave(w, hz * t) + 0.25f * Wave(Waveform::Sine, 2.f * hz * t));
    }
}

AudioClipPtr EngineHum() {
    // 0.5 s holds whole cycles of every partial, so the loop joins without a seam.
    auto c = Empty("engine", 0.5f);
    // The partials at 0.5, 1, 2 and 3 times base make 14, 28, 56 and 84 cycles in the clip. A new
    // base or length must keep all four counts whole.
    const float base = 56.f; // 28 cycles in 0.5 s
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    float noise = 0;
    for (size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(c->frequency);
        // Swings between 0 and 1 at half the base rate, 28 times a second, and scales the saw
        // below between 0.6 and 1.
        float firing = 0.5f + 0.5f * std::sin(kTau * base * 0.5f * t); // cylinder pulses
        float v = 0.55f * Wave(Waveform::Saw, base * t) * (0.6f + 0.4f * firing) + 0.30f * std::sin(kTau * base * 2.f * t) +
                  0.12f * std::sin(kTau * base * 3.f * t) + 0.10f * Wave(Waveform::Square, base * 0.5f * t);
        // The weights 0.92 and 0.08 sum to 1, so the smoothed noise stays within -1..1.
        noise = noise * 0.92f + u(rng) * 0.08f;
        c->samples[i] = v + noise * 0.9f;
    }
    // Soften the saw's edge with a gentle low-pass, wrapping round so the loop stays seamless.
    std::vector<float> out(c->samples.size());
    // y carries over from the first pass to the second, which therefore starts from the filter
    // state at the clip's end, as it would when looping. Both passes read the unfiltered samples
    // and the second overwrites out, so the filter is applied once; writing in place would apply
    // it twice.
    float y = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < c->samples.size(); ++i) {
            y += 0.25f * (c->samples[i] - y);
            out[i] = y;
        }
    c->samples = out;
    c->Normalize(0.6f);
    return c;
}

AudioClipPtr Click() {
    auto c = Empty("click", 0.045f);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(c->frequency);
        float env = std::exp(-t * 140.f);
        // The noise is damped by both exponentials, 540 per second in total against 140 for the
        // 1800 Hz ring, so it colours only the first instant.
        c->samples[i] = env * (0.6f * std::sin(kTau * 1800.f * t) + 0.4f * u(rng) * std::exp(-t * 400.f));
    }
    c->Normalize(0.7f);
    return c;
}

// A dull knock: a low falling thump under a burst of noise (a vehicle against a hay bale).
AudioClipPtr Thud() {
    auto c = Empty("thud", 0.35f);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(c->frequency);
        float hz = 95.f - 45.f * std::min(1.f, t / 0.2f);
        // The noise dies faster than the tone: at 0.05 s its factor is about 0.05, while the
        // tone's is still about 0.5.
        c->samples[i] = std::exp(-t * 14.f) * std::sin(kTau * hz * t) + 0.35f * u(rng) * std::exp(-t * 60.f);
    }
    c->Normalize(0.8f);
    return c;
}

AudioClipPtr Coin() {
    auto c = Empty("coin", 0.45f);
    Pluck(*c, 0.f, 988.f, 0.09f, 0.5f, Waveform::Square);
    // Starts 15 ms before the first note ends, so the two run together, and finishes at 0.445 s,
    // inside the clip.
    Pluck(*c, 0.075f, 1319.f, 0.37f, 0.5f, Waveform::Square);
    c->Normalize(0.6f);
    return c;
}

AudioClipPtr Success() {
    auto c = Empty("success", 1.1f);
    const int notes[] = {3, 7, 10, 15}; // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        Pluck(*c, 0.11f * static_cast<float>(i), Note(notes[i]), i == 3 ? 0.75f : 0.3f, 0.45f, Waveform::Triangle);
    // Shares the start and length of the last note above; both end at 1.08 s, within the 1.1 s
    // buffer, so Pluck does not grow it.
    Pluck(*c, 0.33f, Note(-2), 0.75f, 0.25f, Waveform::Triangle); // G4 underneath the last note
    c->Normalize(0.75f);
    return c;
}

AudioClipPtr Failure() {
    auto c = Empty("failure", 1.1f);
    const int notes[] = {-2, -5, -9}; // G4 E4 C4, falling
    const float lens[] = {0.22f, 0.22f, 0.6f};
    float at = 0;
    for (int i = 0; i < 3; ++i) {
        auto n = static_cast<size_t>(lens[i] * static_cast<float>(c->frequency));
        auto start = static_cast<size_t>(at * static_cast<float>(c->frequency));
        // The second test keeps the write inside the buffer, because unlike Pluck this loop does
        // not grow the clip.
        for (size_t k = 0; k < n && start + k < c->samples.size(); ++k) {
            float t = static_cast<float>(k) / static_cast<float>(c->frequency);
            float hz = Note(notes[i]) * (1.f + 0.012f * std::sin(kTau * 5.5f * t));
            c->samples[start + k] += 0.4f * Envelope(t, lens[i], 0.01f, 0.08f) *
                                     (0.6f * Wave(Waveform::Triangle, hz * t) + 0.25f * Wave(Waveform::Saw, hz * t));
        }
        // Leaves 20 ms of silence between notes, which start at 0, 0.24 and 0.48 s; the last ends
        // at 1.08 s.
        at += lens[i] + 0.02f;
    }
    c->Normalize(0.7f);
    return c;
}

AudioClipPtr Horn() {
    auto c = Empty("horn", 0.7f);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(c->frequency);
        float env = Envelope(t, c->length(), 0.02f, 0.08f);
        c->samples[i] = env * (0.35f * Wave(Waveform::Square, 349.f * t) + 0.35f * Wave(Waveform::Square, 440.f * t) +
                               0.2f * std::sin(kTau * 698.f * t));
    }
    // Take the buzz off the square waves.
    float y = 0;
    // One-pole low-pass in place: y is the previous output and each sample moves it 35% of the way
    // to the input. It can start at 0 because the envelope does.
    for (float& s : c->samples) s = (y += 0.35f * (s - y));
    c->Normalize(0.7f);
    return c;
}

AudioClipPtr Music() {
    // Four bars at 96 beats a minute in C: C, G, Am, F; pads, bass and a pentatonic tune.
    const float beat = 60.f / 96.f, bar = beat * 4.f;
    auto c = Empty("music", bar * 4.f);
    const int chords[4][3] = {{-9, -5, -2}, {-14, -10, -7}, {-12, -9, -5}, {-16, -12, -9}}; // C4 E4 G4 / G3 B3 D4 / A3 C4 E4 / F3 A3 C4
    const int bass[4] = {-21, -26, -24, -28};
    for (int b = 0; b < 4; ++b) {
        float at = bar * static_cast<float>(b);
        for (int k = 0; k < 3; ++k) {
            float hz = Note(chords[b][k]);
            // A bar is 2.5 s, or 110250 samples, and four bars fill the 441000-sample buffer
            // exactly, so the pad loop has no bounds check.
            auto n = static_cast<size_t>(bar * static_cast<float>(c->frequency));
            auto start = static_cast<size_t>(at * static_cast<float>(c->frequency));
            for (size_t i = 0; i < n; ++i) {
                float t = static_cast<float>(i) / static_cast<float>(c->frequency);
                c->samples[start + i] += 0.07f * Envelope(t, bar, 0.25f, 0.35f) * Wave(Waveform::Triangle, hz * t);
            }
        }
        // Bass on the first and third beats; each note lasts 1.8 of its 2 beats, leaving a short
        // gap before the next.
        for (int q = 0; q < 4; q += 2) Pluck(*c, at + beat * static_cast<float>(q), Note(bass[b]), beat * 1.8f, 0.22f, Waveform::Sine);
    }
    // Tune: C-major pentatonic, eighth notes with rests (-99).
    const int tune[] = {3, 5, 7, -99, 10, 7, 5, -99, 2, 5, 7, 10, 7, -99, 5, -99,
                        0, 3, 5, -99, 7, 5, 3, -99, 0, -2, 0, 3, 5, -99, 3, -99};
    for (int i = 0; i < 32; ++i) {
        // The rest marker must be skipped, since Note(-99) would give a real tone of about 1.4 Hz.
        if (tune[i] == -99) continue;
        float at = beat * 0.5f * static_cast<float>(i);
        // At 0.9 beat a note outlasts its half-beat slot, so neighbouring notes overlap.
        Pluck(*c, at, Note(tune[i]), beat * 0.9f, 0.16f, Waveform::Triangle);
    }
    // Keep the loop length exact: tails past the end are cut with a short fade already applied.
    c->samples.resize(static_cast<size_t>(bar * 4.f * static_cast<float>(c->frequency)));
    c->Normalize(0.6f);
    return c;
}

// A looping band tune: a pad chord and a bass note per bar, a drum pulse and an eighth-note lead
// (-99 rests). Bars hold four beats; the clip ends exactly at the last bar.
struct Arrangement {
    const char* name;
    float bpm;
    std::vector<std::array<int, 3>> chords; // semitones from A4, one chord per bar
    std::vector<int> bass;                  // one per bar
    std::vector<int> lead;                  // eight per bar
    Waveform pad, leadWave;
    // When false, there are two bass notes a bar, and the kick still sounds on each beat but at
    // 0.2 instead of 0.35.
    bool drive; // a bass on every eighth and a kick on every beat
};

AudioClipPtr Band(const Arrangement& a) {
    const float beat = 60.f / a.bpm, bar = beat * 4.f;
    const float length = bar * static_cast<float>(a.chords.size());
    auto c = Empty(a.name, length);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    for (size_t b = 0; b < a.chords.size(); ++b) {
        const float at = bar * static_cast<float>(b);
        // Each bar's start is computed from its time, not by adding up truncated bar lengths, so
        // rounding does not build up: at 128 bpm a bar is 82687.5 samples, and bar 2 starts at
        // 165375.
        const auto start = static_cast<size_t>(at * static_cast<float>(c->frequency));
        const auto n = static_cast<size_t>(bar * static_cast<float>(c->frequency));
        for (int note : a.chords[b]) {
            const float hz = Note(note);
            for (size_t i = 0; i < n && start + i < c->samples.size(); ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(c->frequency);
                c->samples[start + i] += 0.06f * Envelope(t, bar, 0.2f, 0.3f) * Wave(a.pad, hz * t);
            }
        }
        const int steps = a.drive ? 8 : 2;
        // The bass line wraps if it has fewer entries than there are chords, but it must have at
        // least one. Each note fills 95% of its step.
        for (int q = 0; q < steps; ++q)
            Pluck(*c, at + bar * static_cast<float>(q) / static_cast<float>(steps), Note(a.bass[b % a.bass.size()]),
                  bar / static_cast<float>(steps) * 0.95f, a.drive ? 0.2f : 0.24f, Waveform::Saw);
        for (int k = 0; k < 4; ++k) { // kick on the beat, a soft hat between
            const auto kick = start + static_cast<size_t>(beat * static_cast<float>(k) * static_cast<float>(c->frequency));
            const auto kn = static_cast<size_t>(0.12f * static_cast<float>(c->frequency));
            // After 0.12 s the decay has reached about 0.07. The bounds test matters here because
            // these hits are written directly, without growing the clip.
            for (size_t i = 0; i < kn && kick + i < c->samples.size(); ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(c->frequency);
                const float hz = 40.f + 90.f * std::exp(-t * 30.f);
                c->samples[kick + i] += (a.drive ? 0.35f : 0.2f) * std::exp(-t * 22.f) * std::sin(kTau * hz * t);
            }
            // The hat falls half a beat after the kick. All hats draw from one generator, so
            // successive ones differ.
            const auto hat = kick + static_cast<size_t>(beat * 0.5f * static_cast<float>(c->frequency));
            const auto hn = static_cast<size_t>(0.04f * static_cast<float>(c->frequency));
            for (size_t i = 0; i < hn && hat + i < c->samples.size(); ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(c->frequency);
                c->samples[hat + i] += 0.05f * std::exp(-t * 90.f) * u(rng);
            }
        }
    }
    for (size_t i = 0; i < a.lead.size(); ++i) {
        if (a.lead[i] == -99) continue;
        Pluck(*c, beat * 0.5f * static_cast<float>(i), Note(a.lead[i]), beat * 0.8f, 0.14f, a.leadWave);
    }
    // A lead note in the last eighth would run 0.3 beat past the end and grow the buffer, so the
    // length is restored here. Doing it before Normalize keeps trimmed samples out of the peak
    // search.
    c->samples.resize(static_cast<size_t>(length * static_cast<float>(c->frequency)));
    c->Normalize(0.6f);
    return c;
}

// The racing kit's three garage and race tracks.
AudioClipPtr MusicDrive() { // A minor, driving: Am F C G
    // Values fill Arrangement by position, so their order must follow its fields. Four chords at
    // 128 bpm last 7.5 s and need 32 lead entries, eight a bar.
    return Band({"music drive", 128.f, {{-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}}, {-24, -28, -33, -26},
                 {0, -99, 3, 0, 7, -99, 5, 3, -4, -99, 0, -4, 3, -99, 0, -99, -9, -5, -2, 3, 7, 3, -2, -99, -2, 2, 5, -99, 2, -99, -5, -99},
                 Waveform::Saw, Waveform::Square, true});
}
AudioClipPtr MusicNeon() { // E minor, bright: Em C G D
    return Band({"music neon", 112.f, {{-5, -2, 2}, {-9, -5, -2}, {-14, -10, -7}, {-7, -3, 0}}, {-29, -33, -26, -31},
                 {7, 10, 14, -99, 12, 10, 7, -99, 3, 7, 10, 12, 10, -99, 7, -99, 2, 5, 10, -99, 9, 5, 2, -99, 5, 9, 12, -99, 9, -99, 7, -99},
                 Waveform::Triangle, Waveform::Saw, true});
}
AudioClipPtr MusicNight() { // D minor, slow: Dm Bb F C
    // With drive off, each bass note lasts 95% of half a bar, about 1.3 s at this tempo.
    return Band({"music night", 88.f, {{-7, -3, 0}, {-11, -7, -4}, {-16, -12, -9}, {-9, -5, -2}}, {-31, -35, -28, -33},
                 {5, -99, 8, -99, 12, 8, 5, -99, 1, -99, 5, 8, 5, -99, 1, -99, 0, -99, 3, 7, 8, 7, 3, -99, 3, -99, 7, -99, 10, -99, 7, -99},
                 Waveform::Sine, Waveform::Triangle, false});
}

// Short menu blips: a rising pair forwards, a falling pair back.
AudioClipPtr Blip(const char* name, int first, int second) {
    auto c = Empty(name, 0.16f);
    Pluck(*c, 0.f, Note(first), 0.07f, 0.45f, Waveform::Square);
    // Begins 10 ms before the first note ends, so the pair has no gap. Notes 3 and 10 are about
    // 523 and 784 Hz.
    Pluck(*c, 0.06f, Note(second), 0.1f, 0.45f, Waveform::Square);
    c->samples.resize(static_cast<size_t>(0.16f * static_cast<float>(c->frequency)));
    c->Normalize(0.55f);
    return c;
}
} // namespace

// Kept by hand alongside the chain in Synth: a new sound needs an entry in both, or it is either
// unlisted or listed and null.
std::vector<std::string> AudioClip::SynthNames() {
    return {"engine", "click", "coin", "success", "failure", "horn", "music", "music drive", "music neon", "music night", "select", "back", "thud"};
}

// Synthesises afresh on every call and returns a separate clip, so keep the result instead of
// asking again for each play. Names must match exactly, including case.
AudioClipPtr AudioClip::Synth(const std::string& name) {
    AudioClipPtr c;
    if (name == "engine") c = EngineHum();
    else if (name == "click") c = Click();
    else if (name == "coin") c = Coin();
    else if (name == "success") c = Success();
    else if (name == "failure") c = Failure();
    else if (name == "horn") c = Horn();
    else if (name == "music") c = Music();
    else if (name == "music drive") c = MusicDrive();
    else if (name == "music neon") c = MusicNeon();
    else if (name == "music night") c = MusicNight();
    else if (name == "select") c = Blip("select", 3, 10);
    else if (name == "back") c = Blip("back", 10, 3);
    else if (name == "thud") c = Thud();
    else Debug::LogWarning("audio: no synthesised sound named '" + name + "'");
    return c;
}

// Volume multiplies the wave directly. A tone too short for its ramps comes out quieter: 0.03 s
// with the default attack and release peaks at 0.4 of the volume.
AudioClipPtr AudioClip::Tone(const std::string& name, float hertz, float seconds, Waveform wave, float volume, float attack,
                             float release) {
    auto c = Empty(name, seconds);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        float t = static_cast<float>(i) / static_cast<float>(c->frequency);
        c->samples[i] = volume * Envelope(t, seconds, attack, release) * Wave(wave, hertz * t);
    }
    return c;
}

AudioClipPtr AudioClip::Noise(const std::string& name, float seconds, float volume, float smoothing, unsigned seed) {
    auto c = Empty(name, seconds);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    // Stops short of 1, where new noise would have no weight and y would stay at 0, giving
    // silence.
    float k = std::clamp(smoothing, 0.f, 0.999f), y = 0;
    for (float& s : c->samples) {
        y = y * k + u(rng) * (1.f - k);
        s = y;
    }
    // Smoothing lowers the level, so the result is rescaled and volume becomes the peak whatever
    // the smoothing.
    c->Normalize(std::clamp(volume, 0.f, 1.f));
    return c;
}

void AudioClip::Mix(const AudioClip& other, float atSeconds, float gain) {
    auto start = static_cast<size_t>(std::max(0.f, atSeconds) * static_cast<float>(frequency));
    // Resample when the rates differ (nearest sample is enough for effects).
    double step = static_cast<double>(other.frequency) / static_cast<double>(std::max(1, frequency));
    auto n = static_cast<size_t>(static_cast<double>(other.samples.size()) / std::max(step, 1e-9));
    if (samples.size() < start + n) samples.resize(start + n, 0.f);
    for (size_t i = 0; i < n; ++i) {
        auto src = static_cast<size_t>(static_cast<double>(i) * step);
        // Sums without limiting, so overlapping loud clips can pass 1 until Normalize is called.
        if (src < other.samples.size()) samples[start + i] += gain * other.samples[src];
    }
}

// Applies one gain to the whole clip, raising quiet clips as well as lowering loud ones: a largest
// magnitude of 0.5 and a peak of 0.9 scale by 1.8. A silent or empty clip is left as it is, which
// avoids dividing by zero.
void AudioClip::Normalize(float peak) {
    float m = 0;
    for (float s : samples) m = std::max(m, std::fabs(s));
    if (m <= 1e-9f) return;
    float k = peak / m;
    for (float& s : samples) s *= k;
}

} // namespace engine
