/*
 * Runs one racing session over ENet, either as the server with its own local player or as a
 * client, driven by repeated calls to Update. Update takes in network events, checks timeouts and,
 * at the configured rate, sends one tick of output. On the server, messages pass a rate limit,
 * decoding, channel and ownership checks before they change players or objects. On the client,
 * commands and poses wait in pending maps for the next tick, and the server's messages build a
 * local copy of the world. Both roles share the same containers, and what the game should notice
 * is queued for TakeEvents.
 */
#include "platform/net/NetSession.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Debug.h"
#include "platform/net/NetEnet.h"

namespace engine {

using namespace netenet;

// The server's record of one ENet connection. It stays in peers_ until the disconnect event even
// after a kick, so that late packets can be recognised and ignored. An admitted peer has passed
// the hello; a kicked one is no longer read and is left out of broadcasts.
struct NetSession::Peer {
    ENetPeer* peer = nullptr;
    std::uint32_t connId = 0; // 0 until the hello is accepted
    bool admitted = false, kicked = false;
    double connectedAt = 0;
    // A token bucket: how many messages the peer may still send, and when that was last topped up.
    double tokens = 0, lastRefill = 0;
    int violations = 0;
};

namespace {

// Printable, trimmed, at most the name cap; never empty.
std::string CleanName(const std::string& raw) {
    // Bytes outside printable ASCII are dropped one by one, so an accented UTF-8 letter vanishes
    // whole. The cap counts the bytes kept before trimming, so leading spaces use up some of the
    // 16.
    std::string s;
    for (unsigned char c : raw)
        if (c >= 0x20 && c <= 0x7e && s.size() < netmsg::kNameCap) s.push_back(static_cast<char>(c));
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s.empty() ? "Player" : s;
}

float Dist(const float a[3], const float b[3]) {
    double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// A starting value inside the field's own rules: zero pulled into the range, so limits of 1 to 5
// start at 1, or the first of the choices.
NetValue DefaultValue(const NetFieldSpec& f) {
    if (f.kind == NetFieldKind::Float) return std::clamp(0.f, f.min, f.max);
    return f.choices.empty() ? std::string() : f.choices.front();
}

} // namespace

NetSession::NetSession(NetSchema schema) : schema_(std::move(schema)) {}

NetSession::~NetSession() {
    // The other side is told even when the owner just drops the session.
    Leave();
}

// Seconds since epoch_ on the steady clock, so a change of the system time cannot upset timeouts,
// rate limits or interpolation.
double NetSession::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

// Opens the listening socket and enters the lobby with the local player already in it. Everything
// that can fail comes before role_ is set, so after a failed call the session can be opened again,
// with error telling what went wrong.
bool NetSession::Host(const std::string& address, std::uint16_t port, const NetConfig& config, const std::string& name,
                      std::uint32_t car, std::string& error) {
    if (role_ != Role::None) {
        error = "a network session is already open";
        return false;
    }
    if (config.maxPlayers < 1 || config.maxPlayers > static_cast<int>(netmsg::kMaxPlayers) || config.tickRate < 1 ||
        config.tickRate > 240 || car > netmsg::kMaxCar) {
        error = "host settings out of range (players 1..16, tick rate 1..240, car 0..255)";
        return false;
    }
    Acquire();
    // Remembers that Release is owed; Close pays it back on each failure below.
    enetHeld_ = true;
    ENetAddress a{};
    if (!Resolve(address, port, a)) {
        error = "cannot resolve \"" + address + "\"";
        Close("");
        return false;
    }
    // A few spare slots so a peer beyond the limit is told "full" instead of never getting in.
    host_ = enet_host_create(&a, static_cast<size_t>(config.maxPlayers) + 4, 2, 0, 0);
    if (!host_) {
        error = "cannot listen on " + address + ":" + std::to_string(port);
        Close("");
        return false;
    }
    Limit(host_);
    config_ = config;
    role_ = Role::Host;
    phase_ = Phase::Lobby;
    port_ = BoundPort(host_);
    // Connection 0 is the host's own player. SetReady, SceneReady, SendCommand and SetPose pass
    // that number when they act for it.
    localConn_ = 0;
    players_.push_back({0, car, false, false, CleanName(name)});
    // A loss rate set before the socket existed takes effect now.
    if (lossP_ > 0) netenet::SetLoss(host_, lossP_, lossSeed_);
    Emit({NetEventKind::Connected, 0});
    return true;
}

// Only starts the connection, so true means the attempt is under way. The hello goes out on the
// connect event in ClientEvent, and the lobby phase begins with the server's welcome.
bool NetSession::Join(const std::string& address, std::uint16_t port, const NetConfig& config, std::uint64_t token,
                      std::uint32_t car, const std::string& name, std::string& error) {
    if (role_ != Role::None) {
        error = "a network session is already open";
        return false;
    }
    if (car > netmsg::kMaxCar) {
        error = "car index above 255";
        return false;
    }
    Acquire();
    enetHeld_ = true;
    ENetAddress a{};
    // A wildcard address or port 0 can be listened on but not connected to, so both fail like an
    // unresolved name.
    if (!Resolve(address, port, a) || a.host == ENET_HOST_ANY || port == 0) {
        error = "cannot resolve \"" + address + ":" + std::to_string(port) + "\"";
        Close("");
        return false;
    }
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!host_) {
        error = "cannot open a network socket";
        Close("");
        return false;
    }
    Limit(host_);
    // The number reaches the server with the connect event, and ServerEvent turns away a peer that
    // brings a different one.
    server_ = enet_host_connect(host_, &a, 2, kConnectData);
    if (!server_) {
        error = "cannot connect to " + address;
        Close("");
        return false;
    }
    // Minimum and maximum are the same, so a silent server is given up after about timeoutMs
    // whatever the round-trip time was.
    enet_peer_timeout(server_, 32, config.timeoutMs, config.timeoutMs);
    config_ = config;
    role_ = Role::Client;
    phase_ = Phase::Connecting;
    // Kept for the hello, which cannot be sent until the connection is up.
    joinToken_ = token;
    joinCar_ = car;
    joinName_ = CleanName(name);
    connectStarted_ = Now();
    if (lossP_ > 0) netenet::SetLoss(host_, lossP_, lossSeed_);
    return true;
}

// Gives the other side a reason code before the socket goes: the host sends HostLeft to every
// peer, a client sends ClientLeft to the server.
void NetSession::Leave() {
    if (host_) {
        if (role_ == Role::Host) {
            for (auto& [p, peer] : peers_) enet_peer_disconnect(p, HostLeft);
        } else if (server_) {
            enet_peer_disconnect(server_, ClientLeft);
        }
        // Close destroys the host next, so what is still queued has to go out now.
        enet_host_flush(host_);
    }
    // A session that has already closed keeps its first reason instead of changing it to "left".
    if (phase_ != Phase::Closed && phase_ != Phase::Idle) Close("left");
    else Close(closeReason_);
}

// Tests each resource before freeing it, so it can run twice or half-way through opening.
// players_, objects_ and role_ are left as they are; with role_ still set, Host and Join refuse to
// open the same session object again.
void NetSession::Close(const std::string& why) {
    if (host_) {
        // The traffic counters live in the ENet host, so they are added up before it is destroyed.
        stats_.injectedLoss += LossCount(host_);
        ClearLoss(host_);
        stats_.packetsSent += host_->totalSentPackets;
        stats_.packetsReceived += host_->totalReceivedPackets;
        stats_.bytesSent += host_->totalSentData;
        stats_.bytesReceived += host_->totalReceivedData;
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    server_ = nullptr;
    peers_.clear();
    if (enetHeld_) {
        Release();
        enetHeld_ = false;
    }
    // A Host or Join that failed still has role None, so it does not turn into a closed session.
    if (role_ != Role::None && phase_ != Phase::Closed) {
        closeReason_ = why;
        phase_ = Phase::Closed;
    }
}

// Adds the live host's counters to a copy of the totals. Close adds the same counters to stats_
// itself, so storing the sum here would count them twice.
NetStats NetSession::Stats() const {
    NetStats s = stats_;
    if (host_) {
        s.packetsSent += host_->totalSentPackets;
        s.packetsReceived += host_->totalReceivedPackets;
        s.bytesSent += host_->totalSentData;
        s.bytesReceived += host_->totalReceivedData;
        s.injectedLoss += LossCount(host_);
    }
    return s;
}

void NetSession::SetLoss(double p, std::uint64_t seed) {
    lossP_ = std::clamp(p, 0.0, 1.0);
    lossSeed_ = seed;
    if (host_) {
        // Banks the count so far before the loss is set up again.
        stats_.injectedLoss += LossCount(host_);
        netenet::SetLoss(host_, lossP_, seed);
    }
}

// Swaps the queue out, so an event is handed over once and the queue starts empty.
std::vector<NetEvent> NetSession::TakeEvents() {
    std::vector<NetEvent> out;
    out.swap(events_);
    return out;
}

const NetObject* NetSession::Find(std::uint32_t netId) const {
    auto it = objects_.find(netId);
    return it == objects_.end() ? nullptr : &it->second;
}

bool NetSession::IsLocal(std::uint32_t netId) const {
    const NetObject* o = Find(netId);
    // While connecting, the server has not given localConn_ its value yet, so ownership cannot be
    // judged.
    return o && o->owner == localConn_ && phase_ != Phase::Connecting;
}

// The pointer aims into the players_ vector, so it must not be kept across a join, a leave or a
// new lobby list.
NetPlayer* NetSession::PlayerById(std::uint32_t connId) {
    for (auto& p : players_)
        if (p.connId == connId) return &p;
    return nullptr;
}

// ---- servicing ----

void NetSession::Update() {
    if (!host_) return;
    ENetEvent ev;
    // Bounded per call, so a flood cannot hold the frame.
    for (int n = 0; n < 4096 && host_ && enet_host_service(host_, &ev, 0) > 0; ++n) {
        if (role_ == Role::Host) ServerEvent(&ev);
        else ClientEvent(&ev);
        // A received packet belongs to the receiver, even if the handler has closed the host
        // meanwhile. It is freed only after the handler, which decodes straight from its buffer.
        if (ev.type == ENET_EVENT_TYPE_RECEIVE && ev.packet) enet_packet_destroy(ev.packet);
    }
    // Handling an event may have closed the session, as a refusal or a disconnect does on a
    // client.
    if (!host_) return;
    const double now = Now();
    // Kick marks a peer but leaves it in the map, so the loop below can go on.
    if (role_ == Role::Host) {
        // Peers that never said hello give their slot back.
        for (auto& [p, peer] : peers_)
            if (!peer->admitted && !peer->kicked && now - peer->connectedAt > config_.helloTimeout) Kick(*peer);
    } else if (phase_ == Phase::Connecting && now - connectStarted_ > config_.timeoutMs / 1000.0 + 1) {
        // A limit one second longer than ENet's own, for an attempt that never ends in a
        // disconnect event. With timeoutMs at 5000 it acts after 6 seconds.
        Emit({NetEventKind::Disconnected, 0, 0, 0, "could not reach the host"});
        Close("could not reach the host");
        return;
    }
    // A negative lastTick_ means that no tick has run, so the first comes at once. At 20 ticks a
    // second the next waits for 0.05 seconds. After a long pause there is one tick, not a burst to
    // catch up, because lastTick_ jumps to now.
    if (lastTick_ < 0 || now - lastTick_ >= 1.0 / config_.tickRate) {
        lastTick_ = now;
        ++tick_;
        if (role_ == Role::Host) Tick();
        else ClientTick();
        // Sends this tick's packets now instead of at the next Update.
        enet_host_flush(host_);
    }
}

void NetSession::ServerEvent(void* raw) {
    ENetEvent& ev = *static_cast<ENetEvent*>(raw);
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
        // No entry in peers_ exists yet, and enet_peer_disconnect_now raises no disconnect event,
        // so nothing is left to clean up.
        if (ev.data != kConnectData) {
            enet_peer_disconnect_now(ev.peer, Rejected);
            return;
        }
        auto peer = std::make_unique<Peer>();
        peer->peer = ev.peer;
        peer->connectedAt = peer->lastRefill = Now();
        // Starts with a full bucket, so a new peer may send a whole burst at once.
        peer->tokens = config_.messageBurst;
        enet_peer_timeout(ev.peer, 32, config_.timeoutMs, config_.timeoutMs);
        peers_[ev.peer] = std::move(peer);
        return;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
        auto it = peers_.find(ev.peer);
        if (it == peers_.end()) return;
        // Kick has already dropped the player of a peer it cut off, and a peer that was not
        // admitted never had one.
        if (it->second->admitted && !it->second->kicked)
            DropPlayer(it->second->connId, ev.data == ClientLeft ? "left" : "connection lost");
        peers_.erase(it);
        return;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        auto it = peers_.find(ev.peer);
        // Packets can still arrive from a kicked peer until its disconnect completes.
        if (it == peers_.end() || it->second->kicked) return;
        Peer& peer = *it->second;
        ++stats_.messagesIn;
        const double now = Now();
        // Refills by elapsed time, up to the burst. At 100 messages a second and a burst of 200, a
        // peer with 10 tokens has 60 after half a second.
        peer.tokens = std::min(config_.messageBurst, peer.tokens + (now - peer.lastRefill) * config_.messagesPerSecond);
        peer.lastRefill = now;
        if (peer.tokens < 1) {
            ++stats_.rateLimited;
            // The message is dropped before decoding, and each one over the limit counts, so a
            // steady flood ends in a kick.
            Violation(peer, "sends faster than the message limit");
            return;
        }
        peer.tokens -= 1;
        std::string why;
        auto m = DecodeNetMessage(ev.packet->data, ev.packet->dataLength, schema_, &why);
        if (!m) {
            ++stats_.decodeErrors;
            // Before the hello a single bad message ends the connection; an admitted peer has
            // violations to spend first.
            if (!peer.admitted) Kick(peer);
            else Violation(peer, "sent a bad message: " + why);
            return;
        }
        ServerMessage(peer, ev.channelID, *m);
        return;
    }
    default:
        return;
    }
}

// Counts a broken rule and kicks once maxViolations is reached. Only the first one and the one
// that reaches the limit are logged, so a misbehaving peer cannot fill the log.
void NetSession::Violation(Peer& peer, const std::string& why) {
    ++stats_.violations;
    ++peer.violations;
    if (peer.violations == 1 || peer.violations >= config_.maxViolations)
        Debug::LogWarning("net: connection " + std::to_string(peer.connId) + " " + why);
    if (peer.violations >= config_.maxViolations) Kick(peer);
}

void NetSession::Kick(Peer& peer) {
    if (peer.kicked) return;
    // Set before DropPlayer, whose broadcasts skip kicked peers; otherwise the peer being cut off
    // would still be sent to.
    peer.kicked = true;
    ++stats_.kicked;
    enet_peer_disconnect(peer.peer, Kicked);
    if (peer.admitted) DropPlayer(peer.connId, "cut off");
}

// Removes the player, then each object it owned with a despawn to those in the scene, and last
// sends the shortened lobby list.
void NetSession::DropPlayer(std::uint32_t connId, const std::string& why) {
    auto it = std::find_if(players_.begin(), players_.end(), [&](const NetPlayer& p) { return p.connId == connId; });
    if (it == players_.end()) return;
    // Gone from the list before the despawns are sent, so SendToInScene finds no player for the
    // leaving peer and passes it over.
    players_.erase(it);
    for (auto o = objects_.begin(); o != objects_.end();) {
        if (o->second.owner == connId) {
            // Copied first, because the erase frees the node that holds the key.
            const std::uint32_t id = o->first;
            o = objects_.erase(o);
            SendToInScene(netmsg::Despawn{id}, Reliable);
            Emit({NetEventKind::Despawned, id});
        } else {
            ++o;
        }
    }
    Emit({NetEventKind::PlayerLeft, connId, 0, 0, why});
    BroadcastLobby();
}

// Routes a decoded message by the sender's state. The connection id handed on comes from the peer
// record and not from the message, so a client cannot act under another's number.
void NetSession::ServerMessage(Peer& peer, std::uint8_t channel, const NetMessage& m) {
    if (!peer.admitted) {
        if (auto* h = std::get_if<netmsg::Hello>(&m)) ServerHello(peer, *h);
        else Kick(peer); // nothing but a hello before the hello
        return;
    }
    // Poses use the sequenced channel and the rest the reliable one, so the type alone decides
    // which channel is right.
    const std::uint8_t want = std::holds_alternative<netmsg::PoseUp>(m) ? Sequenced : Reliable;
    if (channel != want) {
        Violation(peer, "used the wrong channel");
        return;
    }
    if (auto* c = std::get_if<netmsg::Command>(&m)) {
        ServerCommand(peer.connId, *c, &peer);
    } else if (auto* p = std::get_if<netmsg::PoseUp>(&m)) {
        ServerPose(peer.connId, *p, &peer);
    } else if (auto* r = std::get_if<netmsg::Ready>(&m)) {
        // A flag that does not change is ignored, so repeating it causes no lobby broadcast.
        if (NetPlayer* pl = PlayerById(peer.connId); pl && phase_ == Phase::Lobby && pl->ready != r->ready) {
            pl->ready = r->ready;
            BroadcastLobby();
            MaybeStart();
        }
    } else if (auto* s = std::get_if<netmsg::SceneReady>(&m)) {
        if (s->seq == sceneSeq_ && phase_ == Phase::Playing) ServerSceneReady(peer.connId); // stale ones are ignored
    } else {
        // A second hello from an admitted peer ends up here too.
        Violation(peer, "sent a message only the server may send");
    }
}

// The first check that fails gives the reason, so a client of another version hears that even when
// the lobby is full. A config token of 0 turns the token check off.
void NetSession::ServerHello(Peer& peer, const netmsg::Hello& h) {
    NetReject reject = NetReject::None;
    const int admitted = static_cast<int>(players_.size());
    if (h.version != kProtocolVersion) reject = NetReject::Version;
    else if (h.behaviourHash != schema_.Hash()) reject = NetReject::Behaviours;
    else if (config_.token != 0 && h.token != config_.token) reject = NetReject::Token;
    else if (admitted >= config_.maxPlayers) reject = NetReject::Full;
    else if (phase_ != Phase::Lobby) reject = NetReject::InProgress;
    if (reject != NetReject::None) {
        Send(peer.peer, EncodeNetMessage(netmsg::Reject{reject}, schema_), Reliable);
        // The delayed form lets the queued refusal go out first; an immediate disconnect would
        // drop it.
        enet_peer_disconnect_later(peer.peer, Rejected);
        peer.kicked = true; // nothing more is read from it
        return;
    }
    peer.admitted = true;
    // Ids only count up, so a departed player's number does not pass to the next one who joins.
    peer.connId = nextConn_++;
    // Names are the server's: clean, and unique within the lobby.
    std::string base = CleanName(h.name), name = base;
    // Counts from 2, so a second and third "Racer" become "Racer 2" and "Racer 3".
    for (int n = 2; std::any_of(players_.begin(), players_.end(), [&](const NetPlayer& p) { return p.name == name; }); ++n) {
        std::string suffix = " " + std::to_string(n);
        // Cut from the base and not from the last try, so suffixes do not pile up. A 16-byte name
        // keeps its first 14 bytes in front of " 2" and stays within the cap.
        name = base.substr(0, netmsg::kNameCap - suffix.size()) + suffix;
    }
    players_.push_back({peer.connId, h.car, false, false, name});
    // Has to go before the lobby list, because a client ignores everything but a welcome or a
    // refusal until it has been welcomed.
    Send(peer.peer, EncodeNetMessage(netmsg::Welcome{peer.connId, static_cast<std::uint32_t>(config_.maxPlayers),
                                                     static_cast<std::uint32_t>(config_.tickRate)},
                                     schema_),
         Reliable);
    Emit({NetEventKind::PlayerJoined, peer.connId, 0, 0, name});
    BroadcastLobby();
}

// Encodes the list once for all admitted peers, then raises the event for the host's own game,
// which gets no packet.
void NetSession::BroadcastLobby() {
    if (role_ != Role::Host) return;
    netmsg::Lobby l;
    l.started = phase_ == Phase::Playing;
    for (const auto& p : players_) l.players.push_back({p.connId, p.car, p.ready, p.name});
    const auto packet = EncodeNetMessage(l, schema_);
    for (auto& [p, peer] : peers_)
        if (peer->admitted && !peer->kicked) Send(p, packet, Reliable);
    Emit({NetEventKind::LobbyChanged});
}

// The host changes its own player directly. A client only asks, and sees its flag change when the
// next lobby list arrives.
void NetSession::SetReady(bool ready) {
    if (role_ == Role::Host) {
        NetPlayer* p = PlayerById(0);
        if (!p || phase_ != Phase::Lobby || p->ready == ready) return;
        p->ready = ready;
        BroadcastLobby();
        MaybeStart();
    } else if (server_ && phase_ == Phase::Lobby) {
        Send(server_, EncodeNetMessage(netmsg::Ready{ready}, schema_), Reliable);
    }
}

// Starts the configured scene once enough players are present and every one of them, the host
// included, is ready.
void NetSession::MaybeStart() {
    if (config_.playScene.empty() || phase_ != Phase::Lobby) return;
    if (static_cast<int>(players_.size()) < config_.minPlayersToStart) return;
    for (const auto& p : players_)
        if (!p.ready) return;
    StartScene(config_.playScene);
}

// Works from the lobby and also during play, when it moves everyone to another scene.
bool NetSession::StartScene(const std::string& scene) {
    if (role_ != Role::Host || phase_ == Phase::Closed || scene.empty() || scene.size() > netmsg::kSceneCap) return false;
    // Tells this scene from earlier ones, so a ready report still on its way for the last scene is
    // not taken for this one.
    ++sceneSeq_;
    scene_ = scene;
    phase_ = Phase::Playing;
    localSceneReady_ = false;
    // Cars of an earlier scene go; everyone spawns anew once they report the new one loaded.
    for (const auto& [id, o] : objects_) Emit({NetEventKind::Despawned, id});
    // Peers are sent no despawns for these, as they clear their own objects on the scene change.
    objects_.clear();
    // Holds back state and snapshots from each player until it reports the new scene loaded.
    for (auto& p : players_) p.inScene = false;
    const auto packet = EncodeNetMessage(netmsg::SceneChange{sceneSeq_, scene}, schema_);
    for (auto& [p, peer] : peers_)
        if (peer->admitted && !peer->kicked) Send(p, packet, Reliable);
    BroadcastLobby();
    Emit({NetEventKind::SceneChange, 0, 0, 0, scene});
    return true;
}

// For the game to call once the scene is loaded. A client reports a scene once; for the host,
// inScene stops a repeat in ServerSceneReady.
void NetSession::SceneReady() {
    if (role_ == Role::Host) {
        if (phase_ == Phase::Playing) ServerSceneReady(0);
    } else if (server_ && phase_ == Phase::Playing && !localSceneReady_) {
        localSceneReady_ = true;
        Send(server_, EncodeNetMessage(netmsg::SceneReady{sceneSeq_}, schema_), Reliable);
    }
}

void NetSession::SendObjectTo(ENetPeer* peer, const NetObject& o) {
    // The spawn has to come before the values, because a client drops values for an object it does
    // not know. The shared reliable channel keeps that order.
    Send(peer, EncodeNetMessage(netmsg::Spawn{o.netId, o.owner, o.car, o.pose}, schema_), Reliable);
    for (size_t b = 0; b < o.values.size(); ++b)
        Send(peer, EncodeNetMessage(netmsg::FullState{o.netId, static_cast<std::uint32_t>(b), o.values[b]}, schema_), Reliable);
}

// Brings a player into the scene: it is sent every object already there, then its own car is
// created and sent to everyone present.
void NetSession::ServerSceneReady(std::uint32_t connId) {
    NetPlayer* pl = PlayerById(connId);
    if (!pl || pl->inScene) return;
    // Set before the loop at the end, so the newcomer is sent its own car as well.
    pl->inScene = true;
    ENetPeer* target = nullptr;
    for (auto& [p, peer] : peers_)
        if (peer->admitted && peer->connId == connId) target = p;
    // Stays null for the host, which has no peer and already holds the objects.
    if (target)
        for (const auto& [id, o] : objects_) SendObjectTo(target, o);

    NetObject o;
    o.netId = nextNetId_++;
    o.owner = connId;
    o.car = pl->car;
    // The place in the list and not the connection id, so slots close up when someone leaves.
    // Without a spawn callback, slot 2 starts at x = 8.
    int slot = 0;
    for (const auto& p : players_) {
        if (p.connId == connId) break;
        ++slot;
    }
    // Rounded as on the wire, so the server and its peers start from the same pose.
    o.pose = QuantisePose(spawnPose_ ? spawnPose_(slot) : NetPose{{slot * 4.f, 0, 0}});
    o.poseTime = Now();
    // values and dirty get one entry per behaviour in schema order, because they are indexed by
    // the behaviour's number from here on.
    for (const auto& b : schema_.behaviours) {
        std::vector<NetValue> v;
        for (const auto& f : b.fields) v.push_back(DefaultValue(f));
        o.values.push_back(std::move(v));
        o.dirty.push_back(0);
    }
    auto& placed = objects_[o.netId] = std::move(o);
    // Gets the stored object before it is sent, so what the handler sets is part of the first
    // view.
    if (spawnHandler_) spawnHandler_(*this, placed);
    std::fill(placed.dirty.begin(), placed.dirty.end(), 0); // the first view carries them
    for (auto& [p, peer] : peers_) {
        NetPlayer* other = peer->admitted && !peer->kicked ? PlayerById(peer->connId) : nullptr;
        if (other && other->inScene) SendObjectTo(p, placed);
    }
    Emit({NetEventKind::Spawned, placed.netId});
}

// Reaches only peers that have loaded the scene; the others get the current objects whole when
// they report ready.
void NetSession::SendToInScene(const NetMessage& m, std::uint8_t channel, std::uint32_t exceptConn) {
    if (role_ != Role::Host) return;
    const auto packet = EncodeNetMessage(m, schema_);
    for (auto& [p, peer] : peers_) {
        if (!peer->admitted || peer->kicked || peer->connId == exceptConn) continue;
        NetPlayer* pl = PlayerById(peer->connId);
        if (pl && pl->inScene) Send(p, packet, static_cast<Channel>(channel));
    }
}

// ---- values, commands, poses ----

bool NetSession::CheckValue(const NetFieldSpec& f, NetValue& v) const {
    // A float outside the range is pulled in and accepted, so v can change: with limits 0 and 1,
    // 1.5 becomes 1. A string is not repaired, just accepted or refused.
    if (f.kind == NetFieldKind::Float) {
        float* x = std::get_if<float>(&v);
        if (!x || !std::isfinite(*x)) return false;
        *x = std::clamp(*x, f.min, f.max);
        return true;
    }
    const std::string* s = std::get_if<std::string>(&v);
    if (!s || s->size() > f.cap) return false;
    for (unsigned char c : *s)
        if (c < 0x20 || c > 0x7e) return false;
    return f.choices.empty() || std::find(f.choices.begin(), f.choices.end(), *s) != f.choices.end();
}

// Stores a value once it passes the field's rules and marks it for the next tick. It takes its own
// copy because CheckValue may clamp it.
bool NetSession::ApplyValue(NetObject& o, int behaviour, int field, NetValue v) {
    if (behaviour < 0 || behaviour >= static_cast<int>(schema_.behaviours.size())) return false;
    const auto& fields = schema_.behaviours[behaviour].fields;
    if (field < 0 || field >= static_cast<int>(fields.size()) || !CheckValue(fields[field], v)) return false;
    NetValue& slot = o.values[behaviour][field];
    // Compared after clamping, so setting the present value again succeeds but sends nothing.
    // Changing field 3 sets bit 8 in the mask, and several changes before a tick go out together
    // with the last values.
    if (slot != v) {
        slot = std::move(v);
        o.dirty[behaviour] |= 1u << field;
        if (role_ == Role::Host) Emit({NetEventKind::ValuesChanged, o.netId, static_cast<std::uint32_t>(behaviour), 1u << field});
    }
    return true;
}

// Only the host sets values directly; a client goes through SendCommand.
bool NetSession::SetValue(std::uint32_t netId, int behaviour, int field, const NetValue& value) {
    if (role_ != Role::Host) return false;
    auto it = objects_.find(netId);
    return it != objects_.end() && ApplyValue(it->second, behaviour, field, value);
}

// The host runs its own command at once through the same checks as a remote one, and true then
// means it was handed over, not that it was accepted. A client checks the value and queues it for
// the next tick.
bool NetSession::SendCommand(std::uint32_t netId, std::int32_t commandId, const NetValue& value) {
    const NetCommandSpec* desc = schema_.Command(static_cast<std::uint32_t>(commandId));
    if (!desc || !IsClient()) return false;
    if (!IsLocal(netId)) return false; // only for the cars this process drives
    if (role_ == Role::Host) {
        ServerCommand(0, netmsg::Command{static_cast<std::uint32_t>(commandId), netId, value}, nullptr);
        return true;
    }
    NetValue v = value;
    if (!CheckValue(schema_.CommandField(*desc), v)) return false;
    // Keyed by car and command, so a later value replaces an earlier one: 0.2 then 0.7 within a
    // tick sends only 0.7.
    pendingCommands_[{netId, commandId}] = std::move(v);
    return true;
}

// A null peer stands for the host's own command, which is then dropped quietly when refused. For a
// remote peer each refusal counts as a violation.
void NetSession::ServerCommand(std::uint32_t sender, const netmsg::Command& c, Peer* peer) {
    auto fail = [&](const std::string& why) {
        if (peer) Violation(*peer, why);
    };
    auto it = objects_.find(c.netId);
    if (it == objects_.end()) return fail("commanded a car that does not exist");
    NetObject& o = it->second;
    if (o.owner != sender) return fail("commanded a car it does not own");
    const NetCommandSpec* desc = schema_.Command(c.commandId);
    if (!desc) return fail("sent an unknown command");
    NetValue v = c.value;
    // A client makes this check before sending, but the server goes by its own. The value may come
    // out clamped, and that is what is stored and passed to the handler.
    if (!CheckValue(schema_.CommandField(*desc), v)) return fail("sent a value outside its rules");
    if (desc->field >= 0 && !ApplyValue(o, desc->behaviour, desc->field, v)) return fail("sent a value outside its rules");
    ++stats_.commandsApplied;
    // Runs after the field has been set, so the handler finds the new value in the object.
    if (auto h = handlers_.find(desc->id); h != handlers_.end()) h->second(*this, o, *desc, v);
}

// The host's pose counts at once. A client keeps one pose per car until the tick, the newest
// replacing the one before.
bool NetSession::SetPose(std::uint32_t netId, const NetPose& pose) {
    if (!IsLocal(netId)) return false;
    if (role_ == Role::Host) {
        ServerPose(0, netmsg::PoseUp{netId, tick_, pose}, nullptr);
        return true;
    }
    pendingPose_[netId] = pose;
    return true;
}

// Takes a pose from the car's owner. The order and speed checks apply to remote peers and not to
// the host's own cars.
void NetSession::ServerPose(std::uint32_t sender, const netmsg::PoseUp& p, Peer* peer) {
    auto it = objects_.find(p.netId);
    if (it == objects_.end()) return; // a pose may outlive its car on the unreliable channel
    NetObject& o = it->second;
    if (o.owner != sender) {
        if (peer) Violation(*peer, "posed a car it does not own");
        return;
    }
    // Rounded first, so the distance is measured on the position that will be stored.
    const NetPose q = QuantisePose(p.pose);
    const double now = Now();
    if (peer) {
        // A poseTick of 0 means that no stamped pose has been accepted yet, so the first one is
        // not compared.
        if (o.poseTick != 0 && p.tick <= o.poseTick) return; // late or repeated
        // The owner may move as far as a fast car goes in the time since its last accepted pose.
        const double dt = o.poseTime < 0 ? 1.0 : std::max(0.0, now - o.poseTime);
        // The flag works only when more than a second has passed since the last accepted pose, so
        // setting it on every pose does not lift the speed limit.
        const bool teleport = q.reset && now - o.poseTime > 1.0;
        // With a top speed of 100, 0.05 seconds and a slack of 5, a car may move 10 units. A
        // refused pose leaves poseTime alone, so the allowance grows until the car is within reach
        // again.
        if (!teleport && Dist(q.position, o.pose.position) > config_.maxSpeed * dt + config_.poseSlack) {
            Violation(*peer, "moved its car faster than a car can go");
            return;
        }
    }
    o.pose = q;
    o.poseTick = p.tick;
    o.poseTime = now;
    ++stats_.posesAccepted;
}

void NetSession::Tick() {
    // Value changes, then one snapshot per peer of every car but its own.
    for (auto& [id, o] : objects_) {
        for (size_t b = 0; b < o.dirty.size(); ++b) {
            if (!o.dirty[b]) continue;
            // The values are packed from the lowest set bit up, the order the receiver unpacks:
            // mask 5 sends fields 0 and 2.
            netmsg::State s{id, static_cast<std::uint32_t>(b), o.dirty[b], {}};
            for (size_t f = 0; f < o.values[b].size(); ++f)
                if (o.dirty[b] & (1u << f)) s.values.push_back(o.values[b][f]);
            SendToInScene(s, Reliable);
            // Cleared even when nobody is in the scene, as a later arrival gets the current values
            // in its full state.
            o.dirty[b] = 0;
        }
    }
    if (objects_.empty()) return;
    for (auto& [p, peer] : peers_) {
        if (!peer->admitted || peer->kicked) continue;
        NetPlayer* pl = PlayerById(peer->connId);
        if (!pl || !pl->inScene) continue;
        netmsg::Snapshot snap{tick_, {}};
        for (const auto& [id, o] : objects_) {
            // The owner drives this car itself, and an echo would only be an older pose.
            if (o.owner == peer->connId) continue;
            snap.cars.push_back({id, o.pose});
            // A message holds at most 32 cars. With 40 others, one snapshot of 32 and one of 8 go
            // out under the same tick.
            if (snap.cars.size() == netmsg::kMaxSnapshotCars) {
                Send(p, EncodeNetMessage(snap, schema_), Sequenced);
                snap.cars.clear();
            }
        }
        if (!snap.cars.empty()) Send(p, EncodeNetMessage(snap, schema_), Sequenced);
    }
}

void NetSession::ClientTick() {
    if (!server_ || phase_ == Phase::Connecting) return;
    // Only values that changed since they were last sent go out, once per tick.
    for (auto& [key, v] : pendingCommands_) {
        auto sent = sentCommands_.find(key);
        // Compared with the last value sent, so giving a command the same value twice in a row
        // reaches the server once.
        if (sent != sentCommands_.end() && sent->second == v) continue;
        // Noted as sent only when Send succeeded; otherwise the same value given again later would
        // be skipped.
        if (Send(server_, EncodeNetMessage(netmsg::Command{static_cast<std::uint32_t>(key.second), key.first, v}, schema_), Reliable)) {
            ++stats_.commandsSent;
            sentCommands_[key] = v;
        }
    }
    pendingCommands_.clear();
    // Sent without a comparison, as one may get lost on this channel. The tick lets the server
    // drop those that come late.
    for (auto& [id, pose] : pendingPose_)
        Send(server_, EncodeNetMessage(netmsg::PoseUp{id, tick_, pose}, schema_), Sequenced);
    pendingPose_.clear();
}

// ---- client ----

void NetSession::ClientEvent(void* raw) {
    ENetEvent& ev = *static_cast<ENetEvent*>(raw);
    switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT:
        // The server kicks a peer that opens with anything else. The hash lets it refuse a client
        // whose schema differs before any value is exchanged.
        Send(server_, EncodeNetMessage(netmsg::Hello{kProtocolVersion, schema_.Hash(), joinToken_, joinCar_, joinName_}, schema_), Reliable);
        enet_host_flush(host_);
        return;
    case ENET_EVENT_TYPE_DISCONNECT: {
        const std::string why = ReasonText(ev.data);
        const bool wasRejected = ev.data == Rejected;
        if (!wasRejected || phase_ != Phase::Closed) Emit({NetEventKind::Disconnected, 0, 0, 0, why});
        // Close leaves these two alone, so a lost connection clears them here. No Despawned events
        // are raised for the cars; the Disconnected event has to do for all of them.
        objects_.clear();
        players_.clear();
        Close(why);
        return;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
        ++stats_.messagesIn;
        std::string why;
        auto m = DecodeNetMessage(ev.packet->data, ev.packet->dataLength, schema_, &why);
        if (!m) {
            ++stats_.decodeErrors;
            // Logged and dropped; unlike the server, the client counts no violations and stays
            // connected.
            Debug::LogWarning("net: the host sent a bad message: " + why);
            return;
        }
        ClientMessage(ev.channelID, *m);
        return;
    }
    default:
        return;
    }
}

// Applies the server's messages to the local copy, whatever channel they came on. Updates for a
// car that is not known are passed over quietly.
void NetSession::ClientMessage(std::uint8_t, const NetMessage& m) {
    if (auto* w = std::get_if<netmsg::Welcome>(&m)) {
        if (phase_ != Phase::Connecting) return;
        localConn_ = w->connId;
        phase_ = Phase::Lobby;
        Emit({NetEventKind::Connected, w->connId});
        return;
    }
    if (auto* r = std::get_if<netmsg::Reject>(&m)) {
        Emit({NetEventKind::Rejected, 0, 0, 0, std::string("refused: ") + NetRejectName(r->reason), r->reason});
        // Has to be queued and flushed while the host still exists, as Close destroys it.
        enet_peer_disconnect(server_, ClientLeft);
        enet_host_flush(host_);
        Close(std::string("refused: ") + NetRejectName(r->reason));
        return;
    }
    if (phase_ == Phase::Connecting) return; // nothing counts before the welcome
    if (auto* l = std::get_if<netmsg::Lobby>(&m)) {
        // The list is replaced as a whole. inScene is tracked by the server and is not on the
        // wire, so it stays false here.
        players_.clear();
        for (const auto& p : l->players) players_.push_back({p.connId, p.car, p.ready, false, p.name});
        Emit({NetEventKind::LobbyChanged});
    } else if (auto* s = std::get_if<netmsg::SceneChange>(&m)) {
        // Scene numbers only rise, so an old or repeated change is ignored.
        if (s->seq <= sceneSeq_) return;
        sceneSeq_ = s->seq;
        scene_ = s->scene;
        phase_ = Phase::Playing;
        // Lets SceneReady report again, once, for the new scene.
        localSceneReady_ = false;
        for (const auto& [id, o] : objects_) Emit({NetEventKind::Despawned, id});
        objects_.clear();
        Emit({NetEventKind::SceneChange, 0, 0, 0, s->scene});
    } else if (auto* sp = std::get_if<netmsg::Spawn>(&m)) {
        // A car already known keeps its values and history.
        if (objects_.count(sp->netId)) return;
        NetObject o;
        o.netId = sp->netId;
        o.owner = sp->owner;
        o.car = sp->car;
        o.pose = sp->pose;
        o.poseTime = Now();
        // Defaults stand in until the full states that follow the spawn arrive.
        for (const auto& b : schema_.behaviours) {
            std::vector<NetValue> v;
            for (const auto& f : b.fields) v.push_back(DefaultValue(f));
            o.values.push_back(std::move(v));
            o.dirty.push_back(0);
        }
        // The spawn pose is the first sample, so interpolation can run from it to the first
        // snapshot.
        o.history.push_back({o.poseTime, o.pose});
        objects_[o.netId] = std::move(o);
        Emit({NetEventKind::Spawned, sp->netId});
    } else if (auto* d = std::get_if<netmsg::Despawn>(&m)) {
        if (objects_.erase(d->netId)) Emit({NetEventKind::Despawned, d->netId});
    } else if (auto* fs = std::get_if<netmsg::FullState>(&m)) {
        auto it = objects_.find(fs->netId);
        if (it == objects_.end()) return;
        // The decoder has already checked that the behaviour is in the schema and that there is
        // one value per field, so the list can be replaced whole.
        it->second.values[fs->behaviour] = fs->values;
        Emit({NetEventKind::ValuesChanged, fs->netId, fs->behaviour, (1u << fs->values.size()) - 1});
    } else if (auto* st = std::get_if<netmsg::State>(&m)) {
        auto it = objects_.find(st->netId);
        if (it == objects_.end() || st->mask == 0) return;
        auto& vals = it->second.values[st->behaviour];
        // k walks the packed values while f walks the fields: mask 6 puts the first value in field
        // 1 and the second in field 2.
        size_t k = 0;
        for (size_t f = 0; f < vals.size() && k < st->values.size(); ++f)
            if (st->mask & (1u << f)) vals[f] = st->values[k++];
        Emit({NetEventKind::ValuesChanged, st->netId, st->behaviour, st->mask});
    } else if (auto* sn = std::get_if<netmsg::Snapshot>(&m)) {
        const double now = Now();
        for (const auto& c : sn->cars) {
            auto it = objects_.find(c.netId);
            // The local player's own cars are not overwritten by the server's copy. An unknown id
            // is normal, since snapshots use another channel and can arrive before a spawn or
            // after a despawn.
            if (it == objects_.end() || it->second.owner == localConn_) continue;
            NetObject& o = it->second;
            o.pose = c.pose;
            o.poseTick = sn->tick;
            o.poseTime = now;
            // Stamped with the arrival time on the local clock, which InterpolatedPose compares
            // with. At 20 snapshots a second, 32 samples cover about 1.6 seconds.
            o.history.push_back({now, c.pose});
            while (o.history.size() > 32) o.history.pop_front();
        }
    }
}

// Gives the car's pose as it was delay seconds ago, blended from the two samples around that time.
// Outside the history it holds the oldest or newest pose and does not extrapolate. False means
// only that the car is unknown.
bool NetSession::InterpolatedPose(std::uint32_t netId, double delay, NetPose& out) const {
    const NetObject* o = Find(netId);
    if (!o) return false;
    if (o->history.empty()) {
        out = o->pose;
        return true;
    }
    const double t = Now() - delay;
    const auto& h = o->history;
    if (t <= h.front().first) {
        out = h.front().second;
        return true;
    }
    for (size_t i = 1; i < h.size(); ++i) {
        // Stops at the first sample at or after t. The front sample is older than t, so there is
        // always one before it to blend from.
        if (h[i].first < t) continue;
        const auto& [t0, a] = h[i - 1];
        const auto& [t1, b] = h[i];
        // For samples at 1.00 and 1.05 seconds and t at 1.02, k is 0.4.
        const float k = t1 > t0 ? static_cast<float>((t - t0) / (t1 - t0)) : 1.f;
        // Takes over what is not blended below, so reset comes from the later sample.
        out = b;
        for (int j = 0; j < 3; ++j) {
            out.position[j] = a.position[j] + (b.position[j] - a.position[j]) * k;
            out.velocity[j] = a.velocity[j] + (b.velocity[j] - a.velocity[j]) * k;
        }
        // Normalised blend of the shorter way round.
        float dot = 0;
        for (int j = 0; j < 4; ++j) dot += a.rotation[j] * b.rotation[j];
        // q and -q are one rotation. Without the sign, 0, 0, 0, 1 and 0, 0, 0, -1 would cancel out
        // half-way instead of staying still.
        const float s = dot < 0 ? -1.f : 1.f;
        double len = 0;
        for (int j = 0; j < 4; ++j) {
            out.rotation[j] = a.rotation[j] * (1 - k) + s * b.rotation[j] * k;
            len += double(out.rotation[j]) * out.rotation[j];
        }
        len = std::sqrt(len);
        if (len > 1e-6)
            for (float& c : out.rotation) c = static_cast<float>(c / len);
        return true;
    }
    // t is later than the newest sample, as when snapshots stop coming for longer than delay.
    out = h.back().second;
    return true;
}

} // namespace engine
