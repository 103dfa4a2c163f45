#pragma once
// A small state machine: named parameters drive transitions between states, each state plays a clip
// on the transforms below the object. Disabled, it stops where it is.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float value = 0.f; // bools and triggers are 0 or 1; ints are whole
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    std::string parameter;
    Mode mode = Mode::If;
    float threshold = 0.f;
};

struct AnimatorTransition {
    std::string from; // "" from any other state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // When set, waits until the state has played this share of its clip (1 = one full play).
    bool hasExitTime = false;
    float exitTime = 1.f;
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip; // none: the pose stays as it is
    float speed = 1.f;
};

// The shared description; many animators can use one.
class AnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions; // the first that applies wins
    std::string defaultState;                    // the first state added when empty

    AnimatorController& AddParameter(const std::string& name, AnimatorParameterType type, float defaultValue = 0.f);
    AnimatorController& AddBool(const std::string& name, bool defaultValue = false) {
        return AddParameter(name, AnimatorParameterType::Bool, defaultValue ? 1.f : 0.f);
    }
    AnimatorController& AddState(const std::string& name, AnimationClipPtr clip = nullptr, float speed = 1.f);
    AnimatorController& AddTransition(const std::string& from, const std::string& to,
                                      std::vector<AnimatorCondition> conditions);
    // The usual machine set-up: `param` true goes to `onState`, false back to `offState`.
    AnimatorController& AddBoolSwitch(const std::string& param, const std::string& offState, const std::string& onState);

    const AnimatorState* FindState(const std::string& name) const;
};

using AnimatorControllerPtr = std::shared_ptr<AnimatorController>;

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

// A component on the animator's object that sets the IK goals in each IK pass.
class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

// A limb the IK pass can move: two bones and the hand or foot; `hint` is a point the elbow or knee
// bends toward (none: it bends as it already does).
struct IKLimb {
    Ref<Transform> upper, lower, end, hint;
};

class Animator final : public Component {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    AnimatorControllerPtr controller;
    float speed = 1.f;
    UpdateMode updateMode = UpdateMode::Normal;

    // Unknown names (or the wrong kind) are ignored with one warning per name; gets return 0/false.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    // Stays set until a transition uses it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool HasParameter(const std::string& name) const;

    // Jumps to a state from its start (or a share of its clip); unknown names are ignored.
    void Play(const std::string& stateName, float normalizedTime = 0.f);
    const std::string& currentStateName() const;
    bool IsInState(const std::string& name) const { return currentStateName() == name; }
    // Seconds played in the current state.
    float stateTime() const { return time_; }

    // The figure for the IK pass. Goals are cleared before every pass; receivers set them again.
    std::array<IKLimb, 4> ikLimbs; // indexed by AvatarIKGoal
    Ref<Transform> ikHead;
    // Off: the IK pass is left out and the limbs keep the pose of the last pass (a figure too far
    // away or out of view to be worth solving).
    bool ikEnabled = true;
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetLookAtPosition(Vector3 position);
    void SetLookAtWeight(float weight);
    IKLimb& limb(AvatarIKGoal g) { return ikLimbs[static_cast<size_t>(g)]; }

    // One step: take a transition if one applies, advance and pose, then the IK pass.
    void Step(float dt);
    void Update() override;

private:
    struct Goal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0, rotationWeight = 0;
    };
    // Returns whether a clip posed the figure.
    bool Advance(float dt);
    void IKPass(bool posed);
    void Bind() const;
    std::array<Goal, 4> goals_;
    Vector3 lookAt_;
    float lookWeight_ = 0;
    // The limbs' own local rotations, put back before a pass when no clip poses them.
    std::vector<std::pair<Ref<Transform>, Quaternion>> rest_;
    bool restTaken_ = false;
    AnimatorParameter* Find(const std::string& name, AnimatorParameterType type, bool forWrite) const;
    bool Holds(const AnimatorCondition& c) const;

    // Runtime copies, bound to the controller lazily so a builder can set values before the first frame.
    mutable const AnimatorController* bound_ = nullptr;
    mutable std::vector<AnimatorParameter> params_;
    mutable int state_ = -1;
    mutable float time_ = 0.f;
    mutable std::set<std::string> warned_;
    mutable ClipBinding binding_;
};

} // namespace engine
