#pragma once
// What the session and the matchmaker share about ENet: library start-up, addresses, sending one
// message per packet, seeded loss on received datagrams.
#include <enet/enet.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/net/NetMessages.h"

namespace engine::netenet {

// enet_initialize once per process, for as long as any host lives.
void Acquire();
void Release();

// "127.0.0.1" or a host name; false when it does not resolve.
bool Resolve(const std::string& host, std::uint16_t port, ENetAddress& out);
std::string AddressText(std::uint32_t host);
// The port the host's socket was bound to (port 0 binds any free one).
std::uint16_t BoundPort(ENetHost* host);

// Applies the limits every host keeps: the packet cap and the per-peer waiting data.
void Limit(ENetHost* host);

enum Channel : std::uint8_t { Reliable = 0, Sequenced = 1 };
bool Send(ENetPeer* peer, const std::vector<std::uint8_t>& packet, Channel channel);

// Drops received datagrams with probability p from a seeded generator; p = 0 switches it off.
void SetLoss(ENetHost* host, double p, std::uint64_t seed);
void ClearLoss(ENetHost* host);
std::uint64_t LossCount(ENetHost* host);

// Disconnect data, so a peer can tell why it was let go.
enum Reason : std::uint32_t { Timeout = 0, Rejected = 1, HostLeft = 10, ClientLeft = 11, Kicked = 12 };
const char* ReasonText(std::uint32_t reason);

// Connect data: refuses a peer of another protocol before any message is read.
inline constexpr std::uint32_t kConnectData = 0x54460000u | 1u; // "TF", protocol 1
inline constexpr std::uint16_t kProtocolVersion = 1;

} // namespace engine::netenet
