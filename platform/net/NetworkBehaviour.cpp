/*
 * Gives a behaviour access to its networked values through the car's identity and the open
 * session. Each call looks both up afresh, so nothing is cached that could outlive a session.
 * Reads fall back to the caller's default when any link is absent, and writes and commands return
 * false without a session.
 */
#include "platform/net/NetworkBehaviour.h"

#include "platform/engine/GameObject.h"
#include "platform/net/NetRegistry.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkIdentity.h"

namespace engine {

NetworkIdentity* NetworkBehaviour::identity() const {
    if (!gameObject()) return nullptr;
    // The behaviour's own object comes first, then its parents, so behaviours may sit on child
    // objects of the car.
    if (auto* id = GetComponent<NetworkIdentity>()) return id;
    return GetComponentInParent<NetworkIdentity>();
}

NetSession* NetworkBehaviour::session() const {
    NetworkIdentity* id = identity();
    return id ? id->session() : nullptr;
}

bool NetworkBehaviour::isLocalPlayer() const {
    NetworkIdentity* id = identity();
    return id && id->isLocalPlayer();
}

bool NetworkBehaviour::isServer() const {
    NetworkIdentity* id = identity();
    return id && id->isServer();
}

std::uint32_t NetworkBehaviour::netId() const {
    NetworkIdentity* id = identity();
    return id ? id->netId : 0;
}

int NetworkBehaviour::behaviourIndex() const {
    NetSession* s = session();
    // Without a session the process-wide registry answers, so the index does not depend on being
    // connected.
    return s ? s->schema().BehaviourIndex(netName_) : NetRegistry::Schema().BehaviourIndex(netName_);
}

namespace {
// Points into the session's own storage, so use it at once and do not keep it. Null when the
// object, behaviour or field does not exist; a negative index counts as not existing.
const NetValue* ValueOf(const NetworkBehaviour& b, int field) {
    NetSession* s = b.session();
    const NetObject* o = s ? s->Find(b.netId()) : nullptr;
    const int bi = b.behaviourIndex();
    if (!o || bi < 0 || bi >= static_cast<int>(o->values.size())) return nullptr;
    if (field < 0 || field >= static_cast<int>(o->values[bi].size())) return nullptr;
    return &o->values[bi][field];
}
} // namespace

float NetworkBehaviour::FloatValue(int field, float fallback) const {
    const NetValue* v = ValueOf(*this, field);
    // A field holding another type yields null, and so the fallback, rather than a conversion.
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

std::string NetworkBehaviour::TextValue(int field, const std::string& fallback) const {
    const NetValue* v = ValueOf(*this, field);
    const std::string* t = v ? std::get_if<std::string>(v) : nullptr;
    return t ? *t : fallback;
}

bool NetworkBehaviour::SetValue(int field, const NetValue& v) {
    NetSession* s = session();
    // The server test comes first, so on other peers the value never reaches the session.
    return s && s->IsServer() && s->SetValue(netId(), behaviourIndex(), field, v);
}

bool NetworkBehaviour::SendCommand(std::int32_t commandId, const NetValue& v) {
    NetSession* s = session();
    return s && s->SendCommand(netId(), commandId, v);
}

} // namespace engine
