/*
 * Runs both ends of the matchmaking exchange over ENet. On the server, Listen opens the host, and
 * each Update drains the waiting events, passes decoded messages to Handle, drops matches whose
 * heartbeat is too old and flushes the replies. On the client, Connect only starts the handshake;
 * Update completes it, sends what Send queued meanwhile and collects replies. Both sides do
 * network work only inside their own calls, so the owner must keep calling Update, or use Request,
 * which does so while it waits.
 */
#include "platform/net/NetMatchmaker.h"

#include <thread>

#include "platform/net/NetEnet.h"

namespace engine {

using namespace netenet;

namespace {
const NetSchema& NoSchema() {
    static const NetSchema s;
    return s;
}
} // namespace

NetMatchmaker::NetMatchmaker() : rng_(std::random_device{}()) {}

NetMatchmaker::~NetMatchmaker() {
    // The host goes first, because Release may shut ENet down.
    if (host_) enet_host_destroy(host_);
    if (enetHeld_) Release();
}

double NetMatchmaker::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch_).count();
}

bool NetMatchmaker::Listen(const std::string& address, std::uint16_t port, std::string& error) {
    if (host_) {
        error = "the matchmaker already listens";
        return false;
    }
    Acquire();
    // Lets the destructor give the hold back even when a later step here fails.
    enetHeld_ = true;
    ENetAddress a{};
    if (!Resolve(address, port, a)) {
        error = "cannot resolve \"" + address + "\"";
        return false;
    }
    // Up to 256 peers on one channel, with no bandwidth limits.
    host_ = enet_host_create(&a, 256, 1, 0, 0);
    if (!host_) {
        error = "cannot listen on " + address + ":" + std::to_string(port);
        return false;
    }
    Limit(host_);
    port_ = BoundPort(host_);
    return true;
}

void NetMatchmaker::Reply(ENetPeer* peer, const NetMessage& m) {
    Send(peer, EncodeNetMessage(m, NoSchema()), Reliable);
}

void NetMatchmaker::Update(int waitMs) {
    if (!host_) return;
    ENetEvent ev;
    int wait = waitMs;
    // Only the first call may wait; after one event the rest are drained with no wait. The cap of
    // 4096 events lets expiry below run even under constant traffic.
    for (int n = 0; n < 4096 && enet_host_service(host_, &ev, static_cast<enet_uint32>(wait)) > 0; ++n) {
        wait = 0;
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            enet_peer_timeout(ev.peer, 32, 5000, 5000);
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            auto m = DecodeNetMessage(ev.packet->data, ev.packet->dataLength, NoSchema());
            enet_packet_destroy(ev.packet);
            if (!m) {
                ++badMessages;
                enet_peer_disconnect(ev.peer, Kicked);
                continue;
            }
            Handle(ev.peer, *m);
        }
    }
    // Expiry comes after the events, so a heartbeat handled in this call still saves its match.
    const double now = Now();
    for (auto it = matches_.begin(); it != matches_.end();) {
        if (now - it->second.lastHeartbeat > expireSeconds) it = matches_.erase(it);
        else ++it;
    }
    enet_host_flush(host_);
}

void NetMatchmaker::Handle(ENetPeer* peer, const NetMessage& m) {
    using namespace netmsg;
    if (auto* c = std::get_if<CreateMatch>(&m)) {
        if (matches_.size() >= maxMatches || c->port == 0 || c->maxPlayers == 0) {
            Reply(peer, MatchCreated{false, 0, 0, c->description});
            return;
        }
        Match match;
        // The address is the one the request came from, while the port is the one the host names.
        // Players start at 1, for the host itself.
        match.entry = {nextId_++, 1, c->maxPlayers, c->description, peer->address.host, c->port};
        // Zero is redrawn, so a real token differs from the 0 sent in refusals.
        do match.token = rng_();
        while (match.token == 0);
        match.lastHeartbeat = Now();
        matches_[match.entry.matchId] = match;
        Reply(peer, MatchCreated{true, match.entry.matchId, match.token, c->description});
    } else if (std::holds_alternative<ListMatches>(m)) {
        MatchList list;
        // Ids are handed out in rising order, so walking backwards lists the newest first. With
        // ids 1, 2 and 3 where 2 is full, the list is 3, 1.
        for (auto it = matches_.rbegin(); it != matches_.rend() && list.matches.size() < kMaxMatches; ++it)
            if (it->second.entry.players < it->second.entry.maxPlayers) list.matches.push_back(it->second.entry);
        Reply(peer, list);
    } else if (auto* j = std::get_if<JoinMatch>(&m)) {
        auto it = matches_.find(j->matchId);
        // Joining reserves no place and leaves the player count alone; only heartbeats change it.
        if (it == matches_.end()) Reply(peer, MatchJoin{false, 0, 0, 0});
        else Reply(peer, MatchJoin{true, it->second.entry.address, it->second.entry.port, it->second.token});
    } else if (auto* h = std::get_if<Heartbeat>(&m)) {
        auto it = matches_.find(h->matchId);
        // An unknown id or a wrong token is ignored without a reply. A reported count above
        // maxPlayers is cut to it: 9 of 8 is stored as 8.
        if (it != matches_.end() && it->second.token == h->token) {
            it->second.lastHeartbeat = Now();
            it->second.entry.players = std::min(h->players, it->second.entry.maxPlayers);
        }
    } else if (auto* d = std::get_if<DestroyMatch>(&m)) {
        auto it = matches_.find(d->matchId);
        if (it != matches_.end() && it->second.token == d->token) matches_.erase(it);
    } else {
        // A message that decodes but is no matchmaker request is treated like an unreadable one.
        ++badMessages;
        enet_peer_disconnect(peer, Kicked);
    }
}

NetMatchClient::NetMatchClient() = default;

NetMatchClient::~NetMatchClient() {
    if (host_) {
        if (peer_ && connected_) {
            enet_peer_disconnect(peer_, ClientLeft);
            // The disconnect is only queued until this flush, and destroying the host would
            // discard it.
            enet_host_flush(host_);
        }
        enet_host_destroy(host_);
    }
    if (enetHeld_) Release();
}

bool NetMatchClient::Connect(const std::string& address, std::uint16_t port, std::string& error) {
    Acquire();
    enetHeld_ = true;
    ENetAddress a{};
    // The wildcard address and port 0 are valid for listening but cannot be connected to.
    if (!Resolve(address, port, a) || a.host == ENET_HOST_ANY || port == 0) {
        error = "cannot resolve the matchmaker \"" + address + ":" + std::to_string(port) + "\"";
        return false;
    }
    host_ = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!host_) {
        error = "cannot open a network socket";
        return false;
    }
    Limit(host_);
    // Success here means only that the attempt has begun; connected_ is set when Update sees the
    // connect event.
    peer_ = enet_host_connect(host_, &a, 1, kConnectData);
    if (!peer_) {
        error = "cannot connect to the matchmaker";
        return false;
    }
    enet_peer_timeout(peer_, 32, 3000, 3000);
    return true;
}

void NetMatchClient::Send(const NetMessage& request) {
    auto packet = EncodeNetMessage(request, NoSchema());
    if (packet.empty()) return;
    if (connected_) netenet::Send(peer_, packet, Reliable);
    else queued_.push_back(std::move(packet));
}

void NetMatchClient::Update() {
    if (!host_ || failed_) return;
    ENetEvent ev;
    while (host_ && enet_host_service(host_, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            connected_ = true;
            for (auto& p : queued_) netenet::Send(peer_, p, Reliable);
            queued_.clear();
        } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
            connected_ = false;
            // Final for this client: Update does nothing from now on and Request gives up. A
            // connection attempt that times out also ends here.
            failed_ = true;
        } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            // A reply that cannot be decoded is dropped and the connection stays up.
            if (auto m = DecodeNetMessage(ev.packet->data, ev.packet->dataLength, NoSchema())) replies_.push_back(*m);
            enet_packet_destroy(ev.packet);
        }
    }
    if (host_) enet_host_flush(host_);
}

std::vector<NetMessage> NetMatchClient::TakeReplies() {
    std::vector<NetMessage> out;
    out.swap(replies_);
    return out;
}

// Returns the oldest reply held, so empty the list with TakeReplies first if earlier requests may
// have left some. Failure and timeout both give nullopt.
std::optional<NetMessage> NetMatchClient::Request(const NetMessage& request, double seconds) {
    Send(request);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end && !failed_) {
        Update();
        if (!replies_.empty()) {
            NetMessage m = replies_.front();
            replies_.erase(replies_.begin());
            return m;
        }
        // Update does not wait for traffic, so this pause keeps the loop from spinning a core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

} // namespace engine
