#pragma once
// A small schema shaped like the racing kit's: four car values with their commands, and a name.
#include "platform/net/NetMessages.h"

namespace net_test {

inline constexpr std::int32_t kCmdSteer = -1359161954, kCmdThrottle = -95418932, kCmdGear = -1993835326,
                              kCmdRpm = 1051094894, kCmdName = 439634388;

inline engine::NetSchema Schema() {
    using engine::NetFieldKind;
    engine::NetSchema s;
    engine::NetFieldSpec input{NetFieldKind::Float, -1, 1, 0, {}};
    engine::NetFieldSpec gear{NetFieldKind::String, 0, 0, 4, {"", "R", "N", "1", "2", "3", "4", "5", "6"}};
    engine::NetFieldSpec rpm{NetFieldKind::Float, -20000, 20000, 0, {}};
    engine::NetFieldSpec name{NetFieldKind::String, 0, 0, 32, {}};
    s.behaviours.push_back({"Mako_PlayerName", 0, {name}});
    s.behaviours.push_back({"Mako_SyncData", 0, {input, input, gear, rpm}});
    s.commands.push_back({kCmdSteer, "CmdHorizontalValue", 1, 0, NetFieldKind::Float, 0});
    s.commands.push_back({kCmdThrottle, "CmdVerticalValue", 1, 1, NetFieldKind::Float, 0});
    s.commands.push_back({kCmdGear, "CmdGearStringValue", 1, 2, NetFieldKind::String, 4});
    s.commands.push_back({kCmdRpm, "CmdWheelRPMValue", 1, 3, NetFieldKind::Float, 0});
    s.commands.push_back({kCmdName, "CmdTellServerMyIdentity", 0, -1, NetFieldKind::String, 32});
    return s;
}

} // namespace net_test
