/*
 * Passes a component's requests on to its game object and that object's world, which gets the
 * component itself as the owner of delayed calls and coroutines. Nearly everything here needs go_,
 * which is set when the object takes the component in, so a constructor must not call these
 * methods.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return go_->transform(); }
const std::string& Component::name() const { return go_->name; }
const std::string& Component::tag() const { return go_->tag; }
bool Component::CompareTag(const std::string& t) const { return go_->tag == t; }

bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before attachment only the flag is stored. Afterwards the world is told at once, with
    // enabled_ already holding the new value.
    if (!go_) return;
    ++go_->world().hierarchyVersion_;
    if (on) {
        go_->world().Awaken(this);
    } else {
        go_->world().DisableNow(this);
    }
}

void Component::ScheduleInvoke(MethodKey key, std::function<void()> fn, float delay, float rate) {
    go_->world().ScheduleInvoke(this, key, std::move(fn), delay, rate);
}
void Component::CancelInvokeKey(MethodKey key) { go_->world().CancelInvoke(this, &key); }
// A null key means no particular method, where CancelInvokeKey passes the address of one.
void Component::CancelInvoke() { go_->world().CancelInvoke(this, nullptr); }
bool Component::IsInvokingKey(MethodKey key) const { return go_->world().IsInvoking(this, &key); }
bool Component::IsInvoking() const { return go_->world().IsInvoking(this, nullptr); }

Coroutine Component::StartCoroutine(Routine routine) { return go_->world().StartCoroutine(this, std::move(routine)); }
void Component::StopCoroutine(Coroutine c) { go_->world().StopCoroutine(c); }
void Component::StopAllCoroutines() { go_->world().StopCoroutines(this); }

} // namespace engine
