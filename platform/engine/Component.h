#pragma once
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

// Identifies a component method for delayed calls; built from the member pointer's bytes.
struct MethodKey {
    std::array<unsigned char, 2 * sizeof(void*)> bytes{};
    bool operator==(const MethodKey&) const = default;
    template <class M>
    static MethodKey Of(M method) {
        static_assert(sizeof(M) <= sizeof(bytes));
        MethodKey k;
        std::memcpy(k.bytes.data(), &method, sizeof(M));
        return k;
    }
};

// A behaviour attached to a GameObject. The engine calls the hooks below; see World for the order.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle, in the engine's order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A kind that does not override one of these reaches the empty base once, and the frame stops
    // calling that hook for it (most components of a scene are transforms, meshes and colliders).
    // An override therefore never calls the base hook.
    virtual void FixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void Update() { idleHooks_ |= kIdleUpdate; }
    virtual void LateUpdate() { idleHooks_ |= kIdleLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics events; `other` is the other collider.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*c*/) {}
    virtual void OnCollisionStay(const Collision& /*c*/) {}
    virtual void OnCollisionExit(const Collision& /*c*/) {}

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Delayed calls on scaled time, keyed by this component and the method.
    template <class T>
    void Invoke(void (T::*method)(), float delay) {
        ScheduleInvoke(MethodKey::Of(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delay, -1.f);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), float delay, float rate) {
        ScheduleInvoke(MethodKey::Of(method), [this, method] { (static_cast<T*>(this)->*method)(); }, delay, rate);
    }
    template <class T>
    void CancelInvoke(void (T::*method)()) {
        CancelInvokeKey(MethodKey::Of(method));
    }
    void CancelInvoke();
    template <class T>
    bool IsInvoking(void (T::*method)()) const {
        return IsInvokingKey(MethodKey::Of(method));
    }
    bool IsInvoking() const;

    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine c);
    void StopAllCoroutines();

private:
    friend class GameObject;
    friend class World;

    void ScheduleInvoke(MethodKey key, std::function<void()> fn, float delay, float rate);
    void CancelInvokeKey(MethodKey key);
    bool IsInvokingKey(MethodKey key) const;

    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // OnEnable ran and OnDisable has not yet
    bool destroying_ = false;
    bool startQueued_ = false;
    bool awakeQueued_ = false;
    static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4, kIdleAll = 7;
    unsigned char idleHooks_ = 0; // per-frame hooks found empty
};

// Kept for readability of game code that names the common base this way.
using MonoBehaviour = Component;

} // namespace engine
