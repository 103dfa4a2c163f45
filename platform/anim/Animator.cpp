/*
 * Runs a state machine over clips, then bends the limbs toward goals. Each Update calls Step:
 * Advance takes at most one transition, moves the time on and poses the current state's clip, and
 * IKPass works on top of that pose. The controller is only read while running; each animator
 * changes its own copy of the parameters, made by Bind when the controller pointer has changed.
 * The parameter calls, Play and Advance bind first, so they can be used before the first frame.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/LimbIK.h"
#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace engine {

AnimatorController& AnimatorController::AddParameter(const std::string& name, AnimatorParameterType type, float value) {
    for (AnimatorParameter& p : parameters)
        if (p.name == name) {
            // Adding a known name again overwrites its type and default. Animators already bound
            // keep the copies they took.
            p.type = type;
            p.value = value;
            return *this;
        }
    parameters.push_back({name, type, value});
    return *this;
}

AnimatorController& AnimatorController::AddState(const std::string& name, AnimationClipPtr clip, float speed) {
    states.push_back({name, std::move(clip), speed});
    if (defaultState.empty()) defaultState = name;
    return *this;
}

AnimatorController& AnimatorController::AddTransition(const std::string& from, const std::string& to,
                                                      std::vector<AnimatorCondition> conditions) {
    // No exit time: it fires as soon as its conditions hold, and with no conditions on the first
    // step in the from state.
    transitions.push_back({from, to, std::move(conditions), false, 1.f});
    return *this;
}

AnimatorController& AnimatorController::AddBoolSwitch(const std::string& param, const std::string& offState,
                                                      const std::string& onState) {
    // This sets the parameter's default to false even if it existed with true. The two states
    // themselves must be added separately.
    AddBool(param);
    AddTransition(offState, onState, {{param, AnimatorCondition::Mode::If, 0.f}});
    return AddTransition(onState, offState, {{param, AnimatorCondition::Mode::IfNot, 0.f}});
}

const AnimatorState* AnimatorController::FindState(const std::string& name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {
// Bools and triggers are both stored as 0 or 1, so Find lets the calls for one kind reach the
// other.
bool IsBoolLike(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }
} // namespace

void Animator::Bind() const {
    const AnimatorController* c = controller.get();
    // Only the pointer is compared. Parameters added to a controller after this animator has bound
    // to it are not picked up; another controller drops the current values and starts over.
    if (c == bound_) return;
    bound_ = c;
    params_ = c ? c->parameters : std::vector<AnimatorParameter>{};
    // Stays -1 when no state has the default name. Nothing is posed then until Play or a
    // transition with an empty from picks a state.
    state_ = -1;
    time_ = 0.f;
    if (!c) return;
    for (size_t i = 0; i < c->states.size(); ++i)
        if (c->states[i].name == c->defaultState) state_ = static_cast<int>(i);
}

AnimatorParameter* Animator::Find(const std::string& name, AnimatorParameterType type, bool forWrite) const {
    Bind();
    for (AnimatorParameter& p : params_)
        if (p.name == name && (p.type == type || (IsBoolLike(p.type) && IsBoolLike(type)))) return &p;
    // insert reports true only for a new name, which limits a call made every frame to one
    // warning.
    if (warned_.insert(name).second)
        Debug::LogWarning("Animator on '" + gameObject()->name + "' has no parameter '" + name + "' of that kind" +
                          (forWrite ? "; ignored" : ""));
    return nullptr;
}

void Animator::SetBool(const std::string& name, bool v) {
    if (auto* p = Find(name, AnimatorParameterType::Bool, true)) p->value = v ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& name) const {
    auto* p = Find(name, AnimatorParameterType::Bool, false);
    return p && p->value != 0.f;
}
void Animator::SetFloat(const std::string& name, float v) {
    // A NaN would fail every comparison except NotEqual, so the old value is kept.
    if (std::isnan(v)) return;
    if (auto* p = Find(name, AnimatorParameterType::Float, true)) p->value = v;
}
float Animator::GetFloat(const std::string& name) const {
    auto* p = Find(name, AnimatorParameterType::Float, false);
    return p ? p->value : 0.f;
}
void Animator::SetInteger(const std::string& name, int v) {
    // Stored as a float, which holds whole numbers exactly up to 16777216.
    if (auto* p = Find(name, AnimatorParameterType::Int, true)) p->value = static_cast<float>(v);
}
int Animator::GetInteger(const std::string& name) const {
    auto* p = Find(name, AnimatorParameterType::Int, false);
    return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetTrigger(const std::string& name) {
    if (auto* p = Find(name, AnimatorParameterType::Trigger, true)) p->value = 1.f;
}
void Animator::ResetTrigger(const std::string& name) {
    if (auto* p = Find(name, AnimatorParameterType::Trigger, true)) p->value = 0.f;
}
bool Animator::HasParameter(const std::string& name) const {
    Bind();
    for (const AnimatorParameter& p : params_)
        if (p.name == name) return true;
    return false;
}

void Animator::Play(const std::string& stateName, float normalizedTime) {
    Bind();
    if (bound_)
        for (size_t i = 0; i < bound_->states.size(); ++i)
            if (bound_->states[i].name == stateName) {
                state_ = static_cast<int>(i);
                const AnimationClip* clip = bound_->states[i].clip.get();
                // A share of 0.5 in a clip of 2 seconds starts at 1 second; negative shares start
                // at 0.
                time_ = clip ? Mathf::Max(0.f, normalizedTime) * clip->length : 0.f;
                // Poses at once, so the new state shows without waiting for the next Step.
                if (clip) binding_.Sample(*clip, transform(), time_);
                return;
            }
    if (warned_.insert("state " + stateName).second)
        Debug::LogWarning("Animator on '" + gameObject()->name + "' has no state '" + stateName + "'");
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    Bind();
    return (bound_ && state_ >= 0) ? bound_->states[static_cast<size_t>(state_)].name : none;
}

bool Animator::Holds(const AnimatorCondition& c) const {
    for (const AnimatorParameter& p : params_) {
        if (p.name != c.parameter) continue;
        switch (c.mode) {
        case AnimatorCondition::Mode::If: return p.value != 0.f;
        case AnimatorCondition::Mode::IfNot: return p.value == 0.f;
        case AnimatorCondition::Mode::Greater: return p.value > c.threshold;
        case AnimatorCondition::Mode::Less: return p.value < c.threshold;
        case AnimatorCondition::Mode::Equals: return p.value == c.threshold;
        case AnimatorCondition::Mode::NotEqual: return p.value != c.threshold;
        }
    }
    // A condition on an unknown parameter does not hold, not even IfNot.
    return false;
}

// The clip must pose first: it writes the local transforms and would otherwise overwrite what the
// IK pass did.
void Animator::Step(float dt) { IKPass(Advance(dt)); }

bool Animator::Advance(float dt) {
    Bind();
    if (!bound_ || bound_->states.empty()) return false;
    const std::string& current = currentStateName();
    for (const AnimatorTransition& t : bound_->transitions) {
        if (!t.from.empty() && t.from != current) continue;
        // Without this a transition from any state would restart its own target on each step while
        // its conditions hold.
        if (t.to == current) continue;
        if (t.hasExitTime) {
            const AnimatorState& s = bound_->states[static_cast<size_t>(state_ < 0 ? 0 : state_)];
            float len = s.clip ? s.clip->length : 0.f;
            // time_ does not yet include this step's dt. With a clip of 2 seconds and exitTime
            // 0.75 the transition waits until 1.5; a state with no clip or no length does not
            // wait.
            if (len > 0.f && time_ < t.exitTime * len) continue;
        }
        bool ok = true;
        for (const AnimatorCondition& c : t.conditions) ok = ok && Holds(c);
        if (!ok) continue;
        int target = -1;
        for (size_t i = 0; i < bound_->states.size(); ++i)
            if (bound_->states[i].name == t.to) target = static_cast<int>(i);
        // A transition to an unknown state is passed over before its triggers are used up, and the
        // next one gets its chance.
        if (target < 0) continue;
        // A trigger is used up by the transition it fires.
        for (const AnimatorCondition& c : t.conditions)
            for (AnimatorParameter& p : params_)
                if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) p.value = 0.f;
        state_ = target;
        time_ = 0.f;
        // One transition per step, so a chain of states takes a step for each link. The new state
        // still gets this step's dt below.
        break;
    }
    if (state_ < 0) return false;
    const AnimatorState& s = bound_->states[static_cast<size_t>(state_)];
    // Not wrapped here: in a looping clip time_ grows past the length, so an exitTime of 2 means
    // two full plays.
    if (std::isfinite(dt) && dt > 0.f) time_ += dt * speed * s.speed;
    if (s.clip) binding_.Sample(*s.clip, transform(), time_);
    // False tells IKPass that no clip was sampled and the limbs may still hold its own last
    // result.
    return s.clip != nullptr;
}

void Animator::SetIKPosition(AvatarIKGoal g, Vector3 p) { goals_[static_cast<size_t>(g)].position = p; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<size_t>(g)].positionWeight = std::isfinite(w) ? Mathf::Clamp01(w) : 0.f;
}
void Animator::SetIKRotation(AvatarIKGoal g, Quaternion q) { goals_[static_cast<size_t>(g)].rotation = q; }
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
    goals_[static_cast<size_t>(g)].rotationWeight = std::isfinite(w) ? Mathf::Clamp01(w) : 0.f;
}
void Animator::SetLookAtPosition(Vector3 p) { lookAt_ = p; }
void Animator::SetLookAtWeight(float w) { lookWeight_ = std::isfinite(w) ? Mathf::Clamp01(w) : 0.f; }

void Animator::IKPass(bool posed) {
    if (!ikEnabled) return;
    const bool anyLimb = ikHead || std::any_of(ikLimbs.begin(), ikLimbs.end(), [](const IKLimb& l) { return l.end; });
    if (!anyLimb) return;
    // Taken once, before the first solve has touched the bones. Limbs assigned later are not
    // included, so the figure should be complete by then.
    if (!restTaken_) {
        restTaken_ = true;
        for (const IKLimb& l : ikLimbs)
            for (Transform* t : {l.upper.get(), l.lower.get(), l.end.get()})
                if (t) rest_.emplace_back(t, t->localRotation);
        if (Transform* h = ikHead.get()) rest_.emplace_back(h, h->localRotation);
    }
    // Otherwise each pass would start from the last one's result, and a hand turned with weight
    // 0.5 would go half way, then three quarters, and creep on to the full goal.
    if (!posed)
        for (auto& [t, q] : rest_)
            if (Transform* tr = t.get()) tr->localRotation = q;
    // Only the weights are cleared, so a receiver that stops setting them lets go of the limb. One
    // that sets a weight but no position reuses the last position.
    for (Goal& g : goals_) g.positionWeight = g.rotationWeight = 0;
    lookWeight_ = 0;
    for (AnimatorIKReceiver* r : gameObject()->GetComponents<AnimatorIKReceiver>()) {
        // The receiver interface has no enabled flag, so the cast reaches the component behind it
        // and disabled ones are skipped.
        auto* c = dynamic_cast<Component*>(r);
        if (!c || c->isActiveAndEnabled()) r->OnAnimatorIK(0);
    }
    LookAt(ikHead.get(), lookAt_, lookWeight_);
    for (size_t i = 0; i < ikLimbs.size(); ++i) {
        const IKLimb& l = ikLimbs[i];
        // goals_ and ikLimbs share the AvatarIKGoal order, so one index serves both.
        const Goal& g = goals_[i];
        Transform* lower = l.lower.get();
        const Vector3 hint = l.hint ? l.hint->position() : (lower ? lower->position() : Vector3{});
        SolveTwoBone({l.upper.get(), lower, l.end.get()}, g.position, hint, g.positionWeight);
        // Comes after the solve, because turning the upper bones carries the hand or foot along
        // and would spoil a rotation set before.
        if (Transform* end = l.end.get(); end && g.rotationWeight > 0)
            end->SetRotation(Quaternion::Slerp(end->rotation(), g.rotation, g.rotationWeight));
    }
}

void Animator::Update() {
    World& w = gameObject()->world();
    // Unscaled time keeps the animator moving while the game is paused with a time scale of 0.
    Step(updateMode == UpdateMode::UnscaledTime ? w.time.unscaledDeltaTime : w.time.deltaTime);
}

} // namespace engine
