/*
 * Answers who drives a car and who hosts by asking the world's network system on every call.
 */
#include "platform/net/NetworkIdentity.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/net/NetSystem.h"

namespace engine {

NetSystem* NetworkIdentity::net() const {
    return gameObject() ? gameObject()->world().GetSystem<NetSystem>() : nullptr;
}

NetSession* NetworkIdentity::session() const {
    NetSystem* n = net();
    // The system keeps a closed session, so Active() is what makes this null after leaving.
    return n && n->Active() ? n->session() : nullptr;
}

bool NetworkIdentity::isLocalPlayer() const {
    NetSession* s = session();
    return s && s->IsLocal(netId);
}

bool NetworkIdentity::isServer() const {
    NetSession* s = session();
    return s && s->IsServer();
}

} // namespace engine
