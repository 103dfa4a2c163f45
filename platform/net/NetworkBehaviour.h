#pragma once
// A behaviour with synchronised values on a networked car. Its values are those registered under
// `netName` (NetRegistry): the server holds them, sets them through SetValue and replicates them;
// every peer hears about received values through OnValuesChanged. Without a session (a race that
// is not networked) the behaviour has no identity and sends nothing.
#include <string>

#include "platform/engine/Component.h"
#include "platform/net/NetMessages.h"

namespace engine {

class NetSession;
class NetworkIdentity;

class NetworkBehaviour : public Component {
public:
    explicit NetworkBehaviour(std::string netName) : netName_(std::move(netName)) {}

    // The car became the one this process drives (called once, after its spawn).
    virtual void OnStartLocalPlayer() {}
    // Values of this behaviour arrived (bit i: value i); called on every peer but the server's own sets.
    virtual void OnValuesChanged(std::uint32_t /*mask*/) {}

    NetworkIdentity* identity() const;
    NetSession* session() const;
    bool isLocalPlayer() const;
    bool isServer() const;
    std::uint32_t netId() const;
    const std::string& netName() const { return netName_; }
    int behaviourIndex() const;

    // The value as the session holds it; `fallback` without a session.
    float FloatValue(int field, float fallback) const;
    std::string TextValue(int field, const std::string& fallback) const;
    // Server only: checks, stores and marks the value changed; false when it breaks its field's rules.
    bool SetValue(int field, const NetValue& v);
    // From the car's owner: the server checks and applies it. False when this process may not send it.
    bool SendCommand(std::int32_t commandId, const NetValue& v);

private:
    std::string netName_;
};

} // namespace engine
