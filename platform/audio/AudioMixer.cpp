#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

void AudioMixer::Sync(const std::vector<AudioSource::Voice>& wanted, float masterVolume) {
    master_ = std::clamp(masterVolume, 0.f, 1.f);
    std::unordered_map<std::uint64_t, const AudioSource::Voice*> byId;
    for (const auto& v : wanted)
        if (v.clip && !v.clip->samples.empty()) byId[v.id] = &v;
    std::vector<Live> next;
    next.reserve(byId.size());
    for (Live& l : voices_) {
        auto it = byId.find(l.voice.id);
        if (it == byId.end()) continue;
        const AudioSource::Voice& v = *it->second;
        // More than a game frame or two apart means a jump (SetTime, a restart): follow it.
        double drift = std::fabs(v.position - l.head);
        double len = v.clip->length();
        if (v.loop && len > 0.0) drift = std::min(drift, len - drift);
        l.voice = v;
        if (drift > 0.15) l.head = v.position;
        next.push_back(l);
        byId.erase(it);
    }
    for (const auto& v : wanted)
        if (byId.count(v.id)) next.push_back({v, v.position, 0.f});
    voices_ = std::move(next);
}

void AudioMixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.f);
    for (Live& l : voices_) {
        const AudioClip& clip = *l.voice.clip;
        const auto n = static_cast<double>(clip.samples.size());
        const double clipRate = clip.frequency > 0 ? clip.frequency : AudioClip::kFrequency;
        const double step = clipRate * static_cast<double>(l.voice.pitch) / static_cast<double>(rate_);
        double pos = l.head * clipRate; // in clip samples
        // An empty clip, or a pitch or position that is not a number or runs backwards, has nothing
        // to play and must never index the samples.
        if (n == 0 || !(step >= 0) || !std::isfinite(step) || !(pos >= 0) || !std::isfinite(pos)) {
            l.finished = true;
            continue;
        }
        const float target = l.voice.gain * master_;
        for (int i = 0; i < frames; ++i) {
            if (pos >= n) {
                if (!l.voice.loop) {
                    l.finished = true;
                    break;
                }
                pos = std::fmod(pos, n);
            }
            auto i0 = static_cast<size_t>(pos);
            size_t i1 = i0 + 1 < clip.samples.size() ? i0 + 1 : (l.voice.loop ? 0 : i0);
            auto frac = static_cast<float>(pos - static_cast<double>(i0));
            float s = clip.samples[i0] + (clip.samples[i1] - clip.samples[i0]) * frac;
            l.gain += (target - l.gain) * 0.002f;
            out[i] += s * l.gain;
            pos += step;
        }
        l.head = pos / clipRate;
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Live& l) { return l.finished; }), voices_.end());
    // Many loud sources at once bend softly instead of clipping.
    for (int i = 0; i < frames; ++i) out[i] = std::tanh(out[i]);
}

} // namespace engine
