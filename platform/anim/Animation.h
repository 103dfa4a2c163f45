#pragma once
// Plays one clip at a time on the transforms below the object (button presses, attention pulses).
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Component.h"

namespace engine {

class Animation final : public Component {
public:
    // What Play() plays; also played on start when playAutomatically.
    AnimationClipPtr clip;
    std::vector<AnimationClipPtr> clips;
    bool playAutomatically = false;
    bool useUnscaledTime = false;

    // From the start; false when there is no such clip or the object is inactive.
    bool Play();
    bool Play(const std::string& clipName);
    // Stops where it is.
    void Stop();
    bool isPlaying() const { return playing_ != nullptr; }
    bool IsPlaying(const std::string& clipName) const;
    AnimationClip* GetClip(const std::string& clipName) const;
    void AddClip(AnimationClipPtr c);
    float time() const { return time_; }

    void Step(float dt);
    void Start() override;
    void Update() override;

private:
    bool Begin(AnimationClipPtr c);
    AnimationClipPtr playing_;
    ClipBinding binding_;
    float time_ = 0.f;
};

} // namespace engine
