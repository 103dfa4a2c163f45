/*
 * Wraps the ENet calls that its users share. A process-wide count starts the library with the
 * first user and stops it with the last, so Acquire must come before other calls here that use
 * ENet. Limit installs a receive hook that consults a per-host loss table; one mutex guards both
 * the count and the table.
 */
#include "platform/net/NetEnet.h"

#include <map>
#include <mutex>

namespace engine::netenet {

namespace {

std::mutex g_mutex;
int g_users = 0;

struct Loss {
    double p = 0;
    std::mt19937_64 rng;
    std::uint64_t dropped = 0;
};
std::map<ENetHost*, Loss>& Losses() {
    static std::map<ENetHost*, Loss> m;
    return m;
}

// ENet calls this for each datagram before parsing it, and a return of 1 stops further handling.
// Since u lies in [0, 1), p = 1 drops everything.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Losses().find(host);
    if (it == Losses().end() || it->second.p <= 0) return 0;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (u(it->second.rng) < it->second.p) {
        ++it->second.dropped;
        return 1; // swallowed: as if the datagram never arrived
    }
    return 0;
}

} // namespace

void Acquire() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_users++ == 0) enet_initialize();
}

void Release() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Each Release must pair with one earlier Acquire, or the library stops under a host still in
    // use.
    if (--g_users == 0) enet_deinitialize();
}

bool Resolve(const std::string& host, std::uint16_t port, ENetAddress& out) {
    out.port = port;
    if (host.empty() || host == "0.0.0.0" || host == "*") {
        out.host = ENET_HOST_ANY;
        return true;
    }
    // A numeric address is tried first, which avoids a name lookup that can block.
    if (enet_address_set_host_ip(&out, host.c_str()) == 0) return true;
    return enet_address_set_host(&out, host.c_str()) == 0;
}

std::string AddressText(std::uint32_t host) {
    ENetAddress a{host, 0};
    char buf[64] = {0};
    if (enet_address_get_host_ip(&a, buf, sizeof buf) != 0) return "?";
    return buf;
}

std::uint16_t BoundPort(ENetHost* host) {
    ENetAddress a{};
    // Asks the socket itself, since a request for port 0 leaves the choice to the system.
    if (enet_socket_get_address(host->socket, &a) != 0) return host->address.port;
    return a.port;
}

void Limit(ENetHost* host) {
    host->maximumPacketSize = netmsg::kMaxMessage;
    host->maximumWaitingData = 64 * 1024;
    host->intercept = Intercept;
}

bool Send(ENetPeer* peer, const std::vector<std::uint8_t>& packet, Channel channel) {
    if (!peer || packet.empty()) return false;
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), channel == Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    if (enet_peer_send(peer, channel, p) != 0) {
        // ENet owns the packet only after a successful send; on failure it must be freed here.
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

void SetLoss(ENetHost* host, double p, std::uint64_t seed) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Loss& l = Losses()[host];
    l.p = p;
    l.rng.seed(seed);
    l.dropped = 0; // the session has counted the earlier ones
}

void ClearLoss(ENetHost* host) {
    // The table is keyed by pointer, so clear the entry before destroying the host, or a new host
    // at the same address could inherit it.
    std::lock_guard<std::mutex> lock(g_mutex);
    Losses().erase(host);
}

std::uint64_t LossCount(ENetHost* host) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = Losses().find(host);
    return it == Losses().end() ? 0 : it->second.dropped;
}

const char* ReasonText(std::uint32_t reason) {
    switch (reason) {
    case Timeout: return "connection lost";
    case Rejected: return "refused by the host";
    case HostLeft: return "the host left";
    case ClientLeft: return "left";
    case Kicked: return "cut off for breaking the protocol";
    }
    return "disconnected";
}

} // namespace engine::netenet
