#pragma once
// The process-wide list of networked behaviours and their commands. Behaviours register at class
// initialisation; every session of the process uses this list, and its hash must match the peer's.
#include <string>
#include <vector>

#include "platform/net/NetMessages.h"

namespace engine {

class NetSession;

class NetRegistry {
public:
    // Registering the same name again keeps the first registration; returns the behaviour's index.
    static int RegisterBehaviour(const NetBehaviourSpec& desc);
    // `behaviourName` must be registered; field -1 for a command only a handler acts on.
    static bool RegisterCommand(std::int32_t id, const std::string& name, const std::string& behaviourName, int field,
                                NetFieldKind kind = NetFieldKind::Float, std::uint32_t cap = 0);
    static const NetSchema& Schema() { return schema; }
    // Run on every session a NetSystem opens, before any peer is heard (server-side handlers).
    using SessionSetup = void (*)(NetSession&);
    static void AddSessionSetup(SessionSetup f);
    static void SetUp(NetSession& s);
    // Not part of the process-state resets: registrations happen once, at class initialisation,
    // and must survive fixtures that reset everything else.
    static void ResetStatics() {
        schema = {};
        setups.clear();
    }

private:
    static inline NetSchema schema;
    static inline std::vector<SessionSetup> setups;
};

} // namespace engine
