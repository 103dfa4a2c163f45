/*
 * Runs one clip at a time on the object's transforms. Both Play calls end in Begin, which poses
 * the start of the clip at once; Update then feeds frame time to Step until the clip ends or Stop
 * drops it. playing_ is both the running clip and the playing flag.
 */
#include "platform/anim/Animation.h"

#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

bool Animation::Begin(AnimationClipPtr c) {
    // A refused start leaves the clip that was playing untouched.
    if (!c || !gameObject()->activeInHierarchy()) return false;
    playing_ = std::move(c);
    time_ = 0.f;
    binding_.Sample(*playing_, transform(), 0.f);
    return true;
}

bool Animation::Play() { return Begin(clip); }

bool Animation::Play(const std::string& clipName) {
    for (const AnimationClipPtr& c : clips)
        if (c && c->name == clipName) return Begin(c);
    // The single clip is tried last, as it need not be in the list.
    if (clip && clip->name == clipName) return Begin(clip);
    Debug::LogWarning("Animation on '" + gameObject()->name + "' has no clip '" + clipName + "'");
    return false;
}

void Animation::Stop() { playing_ = nullptr; }

bool Animation::IsPlaying(const std::string& clipName) const { return playing_ && playing_->name == clipName; }

AnimationClip* Animation::GetClip(const std::string& clipName) const {
    for (const AnimationClipPtr& c : clips)
        if (c && c->name == clipName) return c.get();
    return (clip && clip->name == clipName) ? clip.get() : nullptr;
}

void Animation::AddClip(AnimationClipPtr c) {
    if (!c) return;
    if (!clip) clip = c;
    clips.push_back(std::move(c));
}

void Animation::Step(float dt) {
    if (!playing_) return;
    if (std::isfinite(dt) && dt > 0.f) time_ += dt;
    AnimationClipPtr c = playing_;
    // Poses the exact end before stopping: with length 1, a step from 0.95 to 1.05 still finishes
    // on the pose at 1.
    if (!c->loop && time_ >= c->length) {
        binding_.Sample(*c, transform(), c->length);
        playing_ = nullptr;
        return;
    }
    binding_.Sample(*c, transform(), time_);
}

void Animation::Start() {
    if (playAutomatically) Play();
}

void Animation::Update() {
    World& w = gameObject()->world();
    Step(useUnscaledTime ? w.time.unscaledDeltaTime : w.time.deltaTime);
}

} // namespace engine
