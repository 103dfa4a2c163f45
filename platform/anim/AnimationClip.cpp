#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"

namespace engine {

Vector3 AnimationCurve3::Evaluate(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe3& k) { return v < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0.f ? (t - lo->time) / span : 1.f;
    return Vector3::LerpUnclamped(lo->value, hi->value, f);
}

void AnimationCurve3::AddKey(float time, Vector3 value) {
    auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const Keyframe3& k) { return v < k.time; });
    keys.insert(at, {time, value});
}

TransformTrack& AnimationClip::Track(const std::string& path) {
    for (TransformTrack& t : tracks)
        if (t.path == path) return t;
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
    if (!(length > 0.f) || !std::isfinite(t)) return 0.f;
    if (loop) return Mathf::Repeat(t, length);
    return Mathf::Clamp(t, 0.f, length);
}

void AnimationClip::Sample(Transform* root, float time) const {
    if (!root) return;
    float t = WrapTime(time);
    for (const TransformTrack& track : tracks) {
        Transform* target = track.path.empty() ? root : root->Find(track.path);
        if (!target) continue;
        if (!track.position.empty()) target->localPosition = track.position.Evaluate(t);
        if (!track.rotation.empty()) target->localRotation = Quaternion::Euler(track.rotation.Evaluate(t));
        if (!track.scale.empty()) target->localScale = track.scale.Evaluate(t);
    }
}

} // namespace engine
