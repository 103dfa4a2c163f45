#pragma once
// The matchmaker: a small ENet service that keeps a list of open matches. A host creates a match
// and gets its id and access token, keeps it alive with heartbeats and destroys it when it closes;
// players list matches and join one, which hands them the host's address and the token the host
// checks. A match without a heartbeat for `expireSeconds` is dropped.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/net/NetMessages.h"

struct _ENetHost;
struct _ENetPeer;

namespace engine {

class NetMatchmaker {
public:
    struct Match {
        netmsg::MatchEntry entry;
        std::uint64_t token = 0;
        double lastHeartbeat = 0;
    };

    NetMatchmaker();
    ~NetMatchmaker();
    NetMatchmaker(const NetMatchmaker&) = delete;
    NetMatchmaker& operator=(const NetMatchmaker&) = delete;

    bool Listen(const std::string& address, std::uint16_t port, std::string& error);
    // Answers requests and drops expired matches; waits up to `waitMs` for traffic.
    void Update(int waitMs = 0);

    std::uint16_t Port() const { return port_; }
    const std::map<std::uint32_t, Match>& Matches() const { return matches_; }

    double expireSeconds = 6;
    size_t maxMatches = 256;
    size_t badMessages = 0;

private:
    void Handle(_ENetPeer* peer, const NetMessage& m);
    void Reply(_ENetPeer* peer, const NetMessage& m);
    double Now() const;

    _ENetHost* host_ = nullptr;
    bool enetHeld_ = false;
    std::uint16_t port_ = 0;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Match> matches_;
    std::mt19937_64 rng_;
    std::chrono::steady_clock::time_point epoch_ = std::chrono::steady_clock::now();
};

// A connection to the matchmaker. Requests go out once connected; replies come back in order.
class NetMatchClient {
public:
    NetMatchClient();
    ~NetMatchClient();
    NetMatchClient(const NetMatchClient&) = delete;
    NetMatchClient& operator=(const NetMatchClient&) = delete;

    bool Connect(const std::string& address, std::uint16_t port, std::string& error);
    void Send(const NetMessage& request);
    void Update();
    std::vector<NetMessage> TakeReplies();
    bool failed() const { return failed_; }

    // Sends `request` and services the connection until its reply arrives or `seconds` pass.
    std::optional<NetMessage> Request(const NetMessage& request, double seconds = 3);

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool enetHeld_ = false, connected_ = false, failed_ = false;
    std::vector<std::vector<std::uint8_t>> queued_;
    std::vector<NetMessage> replies_;
};

} // namespace engine
