/*
 * Describes the racing behaviours and commands to the network registry and keeps car names in the
 * server's hands. RegisterRacingNetwork fills the registry once and adds SetUpRacingSession as a
 * session setup; that function then installs the handlers that write a car's name when it spawns
 * and when a client sends its identity.
 */
#include "racing/network/RacingNetwork.h"

#include "platform/net/NetRegistry.h"
#include "platform/net/NetSession.h"

namespace racing {

// Depends on the id alone, so id 7 gives "Player 7" wherever it is computed.
std::string CarName(std::uint32_t netId) {
    return "Player " + std::to_string(netId);
}

void SetUpRacingSession(engine::NetSession& session) {
    const int nameBehaviour = session.schema().BehaviourIndex(kPlayerNameBehaviour);
    // A negative index means the schema lacks the name behaviour, so there is no field to write
    // and neither handler is installed.
    if (nameBehaviour < 0) return;
    session.SetSpawnHandler([nameBehaviour](engine::NetSession& s, engine::NetObject& o) {
        s.SetValue(o.netId, nameBehaviour, 0, CarName(o.netId));
    });
    // Whatever name the client claims, the car keeps the one the server gave it.
    session.SetCommandHandler(CmdTellServerMyIdentity, [nameBehaviour](engine::NetSession& s, engine::NetObject& o,
                                                                       const engine::NetCommandSpec&, const engine::NetValue&) {
        s.SetValue(o.netId, nameBehaviour, 0, CarName(o.netId));
    });
}

bool RegisterRacingNetwork() {
    using engine::NetFieldKind;
    using engine::NetRegistry;
    // A function-local static is initialised once, so repeated calls register nothing again and
    // just return true.
    static const bool done = [] {
        const engine::NetFieldSpec input{NetFieldKind::Float, -1, 1, 0, {}};
        const engine::NetFieldSpec gear{NetFieldKind::String, 0, 0, 4, {"", "R", "N", "1", "2", "3", "4", "5", "6", "7", "8", "9"}};
        const engine::NetFieldSpec rpm{NetFieldKind::Float, -kMaxWheelRPM, kMaxWheelRPM, 0, {}};
        const engine::NetFieldSpec name{NetFieldKind::String, 0, 0, 32, {}};
        NetRegistry::RegisterBehaviour({kPlayerNameBehaviour, 0, {name}});
        NetRegistry::RegisterBehaviour({kSyncDataBehaviour, 0, {input, input, gear, rpm}});
        // The last argument is the position of the command's value in the field list registered
        // above: 0 and 1 are the two inputs, 2 the gear, 3 the wheel speed. Reordering those
        // fields means renumbering these.
        NetRegistry::RegisterCommand(CmdHorizontalValue, "CmdHorizontalValue", kSyncDataBehaviour, 0);
        NetRegistry::RegisterCommand(CmdVerticalValue, "CmdVerticalValue", kSyncDataBehaviour, 1);
        NetRegistry::RegisterCommand(CmdGearStringValue, "CmdGearStringValue", kSyncDataBehaviour, 2);
        NetRegistry::RegisterCommand(CmdWheelRPMValue, "CmdWheelRPMValue", kSyncDataBehaviour, 3);
        NetRegistry::RegisterCommand(CmdTellServerMyIdentity, "CmdTellServerMyIdentity", kPlayerNameBehaviour, -1,
                                     NetFieldKind::String, 32);
        NetRegistry::AddSessionSetup(&SetUpRacingSession);
        return true;
    }();
    return done;
}

} // namespace racing
