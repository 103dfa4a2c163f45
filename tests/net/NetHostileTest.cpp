// A hostile peer speaking raw ENet to a host: whatever it sends changes nothing that is not its
// own, and it is cut off.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/net/NetEnet.h"
#include "platform/net/NetWire.h"
#include "tests/net/NetLoopback.h"

using namespace engine;
using namespace net_test;

namespace {

// Plays a client that skips NetSession, so it can put any bytes on the wire, while real sessions
// run beside it in the same thread. Connecting only starts in the constructor: it completes as
// Service is called and the host updates in turn, so tests wait for the connected flag before
// sending. Service gathers decoded replies, and Last picks the newest of a type to drive the next
// step. The tests first join properly where they need to, then misbehave, and finally compare the
// host's state, counters and disconnect reason.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t port) {
        // ENet has to be initialised before a host is created, so Acquire comes first here and
        // Release comes last in the destructor.
        netenet::Acquire();
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress a{};
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer_ = enet_host_connect(host_, &a, 2, netenet::kConnectData);
    }
    ~RawPeer() {
        enet_host_destroy(host_);
        netenet::Release();
    }
    void Send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel = 0) {
        // ENet copies the bytes into the packet, so the caller's vector may go away. A packet that
        // is queued successfully belongs to ENet.
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(peer_, channel, p);
        // Sends at once rather than at the next Service call.
        enet_host_flush(host_);
    }
    void Service() {
        ENetEvent ev;
        // A timeout of 0 makes the call return at once, so the loop drains what has arrived
        // without holding up the sessions on this thread.
        while (enet_host_service(host_, &ev, 0) > 0) {
            if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected = true;
                reason = ev.data;
            }
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
                if (auto m = DecodeNetMessage(ev.packet->data, ev.packet->dataLength, Schema())) received.push_back(*m);
                // A received packet belongs to the receiver, so it is destroyed whether or not it
                // decoded.
                enet_packet_destroy(ev.packet);
            }
        }
    }
    // Searches from the newest message back. The pointer leads into the received vector, so it
    // holds only until another message is added there.
    template <class T>
    const T* Last() const {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (auto* m = std::get_if<T>(&*it)) return m;
        return nullptr;
    }

    bool connected = false, disconnected = false;
    std::uint32_t reason = 0;
    std::vector<NetMessage> received;

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

std::vector<std::uint8_t> Encode(const NetMessage& m) { return EncodeNetMessage(m, Schema()); }

// Writes the fields by hand because EncodeNetMessage returns nothing for NaN. The length is
// written as 0 and filled in at the end, and one byte is enough because the body is at most 5 + 5
// + 4 = 14 bytes.
std::vector<std::uint8_t> CommandWithRawFloat(std::int32_t cmd, std::uint32_t netId, float value) {
    NetWriter w;
    w.U16(0);
    w.U16(netmsg::TCommand);
    w.VarU32(static_cast<std::uint32_t>(cmd));
    w.VarU32(netId);
    w.F32(value);
    auto b = w.bytes();
    b[0] = static_cast<std::uint8_t>(b.size() - 4);
    return b;
}

std::vector<std::uint8_t> GearWithLongString(std::uint32_t netId) {
    NetWriter w;
    w.U16(0);
    w.U16(netmsg::TCommand);
    w.VarU32(static_cast<std::uint32_t>(kCmdGear));
    w.VarU32(netId);
    w.String(std::string(1400, 'R'));
    auto b = w.bytes();
    b[0] = static_cast<std::uint8_t>(b.size() - 4);
    // The body is over 1,400 bytes, so the high byte of the length is needed here.
    b[1] = static_cast<std::uint8_t>((b.size() - 4) >> 8);
    return b;
}

} // namespace

TEST(NetHostile, ARawPeerChangesNothingThatIsNotItsOwnAndIsCutOff) {
    NetSession host(Schema()), friendly(Schema());
    std::string err;
    // Port 0 lets the system choose a free port, which the others then read from host.Port().
    ASSERT_TRUE(host.Host("127.0.0.1", 0, FastConfig(), "Host", 0, err)) << err;
    ASSERT_TRUE(friendly.Join("127.0.0.1", host.Port(), FastConfig(), 0, 1, "Friend", err)) << err;
    RawPeer raw(host.Port());
    std::vector<NetSession*> all{&host, &friendly};
    // The raw peer isn't a NetSession, so PumpUntil can't update it. It is serviced inside the
    // condition instead, once per round after the sessions.
    auto pump = [&](const std::function<bool()>& done, double s = 3) {
        return PumpUntil(all, [&] {
            raw.Service();
            return done();
        }, s);
    };
    ASSERT_TRUE(pump([&] { return raw.connected; }));
    raw.Send(Encode(netmsg::Hello{netenet::kProtocolVersion, Schema().Hash(), 0, 2, "Raw"}));
    ASSERT_TRUE(pump([&] { return raw.Last<netmsg::Welcome>() && host.Players().size() == 3 && friendly.phase() == NetSession::Phase::Lobby; }));

    host.StartScene("Track");
    host.SceneReady();
    ASSERT_TRUE(pump([&] { return raw.Last<netmsg::SceneChange>() && friendly.phase() == NetSession::Phase::Playing; }));
    friendly.SceneReady();
    // The reply repeats the sequence number of the scene change it answers.
    raw.Send(Encode(netmsg::SceneReady{raw.Last<netmsg::SceneChange>()->seq}));
    ASSERT_TRUE(pump([&] { return host.Objects().size() == 3 && friendly.Objects().size() == 3; }));

    // Zero stands for not found, so the check after the loop fails unless all three owners have a
    // car.
    std::uint32_t hostCar = 0, friendCar = 0, rawCar = 0;
    for (const auto& [id, o] : host.Objects()) {
        if (o.owner == 0) hostCar = id;
        else if (o.owner == friendly.LocalConnId()) friendCar = id;
        else rawCar = id;
    }
    ASSERT_TRUE(hostCar && friendCar && rawCar);
    // Returns a copy of the values as they are at the time of the call, so it serves for the
    // snapshot here and for the comparison after the attack.
    auto before = [&](std::uint32_t id) { return host.Find(id)->values; };
    const auto hostValues = before(hostCar), friendValues = before(friendCar);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto truncated = CommandWithRawFloat(kCmdSteer, rawCar, 0.5f);
    truncated.pop_back();
    truncated[0] -= 1;
    std::vector<std::vector<std::uint8_t>> attacks = {
        Encode(netmsg::Command{static_cast<std::uint32_t>(kCmdSteer), hostCar, 1.f}),   // someone else's car
        Encode(netmsg::Command{static_cast<std::uint32_t>(kCmdGear), friendCar, std::string("R")}),
        CommandWithRawFloat(kCmdSteer, rawCar, nan),                                    // NaN on its own car
        CommandWithRawFloat(kCmdRpm, rawCar, std::numeric_limits<float>::infinity()),
        GearWithLongString(rawCar),                                                     // 1,400-byte string
        truncated,
        Encode(netmsg::Spawn{99, 0, 0, {}}),                                            // a server's message
    };
    for (const auto& a : attacks) raw.Send(a);
    // An oversize packet is refused by the transport before it is read (and, being reliable, holds
    // up the channel behind it, so it goes last).
    raw.Send(Encode(netmsg::Command{static_cast<std::uint32_t>(kCmdSteer), hostCar, -1.f}));
    raw.Send(std::vector<std::uint8_t>(4000, 0xab));
    ASSERT_TRUE(pump([&] { return raw.disconnected; }, 5));
    EXPECT_EQ(raw.reason, netenet::Kicked);
    // The seven entries in the list and the steering command sent after them make eight.
    EXPECT_GE(host.Stats().violations, 8u);
    // Four of them can't be decoded: the NaN, the infinity, the long string and the truncated
    // command.
    EXPECT_GE(host.Stats().decodeErrors, 4u);
    EXPECT_EQ(host.Stats().kicked, 1u);

    // The raw peer's car and its player entry go with the connection, which leaves two of each.
    ASSERT_TRUE(pump([&] { return friendly.Objects().size() == 2 && host.Players().size() == 2; }));
    EXPECT_EQ(before(hostCar), hostValues);
    EXPECT_EQ(before(friendCar), friendValues);
    EXPECT_EQ(friendly.Find(hostCar)->values, hostValues);
    EXPECT_EQ(friendly.phase(), NetSession::Phase::Playing);
    // The other client received nothing malformed, so none of the bad input was passed on in a
    // form that fails to decode.
    EXPECT_EQ(friendly.Stats().decodeErrors, 0u);
}

TEST(NetHostile, GarbageBeforeTheHelloAndFloodsAreCutOff) {
    NetConfig config = FastConfig();
    config.messagesPerSecond = 50;
    config.messageBurst = 20;
    NetSession host(Schema());
    std::string err;
    ASSERT_TRUE(host.Host("127.0.0.1", 0, config, "Host", 0, err)) << err;
    RawPeer garbage(host.Port()), flood(host.Port());
    auto pump = [&](const std::function<bool()>& done) {
        return PumpUntil({&host}, [&] {
            garbage.Service();
            flood.Service();
            return done();
        });
    };
    ASSERT_TRUE(pump([&] { return garbage.connected && flood.connected; }));
    // Read as a header, the first two bytes promise a body of 0x0201 = 513 bytes, but only two
    // follow.
    garbage.Send({1, 2, 3, 4, 5, 6});
    flood.Send(Encode(netmsg::Hello{netenet::kProtocolVersion, Schema().Hash(), 0, 0, "Flood"}));
    // Waits for the welcome, so the flood comes from a peer that has already been admitted.
    ASSERT_TRUE(pump([&] { return flood.Last<netmsg::Welcome>() != nullptr; }));
    // These messages are valid one by one. It is their number that breaks the limit: 200 sent
    // together against a burst of 20 and 50 a second.
    for (int i = 0; i < 200; ++i) flood.Send(Encode(netmsg::Ready{i % 2 == 0}));
    ASSERT_TRUE(pump([&] { return garbage.disconnected && flood.disconnected; }));
    EXPECT_GT(host.Stats().rateLimited, 0u);
    // Only the host's own player is left.
    EXPECT_EQ(host.Players().size(), 1u);
}
