#pragma once
// A clip moves, turns and scales transforms below an object over time (linear between keys).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

class Transform;

struct Keyframe3 {
    float time = 0;
    Vector3 value;
};

// Keys in time order; held constant before the first and after the last.
struct AnimationCurve3 {
    std::vector<Keyframe3> keys;
    bool empty() const { return keys.empty(); }
    Vector3 Evaluate(float time) const;
    void AddKey(float time, Vector3 value);
};

struct TransformTrack {
    // Child path from the animated object, names separated by '/'; "" is the object itself.
    std::string path;
    AnimationCurve3 position; // local position
    AnimationCurve3 rotation; // local Euler angles in degrees, interpolated per angle (0 to 360 is a turn)
    AnimationCurve3 scale;    // local scale
};

class AnimationClip {
public:
    std::string name;
    float length = 1.f; // seconds
    bool loop = false;
    std::vector<TransformTrack> tracks;

    AnimationClip() = default;
    AnimationClip(std::string n, float len, bool looping) : name(std::move(n)), length(len), loop(looping) {}

    // The track of a path, added when missing.
    TransformTrack& Track(const std::string& path);
    AnimationClip& Position(const std::string& path, float time, Vector3 value);
    AnimationClip& Rotation(const std::string& path, float time, Vector3 eulerDegrees);
    AnimationClip& Scale(const std::string& path, float time, Vector3 value);

    // Time inside the clip: wrapped when looping, held at the ends otherwise.
    float WrapTime(float time) const;
    // Poses the transforms under `root` at that time; paths that match nothing are skipped.
    void Sample(Transform* root, float time) const;
    // The same, the track's transform given (null: skipped).
    void SampleTrack(const TransformTrack& track, Transform* target, float time) const;
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

// The transforms a clip's tracks move under one root, found once: a player samples every frame and
// looking each path up again would cost more than the pose. A path with no transform (or one
// destroyed since) is looked up again at the next sample.
class ClipBinding {
public:
    void Sample(const AnimationClip& clip, Transform* root, float time);

private:
    const AnimationClip* clip_ = nullptr;
    const Transform* root_ = nullptr;
    std::vector<Ref<Transform>> targets_;
};

} // namespace engine
