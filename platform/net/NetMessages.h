#pragma once
// The racing network's messages and their encoding (docs/network.md). Every message is one packet:
// a 16-bit body length, a 16-bit type, then the body, with nothing after it. Decode reads a whole
// message into its struct and checks every field before the caller applies anything; it depends on
// nothing but the registered behaviours and commands (NetSchema), so it can be fuzzed on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

enum class NetFieldKind : std::uint8_t { Float, String };

// One synchronised value of a networked behaviour. Floats are clamped into [min, max] by the server;
// strings are at most `cap` bytes and, when `choices` is not empty, one of them.
struct NetFieldSpec {
    NetFieldKind kind = NetFieldKind::Float;
    float min = -1e9f, max = 1e9f;
    std::uint32_t cap = 0;
    std::vector<std::string> choices;
};

struct NetBehaviourSpec {
    std::string name;
    std::uint8_t channel = 0;
    std::vector<NetFieldSpec> fields; // at most 32: the change mask has one bit each
};

// A command a car's owner sends to the server. With a field, the server sets that synchronised value
// (checked by the field's rules); without one (field -1), only the registered handler acts.
struct NetCommandSpec {
    std::int32_t id = 0;
    std::string name;
    int behaviour = -1;
    int field = -1;
    NetFieldKind kind = NetFieldKind::Float;
    std::uint32_t cap = 0; // strings
};

struct NetSchema {
    std::vector<NetBehaviourSpec> behaviours;
    std::vector<NetCommandSpec> commands;

    // Client and server must agree on the behaviours (names, channels, fields) and commands.
    std::uint32_t Hash() const;
    const NetCommandSpec* Command(std::uint32_t wireId) const;
    int BehaviourIndex(const std::string& name) const;
    // A command's value rules: its field's, or a free string/float for handler-only commands.
    NetFieldSpec CommandField(const NetCommandSpec& c) const;
};

using NetValue = std::variant<float, std::string>;

// A car's pose: position, rotation (x, y, z, w) and linear velocity. On the wire the position is
// 24 bits per axis at 1/256 m, the rotation three 16-bit components with w >= 0, the velocity 16 bits
// per axis at 1/64 m/s; `reset` marks a teleport that the server's speed check lets through.
struct NetPose {
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float velocity[3] = {0, 0, 0};
    bool reset = false;
    bool operator==(const NetPose&) const = default;
};
// The pose as the wire keeps it (what a peer receives for `p`).
NetPose QuantisePose(const NetPose& p);

enum class NetReject : std::uint8_t { None = 0, Version = 1, Behaviours = 2, Token = 3, Full = 4, InProgress = 5, Protocol = 6 };
const char* NetRejectName(NetReject r);

namespace netmsg {

inline constexpr std::uint32_t kMagic = 0x4e524654; // "TFRN"
inline constexpr std::uint32_t kNameCap = 16;
inline constexpr std::uint32_t kSceneCap = 32;
inline constexpr std::uint32_t kDescriptionCap = 32;
inline constexpr std::uint32_t kMaxPlayers = 16;
inline constexpr std::uint32_t kMaxSnapshotCars = 32;
inline constexpr std::uint32_t kMaxMatches = 16;
inline constexpr std::uint32_t kMaxCar = 255;
inline constexpr size_t kMaxMessage = 1500;

enum Type : std::uint16_t {
    THello = 1, TWelcome = 2, TReject = 3, TLobby = 4, TCommand = 5, TReady = 6, TSceneChange = 7,
    TSceneReady = 8, TSpawn = 9, TDespawn = 10, TState = 11, TFullState = 12, TPoseUp = 13, TSnapshot = 14,
    TCreateMatch = 40, TMatchCreated = 41, TListMatches = 42, TMatchList = 43, TJoinMatch = 44,
    TMatchJoin = 45, THeartbeat = 46, TDestroyMatch = 47,
};

struct Hello {
    std::uint16_t version = 0;
    std::uint32_t behaviourHash = 0;
    std::uint64_t token = 0;
    std::uint32_t car = 0;
    std::string name;
    bool operator==(const Hello&) const = default;
};
struct Welcome {
    std::uint32_t connId = 0, maxPlayers = 0, tickRate = 0;
    bool operator==(const Welcome&) const = default;
};
struct Reject {
    NetReject reason = NetReject::Protocol;
    bool operator==(const Reject&) const = default;
};
struct LobbyPlayer {
    std::uint32_t connId = 0, car = 0;
    bool ready = false;
    std::string name;
    bool operator==(const LobbyPlayer&) const = default;
};
struct Lobby {
    bool started = false;
    std::vector<LobbyPlayer> players;
    bool operator==(const Lobby&) const = default;
};
struct Command {
    std::uint32_t commandId = 0; // the signed identifier's bits
    std::uint32_t netId = 0;
    NetValue value = 0.f;
    bool operator==(const Command&) const = default;
};
struct Ready {
    bool ready = false;
    bool operator==(const Ready&) const = default;
};
struct SceneChange {
    std::uint32_t seq = 0;
    std::string scene;
    bool operator==(const SceneChange&) const = default;
};
struct SceneReady {
    std::uint32_t seq = 0;
    bool operator==(const SceneReady&) const = default;
};
struct Spawn {
    std::uint32_t netId = 0, owner = 0, car = 0;
    NetPose pose;
    bool operator==(const Spawn&) const = default;
};
struct Despawn {
    std::uint32_t netId = 0;
    bool operator==(const Despawn&) const = default;
};
// A change: the values of the mask's set bits, in bit order.
struct State {
    std::uint32_t netId = 0, behaviour = 0, mask = 0;
    std::vector<NetValue> values;
    bool operator==(const State&) const = default;
};
// A first view: every value of the behaviour, no mask.
struct FullState {
    std::uint32_t netId = 0, behaviour = 0;
    std::vector<NetValue> values;
    bool operator==(const FullState&) const = default;
};
struct PoseUp {
    std::uint32_t netId = 0, tick = 0;
    NetPose pose;
    bool operator==(const PoseUp&) const = default;
};
struct SnapshotCar {
    std::uint32_t netId = 0;
    NetPose pose;
    bool operator==(const SnapshotCar&) const = default;
};
struct Snapshot {
    std::uint32_t tick = 0;
    std::vector<SnapshotCar> cars;
    bool operator==(const Snapshot&) const = default;
};
struct CreateMatch {
    std::string description;
    std::uint16_t port = 0;
    std::uint32_t maxPlayers = 0;
    bool operator==(const CreateMatch&) const = default;
};
struct MatchCreated {
    bool ok = false;
    std::uint32_t matchId = 0;
    std::uint64_t token = 0;
    std::string description;
    bool operator==(const MatchCreated&) const = default;
};
struct ListMatches {
    bool operator==(const ListMatches&) const = default;
};
struct MatchEntry {
    std::uint32_t matchId = 0, players = 0, maxPlayers = 0;
    std::string description;
    std::uint32_t address = 0; // IPv4 in network order, as the matchmaker saw the host
    std::uint16_t port = 0;
    bool operator==(const MatchEntry&) const = default;
};
struct MatchList {
    std::vector<MatchEntry> matches;
    bool operator==(const MatchList&) const = default;
};
struct JoinMatch {
    std::uint32_t matchId = 0;
    bool operator==(const JoinMatch&) const = default;
};
struct MatchJoin {
    bool ok = false;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::uint64_t token = 0;
    bool operator==(const MatchJoin&) const = default;
};
struct Heartbeat {
    std::uint32_t matchId = 0;
    std::uint64_t token = 0;
    std::uint32_t players = 0;
    bool operator==(const Heartbeat&) const = default;
};
struct DestroyMatch {
    std::uint32_t matchId = 0;
    std::uint64_t token = 0;
    bool operator==(const DestroyMatch&) const = default;
};

} // namespace netmsg

using NetMessage = std::variant<netmsg::Hello, netmsg::Welcome, netmsg::Reject, netmsg::Lobby, netmsg::Command,
                                netmsg::Ready, netmsg::SceneChange, netmsg::SceneReady, netmsg::Spawn, netmsg::Despawn,
                                netmsg::State, netmsg::FullState, netmsg::PoseUp, netmsg::Snapshot,
                                netmsg::CreateMatch, netmsg::MatchCreated, netmsg::ListMatches, netmsg::MatchList,
                                netmsg::JoinMatch, netmsg::MatchJoin, netmsg::Heartbeat, netmsg::DestroyMatch>;

std::uint16_t NetMessageType(const NetMessage& m);

// The packet for `m`. A message the schema cannot describe (an unknown behaviour or command, a
// value of the wrong kind, too many values) gives an empty packet.
std::vector<std::uint8_t> EncodeNetMessage(const NetMessage& m, const NetSchema& schema);

// The message in `data`, or nothing with `why` set: a short header, a length that is not the rest
// of the packet, an unknown type, a field out of its bounds, bytes left over.
std::optional<NetMessage> DecodeNetMessage(const std::uint8_t* data, size_t size, const NetSchema& schema,
                                           std::string* why = nullptr);

} // namespace engine
