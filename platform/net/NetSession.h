#pragma once
// A networked match over ENet. A host is the server and its own local client in one process; clients
// talk only to the server. The server alone admits players, hands out connection and network ids,
// spawns one car per player, owns every synchronised value and relays poses; each car's owner sends
// commands and its pose, which the server checks before anything changes (docs/network.md).
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/NetMessages.h"

struct _ENetHost;
struct _ENetPeer;

namespace engine {

struct NetConfig {
    int maxPlayers = 8;            // the host's own player included
    std::uint64_t token = 0;       // a match's access token; 0: anyone may join
    int tickRate = 30;             // snapshots, value changes and commands go out at most this often
    int timeoutMs = 5000;          // a silent peer counts as gone after this long
    double messagesPerSecond = 600; // per peer, on the server
    double messageBurst = 300;
    int maxViolations = 8;         // breaches of the protocol before a peer is cut off
    float maxSpeed = 150;          // m/s a car may move between two accepted poses
    float poseSlack = 3;           // m allowed on top of that
    double helloTimeout = 3;       // seconds a peer may stay connected without a hello
    std::string playScene;         // where the match goes once everyone is ready; empty: only on StartScene
    int minPlayersToStart = 2;
};

struct NetPlayer {
    std::uint32_t connId = 0, car = 0;
    bool ready = false;
    bool inScene = false;
    std::string name;
};

struct NetObject {
    std::uint32_t netId = 0, owner = 0, car = 0;
    NetPose pose;
    std::uint32_t poseTick = 0;
    double poseTime = -1;                       // when the last pose was accepted (session clock)
    std::vector<std::vector<NetValue>> values;  // per behaviour of the schema
    std::vector<std::uint32_t> dirty;           // per behaviour, on the server
    std::deque<std::pair<double, NetPose>> history; // received poses of a remote car (session clock)
};

enum class NetEventKind { Connected, Rejected, Disconnected, PlayerJoined, PlayerLeft, LobbyChanged, SceneChange, Spawned, Despawned, ValuesChanged };

struct NetEvent {
    NetEventKind kind;
    std::uint32_t id = 0; // a connection id (players) or network id (cars)
    std::uint32_t behaviour = 0, mask = 0;
    std::string text;     // scene name, or why a connection ended
    NetReject reject = NetReject::None;

    NetEvent(NetEventKind k, std::uint32_t i = 0, std::uint32_t b = 0, std::uint32_t m = 0, std::string t = {},
             NetReject r = NetReject::None)
        : kind(k), id(i), behaviour(b), mask(m), text(std::move(t)), reject(r) {}
};

struct NetStats {
    std::uint64_t packetsSent = 0, packetsReceived = 0, bytesSent = 0, bytesReceived = 0;
    std::uint64_t messagesIn = 0, decodeErrors = 0, violations = 0, rateLimited = 0, kicked = 0;
    std::uint64_t commandsApplied = 0, commandsSent = 0, posesAccepted = 0, injectedLoss = 0;
};

class NetSession {
public:
    enum class Role { None, Host, Client };
    enum class Phase { Idle, Connecting, Lobby, Playing, Closed };

    // Server-side reactions: a command (after its checks; the value is already clamped and set when
    // the command names a field), a spawn (to set a car's first values, e.g. its name).
    using CommandHandler = std::function<void(NetSession&, NetObject&, const NetCommandSpec&, const NetValue&)>;
    using SpawnHandler = std::function<void(NetSession&, NetObject&)>;
    using SpawnPose = std::function<NetPose(int slot)>;

    explicit NetSession(NetSchema schema);
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // Binds address:port (port 0: any free port, see Port()) and enters the lobby with the host's player.
    bool Host(const std::string& address, std::uint16_t port, const NetConfig& config, const std::string& name,
              std::uint32_t car, std::string& error);
    // Starts connecting; Connected or Rejected/Disconnected follows from Update.
    bool Join(const std::string& address, std::uint16_t port, const NetConfig& config, std::uint64_t token,
              std::uint32_t car, const std::string& name, std::string& error);
    // Tells the peers why and closes the connection(s).
    void Leave();

    // Services the network: receives, checks and applies messages; at the tick rate sends what changed.
    void Update();

    // Lobby.
    void SetReady(bool ready);
    bool StartScene(const std::string& scene); // host only
    void SceneReady();                         // this process has loaded the scene it was sent to

    // Cars. A client may command and pose only its own cars.
    bool SendCommand(std::uint32_t netId, std::int32_t commandId, const NetValue& value);
    bool SetPose(std::uint32_t netId, const NetPose& pose);
    // Server: sets a synchronised value (checked by its field rules) and marks it changed.
    bool SetValue(std::uint32_t netId, int behaviour, int field, const NetValue& value);
    // A remote car's pose `delay` seconds ago, between the two received poses around that time.
    bool InterpolatedPose(std::uint32_t netId, double delay, NetPose& out) const;

    void SetCommandHandler(std::int32_t commandId, CommandHandler h) { handlers_[commandId] = std::move(h); }
    void SetSpawnHandler(SpawnHandler h) { spawnHandler_ = std::move(h); }
    void SetSpawnPose(SpawnPose p) { spawnPose_ = std::move(p); }

    // The match's access token (host): from now on a Hello must carry it; 0 lets anyone in.
    void SetAccessToken(std::uint64_t token) { config_.token = token; }

    // Drops this share of received datagrams, from a seeded generator.
    void SetLoss(double p, std::uint64_t seed);

    std::vector<NetEvent> TakeEvents();

    Role role() const { return role_; }
    Phase phase() const { return phase_; }
    bool IsServer() const { return role_ == Role::Host; }
    bool IsClient() const { return role_ != Role::None && phase_ != Phase::Closed && phase_ != Phase::Idle; }
    std::uint16_t Port() const { return port_; }
    std::uint32_t LocalConnId() const { return localConn_; }
    const std::vector<NetPlayer>& Players() const { return players_; }
    const std::map<std::uint32_t, NetObject>& Objects() const { return objects_; }
    const NetObject* Find(std::uint32_t netId) const;
    bool IsLocal(std::uint32_t netId) const;
    const NetSchema& schema() const { return schema_; }
    const NetConfig& config() const { return config_; }
    NetStats Stats() const;
    const std::string& closeReason() const { return closeReason_; }
    double Now() const;

private:
    struct Peer;

    void ServerEvent(void* enetEvent);
    void ClientEvent(void* enetEvent);
    void ServerMessage(Peer& peer, std::uint8_t channel, const NetMessage& m);
    void ClientMessage(std::uint8_t channel, const NetMessage& m);
    void ServerHello(Peer& peer, const netmsg::Hello& h);
    void ServerCommand(std::uint32_t sender, const netmsg::Command& c, Peer* peer);
    void ServerPose(std::uint32_t sender, const netmsg::PoseUp& p, Peer* peer);
    void ServerSceneReady(std::uint32_t connId);
    void Violation(Peer& peer, const std::string& why);
    void Kick(Peer& peer);
    void DropPlayer(std::uint32_t connId, const std::string& why);
    void BroadcastLobby();
    void MaybeStart();
    void SendToInScene(const NetMessage& m, std::uint8_t channel, std::uint32_t exceptConn = UINT32_MAX);
    void SendObjectTo(_ENetPeer* peer, const NetObject& o);
    void Tick();
    void ClientTick();
    void Emit(NetEvent e) { events_.push_back(std::move(e)); }
    void Close(const std::string& why);
    NetPlayer* PlayerById(std::uint32_t connId);
    bool CheckValue(const NetFieldSpec& f, NetValue& v) const;
    bool ApplyValue(NetObject& o, int behaviour, int field, NetValue v);

    NetSchema schema_;
    NetConfig config_;
    Role role_ = Role::None;
    Phase phase_ = Phase::Idle;
    _ENetHost* host_ = nullptr;
    _ENetPeer* server_ = nullptr; // client: the connection to the host
    bool enetHeld_ = false;
    std::uint16_t port_ = 0;
    std::uint32_t localConn_ = 0;
    std::uint32_t nextConn_ = 1, nextNetId_ = 1;
    std::uint32_t sceneSeq_ = 0, tick_ = 0;
    std::string scene_;
    bool localSceneReady_ = false;
    double lastTick_ = -1;
    double connectStarted_ = 0;
    std::uint64_t joinToken_ = 0;
    std::uint32_t joinCar_ = 0;
    std::string joinName_;
    std::string closeReason_;
    std::vector<NetPlayer> players_;
    std::map<std::uint32_t, NetObject> objects_;
    std::map<_ENetPeer*, std::unique_ptr<Peer>> peers_;
    std::map<std::int32_t, CommandHandler> handlers_;
    SpawnHandler spawnHandler_;
    SpawnPose spawnPose_;
    // Client: the latest pose and command values to send at the next tick.
    std::map<std::uint32_t, NetPose> pendingPose_;
    std::map<std::pair<std::uint32_t, std::int32_t>, NetValue> pendingCommands_, sentCommands_;
    std::vector<NetEvent> events_;
    NetStats stats_;
    double lossP_ = 0;
    std::uint64_t lossSeed_ = 0;
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
};

} // namespace engine
