/*
 * Gives the network tests a small schema and one list of sample messages. The schema's commands
 * refer to behaviours and fields by index, so the order in which these are added must match the
 * numbers in the commands and in the tests. The samples use the same command ids and take their
 * poses from SomePose.
 */
#pragma once
// A small schema shaped like the racing kit's: four car values with their commands, and a name.
#include <cmath>

#include "platform/net/NetMessages.h"

namespace net_test {

inline constexpr std::int32_t kCmdSteer = -1359161954, kCmdThrottle = -95418932, kCmdGear = -1993835326,
                              kCmdRpm = 1051094894, kCmdName = 439634388;

inline engine::NetSchema Schema() {
    using engine::NetFieldKind;
    engine::NetSchema s;
    // The float rules are a lowest and a highest value, the text rules a greatest length and, for
    // the gear, the list of allowed texts.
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
    // Field -1 ties this command to no replicated value, unlike the four above.
    s.commands.push_back({kCmdName, "CmdTellServerMyIdentity", 0, -1, NetFieldKind::String, 32});
    return s;
}

using namespace engine::netmsg;

inline engine::NetPose SomePose(float x) {
    engine::NetPose p;
    p.position[0] = x;
    p.position[1] = 1.25f;
    p.position[2] = -300.5f;
    // Sine and cosine of the same angle form a quaternion of length 1, here a turn of 0.8 radians
    // about the y axis.
    const float s = std::sin(0.4f), c = std::cos(0.4f);
    p.rotation[1] = s;
    p.rotation[3] = c;
    p.velocity[0] = 22.5f;
    p.velocity[2] = -3;
    // Rounded in advance, so that a pose can be compared with its decoded copy.
    return engine::QuantisePose(p);
}

// The third number of a State is a mask of the fields that follow: 8 is bit 3, the rpm alone, and
// 5 is bits 0 and 2, a steering value and a gear. A FullState carries all four fields in schema
// order.
inline std::vector<engine::NetMessage> Samples() {
    return {
        Hello{1, 0xdeadbeef, 0x0123456789abcdefull, 3, "Rosa"},
        Welcome{4, 8, 30},
        Reject{engine::NetReject::Full},
        Lobby{true, {{0, 1, true, "Host"}, {3, 255, false, "Guest 2"}}},
        Command{static_cast<std::uint32_t>(net_test::kCmdSteer), 7, -0.5f},
        Command{static_cast<std::uint32_t>(net_test::kCmdGear), 7, std::string("R")},
        Ready{true},
        SceneChange{2, "NetworkTrack"},
        SceneReady{2},
        Spawn{9, 3, 2, SomePose(10)},
        Despawn{9},
        State{9, 1, 8, {1234.5f}},
        State{9, 1, 5, {0.25f, std::string("3")}},
        FullState{9, 1, {0.f, 1.f, std::string("N"), 600.f}},
        PoseUp{9, 77, SomePose(-5)},
        Snapshot{78, {{9, SomePose(1)}, {10, SomePose(2)}}},
        CreateMatch{"Sunday cup", 40000, 8},
        MatchCreated{true, 5, 42, "Sunday cup"},
        ListMatches{},
        MatchList{{{5, 2, 8, "Sunday cup", 0x0100007f, 40000}}},
        JoinMatch{5},
        MatchJoin{true, 0x0100007f, 40000, 42},
        Heartbeat{5, 42, 3},
        DestroyMatch{5, 42},
    };
}

} // namespace net_test
