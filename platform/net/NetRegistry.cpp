/*
 * Collects the behaviours, commands and setup callbacks that sessions are built from; a behaviour
 * has to be registered before its commands.
 */
#include "platform/net/NetRegistry.h"

namespace engine {

int NetRegistry::RegisterBehaviour(const NetBehaviourSpec& desc) {
    int i = schema.BehaviourIndex(desc.name);
    if (i >= 0) return i;
    if (desc.fields.size() > 32) return -1;
    schema.behaviours.push_back(desc);
    return static_cast<int>(schema.behaviours.size()) - 1;
}

bool NetRegistry::RegisterCommand(std::int32_t id, const std::string& name, const std::string& behaviourName, int field,
                                  NetFieldKind kind, std::uint32_t cap) {
    const int b = schema.BehaviourIndex(behaviourName);
    // Ids are compared by their bits, and a repeated one is refused, not replaced.
    if (b < 0 || schema.Command(static_cast<std::uint32_t>(id))) return false;
    if (field >= static_cast<int>(schema.behaviours[b].fields.size())) return false;
    NetCommandSpec c{id, name, b, field, kind, cap};
    // The field's own kind and cap replace the arguments, so the command cannot disagree with what
    // it sets.
    if (field >= 0) {
        c.kind = schema.behaviours[b].fields[field].kind;
        c.cap = schema.behaviours[b].fields[field].cap;
    }
    schema.commands.push_back(c);
    return true;
}

void NetRegistry::AddSessionSetup(SessionSetup f) {
    for (auto g : setups)
        if (g == f) return;
    setups.push_back(f);
}

void NetRegistry::SetUp(NetSession& s) {
    for (auto f : setups) f(s);
}

} // namespace engine
