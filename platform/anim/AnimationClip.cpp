/*
 * Turns a time into a pose: WrapTime brings the time into the clip, each track's curves are
 * evaluated there, and the results are written to the local position, rotation and scale of the
 * track's transform. AnimationClip::Sample looks up the paths on each call, while
 * ClipBinding::Sample keeps the transforms it found.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace engine {

Vector3 AnimationCurve3::Evaluate(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Past the two checks above t lies between the first and last key, so hi has a key before it.
    // Keys at 0 and 2 with t = 0.5 give f = 0.25.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe3& k) { return v < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0.f ? (t - lo->time) / span : 1.f;
    return Vector3::LerpUnclamped(lo->value, hi->value, f);
}

void AnimationCurve3::AddKey(float time, Vector3 value) {
    // A key with an equal time goes after the ones already there, so two keys at one time make a
    // jump to the later added value.
    auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const Keyframe3& k) { return v < k.time; });
    keys.insert(at, {time, value});
}

TransformTrack& AnimationClip::Track(const std::string& path) {
    for (TransformTrack& t : tracks)
        if (t.path == path) return t;
    // Adding a track can move the others in memory, so a reference returned earlier must not be
    // used after this.
    tracks.push_back({path, {}, {}, {}});
    return tracks.back();
}

AnimationClip& AnimationClip::Position(const std::string& path, float time, Vector3 value) {
    Track(path).position.AddKey(time, value);
    return *this;
}
AnimationClip& AnimationClip::Rotation(const std::string& path, float time, Vector3 euler) {
    Track(path).rotation.AddKey(time, euler);
    return *this;
}
AnimationClip& AnimationClip::Scale(const std::string& path, float time, Vector3 value) {
    Track(path).scale.AddKey(time, value);
    return *this;
}

float AnimationClip::WrapTime(float t) const {
    // Written as a negation so that a NaN length also ends here.
    if (!(length > 0.f) || !std::isfinite(t)) return 0.f;
    if (loop) return Mathf::Repeat(t, length);
    return Mathf::Clamp(t, 0.f, length);
}

void AnimationClip::SampleTrack(const TransformTrack& track, Transform* target, float t) const {
    if (!target) return;
    // An empty curve evaluates to zero, so without these checks a track that only turns its object
    // would also move it to the origin and shrink it to nothing.
    if (!track.position.empty()) target->localPosition = track.position.Evaluate(t);
    if (!track.rotation.empty()) target->localRotation = Quaternion::Euler(track.rotation.Evaluate(t));
    if (!track.scale.empty()) target->localScale = track.scale.Evaluate(t);
}

void AnimationClip::Sample(Transform* root, float time) const {
    if (!root) return;
    const float t = WrapTime(time);
    for (const TransformTrack& track : tracks) SampleTrack(track, track.path.empty() ? root : root->Find(track.path), t);
}

void ClipBinding::Sample(const AnimationClip& clip, Transform* root, float time) {
    if (!root) return;
    // targets_ runs parallel to the clip's tracks, so another clip, another root or a changed
    // number of tracks starts the lookup afresh.
    if (&clip != clip_ || root != root_ || targets_.size() != clip.tracks.size()) {
        clip_ = &clip;
        root_ = root;
        targets_.assign(clip.tracks.size(), nullptr);
    }
    const float t = clip.WrapTime(time);
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const TransformTrack& track = clip.tracks[i];
        // Looked up while it has none: once for a path that matches, every time for one that does not (yet).
        if (!targets_[i]) targets_[i] = track.path.empty() ? root : root->Find(track.path);
        clip.SampleTrack(track, targets_[i].get(), t);
    }
}

} // namespace engine
