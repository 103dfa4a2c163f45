// The message encoding: every message survives a round trip, and every malformed or hostile
// packet is refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/net/NetMessages.h"
#include "platform/net/NetWire.h"
#include "tests/net/NetFuzzCheck.h"
#include "tests/net/NetTestSchema.h"

using namespace engine;
using namespace engine::netmsg;

namespace {

// Tests the codec from both sides: messages are encoded, decoded and compared, and hand-built
// bytes are given to the decoder to be refused. A packet is a four-byte header, with the body's
// length and then the type, low byte first, followed by the body. This helper builds one without
// the encoder, so it can carry bodies the encoder would refuse. A body of 1600 bytes, 0x0640,
// starts with 0x40, 0x06. Failure shows as an empty vector from the encoder and as an empty result
// with a reason from the decoder.
std::vector<std::uint8_t> Packet(std::uint16_t type, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(body.size()), static_cast<std::uint8_t>(body.size() >> 8),
                                   static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(type >> 8)};
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// Copies the float's bits as they lie in memory, so NaN and infinity reach the packet unchanged.
std::vector<std::uint8_t> FloatBytes(float f) {
    std::uint8_t b[4];
    std::memcpy(b, &f, 4);
    return {b[0], b[1], b[2], b[3]};
}

} // namespace

TEST(NetCodec, EveryMessageRoundTripsAndReencodesToTheSameBytes) {
    const NetSchema schema = net_test::Schema();
    for (const NetMessage& m : net_test::Samples()) {
        auto bytes = EncodeNetMessage(m, schema);
        ASSERT_FALSE(bytes.empty()) << "type " << NetMessageType(m);
        std::string why;
        auto back = DecodeNetMessage(bytes.data(), bytes.size(), schema, &why);
        ASSERT_TRUE(back) << "type " << NetMessageType(m) << ": " << why;
        // A value that the encoding rounds would come back different, so a sample has to hold
        // values that are already in their rounded form.
        EXPECT_EQ(*back, m) << "type " << NetMessageType(m);
        // Comparing bytes as well as values shows that decoding lost nothing and that the message
        // has one encoding.
        EXPECT_EQ(EncodeNetMessage(*back, schema), bytes);
    }
}

TEST(NetCodec, CommandKeepsItsLayoutAndIdsTakeFiveBytes) {
    const NetSchema schema = net_test::Schema();
    auto bytes = EncodeNetMessage(Command{static_cast<std::uint32_t>(net_test::kCmdSteer), 1, 1.f}, schema);
    // length, type 5, 5-byte id, 1-byte net id, float
    ASSERT_EQ(bytes.size(), 4u + 5 + 1 + 4);
    EXPECT_EQ(bytes[2], 5);
    EXPECT_EQ(bytes[0], bytes.size() - 4);
}

TEST(NetCodec, MaskWithOnlyWheelSpeedCarriesOneFloat) {
    // Mask 8 is bit 3 alone, so one value follows. After the header come one byte each for net id,
    // behaviour and mask, then the float: 11 bytes in all.
    auto bytes = EncodeNetMessage(State{1, 1, 8, {600.f}}, net_test::Schema());
    EXPECT_EQ(bytes.size(), 4u + 1 + 1 + 1 + 4);
}

TEST(NetCodec, PoseSnapshotCostsAtMost32BytesPerCar) {
    const NetSchema schema = net_test::Schema();
    Snapshot one{1000, {{12, net_test::SomePose(1)}}}, eight{1000, {}};
    // Ids 100 to 107 stay below 128 and so take one byte, like the 12 in the single-car snapshot.
    for (std::uint32_t i = 0; i < 8; ++i) eight.cars.push_back({100 + i, net_test::SomePose(float(i))});
    const size_t a = EncodeNetMessage(one, schema).size(), b = EncodeNetMessage(eight, schema).size();
    // Subtracting the one-car packet cancels the header, time and count the two share, which
    // leaves the cost of seven more cars.
    EXPECT_LE((b - a) / 7, 32u);
    // The time 1000 is above 127 and takes two bytes, and the car count takes one.
    EXPECT_LE(a, 4u + 2 + 1 + 32);
}

TEST(NetCodec, PoseQuantisationKeepsCentimetresAndTenthsOfADegree) {
    NetPose p;
    p.position[0] = 1234.567f;
    p.position[2] = -8000.001f;
    // The turn is 1.2345 radians about the axis (0.6, 0, 0.8), which has length one because 0.36 +
    // 0.64 = 1, so the quaternion is a unit one.
    const float half = 0.5f * 1.2345f;
    p.rotation[0] = std::sin(half) * 0.6f;
    p.rotation[2] = std::sin(half) * 0.8f;
    p.rotation[3] = -std::cos(half); // the same rotation sent with w >= 0
    NetPose q = QuantisePose(p);
    EXPECT_NEAR(q.position[0], 1234.567f, 0.005f);
    EXPECT_NEAR(q.position[2], -8000.001f, 0.005f);
    float dot = 0;
    for (int i = 0; i < 4; ++i) dot += p.rotation[i] * q.rotation[i];
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so the bound allows an error of
    // less than 0.1 degree.
    EXPECT_GT(std::fabs(dot), std::cos(0.1f * 3.14159f / 180 / 2));
    // Out of range and non-finite values are clamped or zeroed, never sent as they are.
    p.position[1] = std::numeric_limits<float>::quiet_NaN();
    p.velocity[0] = 1e9f;
    q = QuantisePose(p);
    EXPECT_EQ(q.position[1], 0.f);
    EXPECT_NEAR(q.velocity[0], 512.f, 0.02f);
}

TEST(NetCodec, HostilePacketsAreRefusedWhole) {
    const NetSchema schema = net_test::Schema();
    const auto steer = static_cast<std::uint32_t>(net_test::kCmdSteer);
    auto good = EncodeNetMessage(Command{steer, 1, 0.5f}, schema);
    // Skips the four header bytes and keeps the five-byte command id, so the bodies built from it
    // name a registered command and fail on their value.
    auto idBytes = std::vector<std::uint8_t>(good.begin() + 4, good.begin() + 9);
    auto withBody = [&](std::vector<std::uint8_t> tail) {
        auto b = idBytes;
        b.push_back(1);
        b.insert(b.end(), tail.begin(), tail.end());
        return Packet(TCommand, b);
    };
    // The first byte holds the low seven bits, 120, plus the continuation bit, and the second
    // holds 10: 10 * 128 + 120 = 1400.
    std::vector<std::uint8_t> longString = {0xf8, 0x0a}; // 1400
    longString.resize(2 + 1400, 'a');
    auto gearWithLong = idBytes;
    gearWithLong = EncodeNetMessage(Command{static_cast<std::uint32_t>(net_test::kCmdGear), 1, std::string("R")}, schema);
    // Takes the five id bytes and the net id but leaves the short string behind, so the long one
    // can take its place.
    std::vector<std::uint8_t> gearBody(gearWithLong.begin() + 4, gearWithLong.begin() + 10);
    gearBody.insert(gearBody.end(), longString.begin(), longString.end());

    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    // The length is raised to match the extra byte, so the header is consistent and the refusal
    // has to come from the body being longer than its fields.
    trailing[0] += 1;
    std::vector<std::uint8_t> lengthWrong = good;
    lengthWrong[0] += 1;
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
    // The length is lowered with the data, so what is wrong is the float with three bytes, not the
    // header.
    truncated[0] -= 1;
    std::vector<std::uint8_t> oversize = Packet(TLobby, std::vector<std::uint8_t>(1600, 0));

    // The varint cases fail in different ways. A 32-bit value fits in five bytes, so a sixth is
    // too many; a fifth byte of 0x1f sets bit 32; and 0x81, 0x00 spells 1 in two bytes where one
    // is enough. Accepting the last would break the rule that a decoded message re-encodes to the
    // same bytes. The car bytes 0x80, 0x02 spell 256, one past the limit.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"three bytes", {1, 0, 5}},
        {"trailing byte", trailing},
        {"length beyond the packet", lengthWrong},
        {"truncated value", truncated},
        {"unknown type", Packet(999, {})},
        {"NaN steering", withBody(FloatBytes(std::numeric_limits<float>::quiet_NaN()))},
        {"infinite steering", withBody(FloatBytes(std::numeric_limits<float>::infinity()))},
        {"1400-byte gear string", Packet(TCommand, gearBody)},
        {"oversize packet", oversize},
        {"unknown command", Packet(TCommand, {0x05, 0x01, 0, 0, 0, 0})},
        {"varint with six bytes", Packet(TDespawn, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01})},
        {"varint above 32 bits", Packet(TDespawn, {0xff, 0xff, 0xff, 0xff, 0x1f})},
        {"varint not in its shortest form", Packet(TDespawn, {0x81, 0x00})},
        {"bool of 2", Packet(TReady, {2})},
        {"mask bit beyond the fields", Packet(TState, {1, 1, 0x10})},
        {"behaviour that is not registered", Packet(TState, {1, 7, 1, 0, 0, 0, 0})},
        {"control character in a name", Packet(THello, {0x54, 0x46, 0x52, 0x4e, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x07, 0})},
        {"wrong magic", Packet(THello, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"car above 255", Packet(TSpawn, {1, 1, 0x80, 0x02})},
        {"lobby of 17 players", Packet(TLobby, {0, 17})},
        {"rotation longer than one", Packet(TPoseUp, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0x7f, 0xff, 0x7f, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"reject reason 0", Packet(TReject, {0})},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(DecodeNetMessage(c.bytes.data(), c.bytes.size(), schema, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(NetCodec, EncoderRefusesWhatTheDecoderWouldRefuse) {
    const NetSchema schema = net_test::Schema();
    const auto steer = static_cast<std::uint32_t>(net_test::kCmdSteer);
    EXPECT_TRUE(EncodeNetMessage(Command{steer, 1, std::numeric_limits<float>::quiet_NaN()}, schema).empty());
    // Steering carries a float, so a string is refused for its type even though it would fit.
    EXPECT_TRUE(EncodeNetMessage(Command{steer, 1, std::string("R")}, schema).empty());
    EXPECT_TRUE(EncodeNetMessage(Hello{1, 0, 0, 0, std::string(17, 'x')}, schema).empty());
    // Mask 3 announces two fields but only one value is given.
    EXPECT_TRUE(EncodeNetMessage(State{1, 1, 3, {0.f}}, schema).empty());
    // Mask 16 is bit 4, and this behaviour's fields end at bit 3.
    EXPECT_TRUE(EncodeNetMessage(State{1, 1, 16, {}}, schema).empty());
    EXPECT_TRUE(EncodeNetMessage(FullState{1, 5, {}}, schema).empty());
}

TEST(NetCodec, SchemaHashFollowsNamesChannelsAndFields) {
    // The untouched copy must hash the same, so the hash depends on the schema's contents and not
    // on where the object lives. One copy then changes only a name and the other only a channel.
    NetSchema a = net_test::Schema(), b = a, c = a;
    EXPECT_EQ(a.Hash(), b.Hash());
    b.behaviours[0].name = "Mako_PlayerNames";
    c.behaviours[1].channel = 1;
    EXPECT_NE(a.Hash(), b.Hash());
    EXPECT_NE(a.Hash(), c.Hash());
}
