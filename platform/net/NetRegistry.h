#pragma once
// The process-wide list of networked behaviours and their commands. Behaviours register at class
// initialisation; every session of the process uses this list, and its hash must match the peer's.
#include <string>

#include "platform/net/NetMessages.h"

namespace engine {

class NetRegistry {
public:
    // Registering the same name again keeps the first registration; returns the behaviour's index.
    static int RegisterBehaviour(const NetBehaviourSpec& spec);
    // `behaviourName` must be registered; field -1 for a command only a handler acts on.
    static bool RegisterCommand(std::int32_t id, const std::string& name, const std::string& behaviourName, int field,
                                NetFieldKind kind = NetFieldKind::Float, std::uint32_t cap = 0);
    static const NetSchema& Schema() { return schema; }
    // Not part of the process-state resets: registrations happen once, at class initialisation,
    // and must survive fixtures that reset everything else.
    static void ResetStatics() { schema = {}; }

private:
    static inline NetSchema schema;
};

} // namespace engine
