/*
 * Playback is a list of records moved forward on demand: Advance adds the unscaled time since its
 * last run, times |pitch|, and drops clips that have run out. Play, Pause, PlayOneShot, SetTime
 * and the queries run it before they use the list, while Stop and UnPause reset the clock instead.
 * When mainPlaying_ is set the main clip sits at index 0, with one-shots behind it. CollectVoices
 * turns the list into voices with their final gain for the mixer.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
std::atomic<std::uint64_t> g_voiceIds{0};
} // namespace

double AudioSource::Now() const { return gameObject()->world().time.unscaledTime; }

void AudioSource::Advance() const {
    double now = Now();
    double dt = now - lastAdvance_;
    // The clock moves on even when paused or idle, so that time is not added to a clip later.
    lastAdvance_ = now;
    if (paused_ || dt <= 0.0 || playing_.empty()) return;
    // Clips play forward at the speed of |pitch|.
    double rate = std::fabs(static_cast<double>(pitch));
    for (size_t i = 0; i < playing_.size();) {
        Playback& p = playing_[i];
        double len = p.clip ? static_cast<double>(p.clip->length()) : 0.0;
        p.position += dt * rate;
        if (p.loop && len > 0.0) {
            // Keeps the overshoot: a 2 s clip at 1.9 s moved on by 0.3 s lands at 0.2 s.
            p.position = std::fmod(p.position, len);
            ++i;
        } else if (p.position >= len) {
            // Cleared before the erase, or the one-shot that slides into slot 0 would pass for the
            // main clip.
            if (i == 0 && mainPlaying_) mainPlaying_ = false;
            playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void AudioSource::Play() {
    Advance();
    // Restarting replaces only the main clip; one-shots play on.
    if (mainPlaying_) playing_.erase(playing_.begin());
    mainPlaying_ = false;
    paused_ = false;
    if (!clip || clip->samples.empty()) return;
    Playback p;
    p.id = ++g_voiceIds;
    p.clip = clip;
    p.loop = loop;
    playing_.insert(playing_.begin(), p);
    mainPlaying_ = true;
}

void AudioSource::Stop() {
    playing_.clear();
    mainPlaying_ = false;
    paused_ = false;
    lastAdvance_ = Now();
}

void AudioSource::Pause() {
    Advance();
    paused_ = true;
}

void AudioSource::UnPause() {
    lastAdvance_ = Now();
    paused_ = false;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot || oneShot->samples.empty()) return;
    // Brings the others up to date first, so the new clip is not charged for time before it began.
    Advance();
    Playback p;
    p.id = ++g_voiceIds;
    p.clip = oneShot;
    p.scale = std::max(0.f, volumeScale);
    playing_.push_back(p);
}

bool AudioSource::isPlaying() const {
    Advance();
    return !paused_ && !playing_.empty();
}

float AudioSource::time() const {
    Advance();
    return mainPlaying_ ? static_cast<float>(playing_.front().position) : 0.f;
}

void AudioSource::SetTime(float seconds) {
    Advance();
    if (!mainPlaying_ || std::isnan(seconds)) return; // a NaN position would index the clip's samples
    Playback& p = playing_.front();
    double len = p.clip->length();
    // Stops just short of the end, since Advance drops a clip whose position reaches its length.
    p.position = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, len - 1e-6));
}

void AudioSource::CollectVoices(std::vector<Voice>& out) const {
    CollectVoices(out, AudioListener::In(gameObject()->world()));
}

void AudioSource::CollectVoices(std::vector<Voice>& out, const AudioListener* l) const {
    if (playing_.empty()) return; // idle: nothing to hear, nothing to advance
    Advance();
    if (paused_) return;
    float gain = mute ? 0.f : std::max(0.f, volume);
    if (spatialBlend > 0.f) {
        if (l) {
            // With minDistance 5 and a listener 10 away, fall is 0.5; a spatialBlend of 0.5 then
            // gives a gain factor of 0.75.
            float d = Vector3::Distance(l->transform()->position(), transform()->position());
            float fall = std::min(1.f, std::max(0.01f, minDistance) / std::max(d, 1e-3f));
            gain *= Mathf::Lerp(1.f, fall, spatialBlend);
        }
    }
    for (size_t i = 0; i < playing_.size(); ++i) {
        const Playback& p = playing_[i];
        out.push_back({p.id, p.clip, p.position, gain * p.scale, std::fabs(pitch), p.loop});
    }
}

void AudioSource::OnEnable() {
    Registry<AudioSource>::Add(this);
    lastAdvance_ = Now();
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Registry<AudioSource>::Remove(this);
    Stop();
}

} // namespace engine
