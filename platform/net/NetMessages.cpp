/*
 * Turns message structs into length-prefixed packets and back, with the schema deciding how
 * behaviour values and command arguments are laid out. Encoding visits the variant with one
 * overload per struct, while decoding switches on the wire type and reads the same fields in the
 * same order, so the two sides have to change together. Neither side throws: the encoder lowers a
 * flag that empties the packet, and the decoder tests the reader's state at the end of a body.
 * Poses pass through an integer form shared by both directions, and the same rounding is offered
 * to callers who need the value a peer will see.
 */
#include "platform/net/NetMessages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/net/NetWire.h"

namespace engine {

namespace {

// Steps per unit on the wire: a position of 1.5 becomes 384, a velocity of 1.5 becomes 96, and a
// rotation component of 1 becomes 32767, the top of a signed 16-bit integer.
constexpr float kPosScale = 256.f, kVelScale = 64.f, kRotScale = 32767.f;
// Largest signed 24-bit value, 8388607; divided by the position scale it limits an axis to just
// under 32768 units either way.
constexpr std::int32_t kI24Max = 0x7fffff;

// Scales in double, rounds to the nearest step and clamps to plus or minus limit, so a huge input
// saturates instead of overflowing the cast. With scale 64 and limit 32767, a velocity of 600
// would be 38400 and comes out as 32767.
std::int32_t Quant(float v, float scale, std::int32_t limit) {
    // NaN would pass through the clamp unchanged and make the integer cast undefined.
    if (!std::isfinite(v)) return 0;
    double q = std::nearbyint(static_cast<double>(v) * scale);
    return static_cast<std::int32_t>(std::clamp<double>(q, -limit, limit));
}

// A pose in wire units, between the float form and the bytes. Three rotation components are
// enough, because the fourth follows from unit length and the sign rule.
struct QuantPose {
    std::int32_t p[3];
    std::int16_t q[3];
    std::int16_t v[3];
    bool reset;
};

// Normalises the rotation, picks its sign, then rounds each component to its integer step.
// WritePose and QuantisePose both go through here, which is why they agree on what a peer will
// get.
QuantPose Quantise(const NetPose& pose) {
    QuantPose out{};
    float r[4] = {pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]};
    // Summed in double, since the squares of large floats would overflow a float and tiny ones
    // would vanish.
    double len = std::sqrt(double(r[0]) * r[0] + double(r[1]) * r[1] + double(r[2]) * r[2] + double(r[3]) * r[3]);
    // A zero or non-finite rotation has no direction to normalise, so it becomes the identity.
    if (!std::isfinite(len) || len < 1e-6) {
        r[0] = r[1] = r[2] = 0;
        r[3] = 1;
    } else if (std::fabs(len - 1.0) > 1e-4) {
        // Leaves what the wire itself produced alone, so a decoded pose re-encodes to its own bytes.
        for (float& c : r) c = static_cast<float>(c / len);
    }
    const float sign = r[3] < 0 ? -1.f : 1.f; // q and -q are one rotation: send the one with w >= 0
    for (int i = 0; i < 3; ++i) {
        out.p[i] = Quant(pose.position[i], kPosScale, kI24Max);
        // The clamp catches what the tolerance above lets through: 1.00005 would round to 32769,
        // which does not fit 16 bits, and is held at 32767.
        out.q[i] = static_cast<std::int16_t>(Quant(r[i] * sign, kRotScale, 32767));
        out.v[i] = static_cast<std::int16_t>(Quant(pose.velocity[i], kVelScale, 32767));
    }
    out.reset = pose.reset;
    return out;
}

// The rotation's x, y, z as sent; nothing when they cannot be part of a unit quaternion.
bool Dequantise(const QuantPose& q, NetPose& out) {
    // Gathers the squares of x, y and z, since w is rebuilt from what they leave of 1.
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        out.position[i] = static_cast<float>(q.p[i]) / kPosScale;
        out.rotation[i] = static_cast<float>(q.q[i]) / kRotScale;
        out.velocity[i] = static_cast<float>(q.v[i]) / kVelScale;
        sum += double(out.rotation[i]) * out.rotation[i];
    }
    // Slightly more than 1 is allowed because each component was rounded on its own. Components
    // 0.8, 0.8 and 0 sum to 1.28 and are refused. By then out already holds the new position,
    // velocity and x, y, z, so after a false result it is only partly written.
    if (sum > 1.0 + 1e-4) return false;
    // The positive root is the right one because the encoder chose the sign with w >= 0: x = 0.6
    // alone leaves 0.64, so w is 0.8. The max keeps a sum just past 1 from giving the root a
    // negative number.
    out.rotation[3] = static_cast<float>(std::sqrt(std::max(0.0, 1.0 - sum)));
    out.reset = q.reset;
    return true;
}

// The field order here is the wire format, and ReadPose has to take the fields back in the same
// order.
void WritePose(NetWriter& w, const NetPose& pose) {
    QuantPose q = Quantise(pose);
    for (int i = 0; i < 3; ++i) w.I24(q.p[i]);
    for (int i = 0; i < 3; ++i) w.I16(q.q[i]);
    for (int i = 0; i < 3; ++i) w.I16(q.v[i]);
    w.U8(q.reset ? 1 : 0);
}

// Reads into a local integer form and checks the reader once, so pose is not touched unless every
// field was present. Callers drop the return value and test r.ok() at the end of the body, so each
// refusal here goes through r.Fail().
bool ReadPose(NetReader& r, NetPose& pose) {
    QuantPose q{};
    for (int i = 0; i < 3; ++i) r.I24(q.p[i]);
    for (int i = 0; i < 3; ++i) r.I16(q.q[i]);
    for (int i = 0; i < 3; ++i) r.I16(q.v[i]);
    r.Bool(q.reset);
    if (!r.ok()) return false;
    // The encoder clamps to the symmetric range; the lowest values are never sent.
    for (int i = 0; i < 3; ++i)
        if (q.p[i] < -kI24Max || q.q[i] == INT16_MIN || q.v[i] == INT16_MIN) return r.Fail();
    if (!Dequantise(q, pose)) return r.Fail();
    return true;
}

// Checks that the variant holds the kind the schema names before writing, and writes nothing when
// it refuses. Floats have to be finite, and strings at most cap bytes of printable ASCII, so a tab
// or an accented UTF-8 letter makes the value fail.
bool WriteValue(NetWriter& w, const NetValue& v, NetFieldKind kind, std::uint32_t cap) {
    if (kind == NetFieldKind::Float) {
        const float* f = std::get_if<float>(&v);
        if (!f || !std::isfinite(*f)) return false;
        w.F32(*f);
        return true;
    }
    const std::string* s = std::get_if<std::string>(&v);
    if (!s || s->size() > cap) return false;
    for (unsigned char c : *s)
        if (c < 0x20 || c > 0x7e) return false;
    w.String(*s);
    return true;
}

// The kind is not on the wire: the schema alone tells whether a float or a string comes next, so
// both peers need matching schemas. On failure v keeps its earlier value.
bool ReadValue(NetReader& r, NetFieldKind kind, std::uint32_t cap, NetValue& v) {
    if (kind == NetFieldKind::Float) {
        float f;
        if (!r.F32(f)) return false;
        v = f;
        return true;
    }
    std::string s;
    if (!r.String(cap, s)) return false;
    v = std::move(s);
    return true;
}

void WriteU32Addr(NetWriter& w, std::uint32_t a) { w.U32(a); }

// Holds the result for a single message, so an overload with one check can simply assign ok. An
// overload may go on writing after ok turns false, because the caller then discards the bytes;
// what counts is that ok ends false.
struct Encoder {
    NetWriter& w;
    const NetSchema& schema;
    bool ok = true;

    // Null for an index past the schema, which the callers turn into a refused message.
    const NetBehaviourSpec* Behaviour(std::uint32_t b) {
        if (b >= schema.behaviours.size()) return nullptr;
        return &schema.behaviours[b];
    }

    void operator()(const netmsg::Hello& m) {
        // Comes first so the decoder can turn away foreign bytes before it reads anything else.
        w.U32(netmsg::kMagic);
        w.U16(m.version);
        w.U32(m.behaviourHash);
        w.U64(m.token);
        ok = m.car <= netmsg::kMaxCar && WriteValue(w, m.name, NetFieldKind::String, netmsg::kNameCap);
        w.VarU32(m.car);
    }
    void operator()(const netmsg::Welcome& m) {
        w.VarU32(m.connId);
        w.VarU32(m.maxPlayers);
        w.VarU32(m.tickRate);
    }
    void operator()(const netmsg::Reject& m) { w.U8(static_cast<std::uint8_t>(m.reason)); }
    void operator()(const netmsg::Lobby& m) {
        w.U8(m.started ? 1 : 0);
        // The count is written even when it is too large, since a false ok already dooms the
        // packet.
        ok = m.players.size() <= netmsg::kMaxPlayers;
        w.VarU32(static_cast<std::uint32_t>(m.players.size()));
        for (const auto& p : m.players) {
            w.VarU32(p.connId);
            w.VarU32(p.car);
            w.U8(p.ready ? 1 : 0);
            // Joined with the earlier result, so a good player cannot hide a bad one before it.
            ok = ok && p.car <= netmsg::kMaxCar && WriteValue(w, p.name, NetFieldKind::String, netmsg::kNameCap);
        }
    }
    void operator()(const netmsg::Command& m) {
        const NetCommandSpec* c = schema.Command(m.commandId);
        if (!c) {
            ok = false;
            return;
        }
        // Kind and cap come from the field the command sets, or from the command itself when it
        // has none; the decoder makes the same choice.
        NetFieldSpec f = schema.CommandField(*c);
        w.VarU32(m.commandId);
        w.VarU32(m.netId);
        ok = WriteValue(w, m.value, f.kind, f.cap);
    }
    void operator()(const netmsg::Ready& m) { w.U8(m.ready ? 1 : 0); }
    void operator()(const netmsg::SceneChange& m) {
        w.VarU32(m.seq);
        ok = WriteValue(w, m.scene, NetFieldKind::String, netmsg::kSceneCap);
    }
    void operator()(const netmsg::SceneReady& m) { w.VarU32(m.seq); }
    void operator()(const netmsg::Spawn& m) {
        w.VarU32(m.netId);
        w.VarU32(m.owner);
        ok = m.car <= netmsg::kMaxCar;
        w.VarU32(m.car);
        WritePose(w, m.pose);
    }
    void operator()(const netmsg::Despawn& m) { w.VarU32(m.netId); }
    // Sends only changed fields: the mask says which, and values holds one entry per set bit from
    // the lowest up. For mask 5, values[0] belongs to field 0 and values[1] to field 2.
    void operator()(const netmsg::State& m) {
        const NetBehaviourSpec* b = Behaviour(m.behaviour);
        const size_t n = b ? b->fields.size() : 0;
        // A bit past the last field would name a value nobody can decode: with 3 fields, mask 8
        // shifted by 3 leaves 1 and is refused. The n < 32 test comes first because shifting a
        // 32-bit number by 32 is undefined, and with 32 fields every bit is valid anyway.
        if (!b || (n < 32 && (m.mask >> n) != 0)) {
            ok = false;
            return;
        }
        w.VarU32(m.netId);
        w.VarU32(m.behaviour);
        w.VarU32(m.mask);
        // Counts the values used so far, while i walks the fields.
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!(m.mask & (1u << i))) continue;
            if (k >= m.values.size() || !WriteValue(w, m.values[k], b->fields[i].kind, b->fields[i].cap)) {
                ok = false;
                return;
            }
            ++k;
        }
        // Values left over after the last set bit mean that mask and list disagree.
        ok = k == m.values.size();
    }
    void operator()(const netmsg::FullState& m) {
        const NetBehaviourSpec* b = Behaviour(m.behaviour);
        // Without a mask, position alone ties a value to its field, so the counts have to match
        // exactly.
        if (!b || b->fields.size() != m.values.size()) {
            ok = false;
            return;
        }
        w.VarU32(m.netId);
        w.VarU32(m.behaviour);
        for (size_t i = 0; i < m.values.size() && ok; ++i)
            ok = WriteValue(w, m.values[i], b->fields[i].kind, b->fields[i].cap);
    }
    void operator()(const netmsg::PoseUp& m) {
        w.VarU32(m.netId);
        w.VarU32(m.tick);
        WritePose(w, m.pose);
    }
    void operator()(const netmsg::Snapshot& m) {
        // NetSession::Tick splits longer lists into several snapshots before they get here.
        ok = m.cars.size() <= netmsg::kMaxSnapshotCars;
        w.VarU32(m.tick);
        w.VarU32(static_cast<std::uint32_t>(m.cars.size()));
        for (const auto& c : m.cars) {
            w.VarU32(c.netId);
            WritePose(w, c.pose);
        }
    }
    void operator()(const netmsg::CreateMatch& m) {
        ok = m.maxPlayers <= netmsg::kMaxPlayers && WriteValue(w, m.description, NetFieldKind::String, netmsg::kDescriptionCap);
        w.U16(m.port);
        w.VarU32(m.maxPlayers);
    }
    void operator()(const netmsg::MatchCreated& m) {
        w.U8(m.ok ? 1 : 0);
        w.VarU32(m.matchId);
        w.U64(m.token);
        ok = WriteValue(w, m.description, NetFieldKind::String, netmsg::kDescriptionCap);
    }
    // The type in the header is the whole request.
    void operator()(const netmsg::ListMatches&) {}
    void operator()(const netmsg::MatchList& m) {
        ok = m.matches.size() <= netmsg::kMaxMatches;
        w.VarU32(static_cast<std::uint32_t>(m.matches.size()));
        for (const auto& e : m.matches) {
            w.VarU32(e.matchId);
            w.VarU32(e.players);
            w.VarU32(e.maxPlayers);
            ok = ok && e.players <= netmsg::kMaxPlayers && e.maxPlayers <= netmsg::kMaxPlayers &&
                 WriteValue(w, e.description, NetFieldKind::String, netmsg::kDescriptionCap);
            WriteU32Addr(w, e.address);
            w.U16(e.port);
        }
    }
    void operator()(const netmsg::JoinMatch& m) { w.VarU32(m.matchId); }
    void operator()(const netmsg::MatchJoin& m) {
        w.U8(m.ok ? 1 : 0);
        WriteU32Addr(w, m.address);
        w.U16(m.port);
        w.U64(m.token);
    }
    void operator()(const netmsg::Heartbeat& m) {
        w.VarU32(m.matchId);
        w.U64(m.token);
        ok = m.players <= netmsg::kMaxPlayers;
        w.VarU32(m.players);
    }
    void operator()(const netmsg::DestroyMatch& m) {
        w.VarU32(m.matchId);
        w.U64(m.token);
    }
};

// Reads one body into `out`; false when any field is out of bounds.
bool DecodeBody(std::uint16_t type, NetReader& r, const NetSchema& schema, NetMessage& out) {
    using namespace netmsg;
    // Most reads run on without a test of their own, so a case ends on r.ok(), and a number that
    // picks a schema entry is checked before it is used. out may already be assigned when the
    // result is false, so the caller has to look at the result first.
    switch (type) {
    case THello: {
        Hello m;
        std::uint32_t magic = 0;
        r.U32(magic);
        if (r.ok() && magic != kMagic) return r.Fail();
        r.U16(m.version);
        r.U32(m.behaviourHash);
        r.U64(m.token);
        r.String(kNameCap, m.name);
        r.VarMax(kMaxCar, m.car);
        out = std::move(m);
        return r.ok();
    }
    case TWelcome: {
        Welcome m;
        r.VarU32(m.connId);
        r.VarMax(kMaxPlayers, m.maxPlayers);
        // A wider bound than the 1 to 240 that NetSession::Host accepts.
        r.VarMax(1000, m.tickRate);
        out = m;
        return r.ok();
    }
    case TReject: {
        std::uint8_t b = 0;
        r.U8(b);
        // None (0) is not a reason to refuse anyone, so only 1 to 6 pass. A new reason in the enum
        // needs this bound raised too.
        if (r.ok() && (b < 1 || b > 6)) return r.Fail();
        out = Reject{static_cast<NetReject>(b)};
        return r.ok();
    }
    case TLobby: {
        Lobby m;
        r.Bool(m.started);
        std::uint32_t n = 0;
        r.VarMax(kMaxPlayers, n);
        // Testing the reader in the condition stops the loop at the first bad field, so a short
        // packet that claims 16 players does not go on filling the list.
        for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
            LobbyPlayer p;
            r.VarU32(p.connId);
            r.VarMax(kMaxCar, p.car);
            r.Bool(p.ready);
            r.String(kNameCap, p.name);
            m.players.push_back(std::move(p));
        }
        out = std::move(m);
        return r.ok();
    }
    case TCommand: {
        Command m;
        r.VarU32(m.commandId);
        r.VarU32(m.netId);
        // The id picks the layout of the value that follows, so it has to be a good read before
        // the lookup.
        if (!r.ok()) return false;
        const NetCommandSpec* c = schema.Command(m.commandId);
        if (!c) return r.Fail();
        NetFieldSpec f = schema.CommandField(*c);
        ReadValue(r, f.kind, f.cap, m.value);
        out = std::move(m);
        return r.ok();
    }
    case TReady: {
        Ready m;
        r.Bool(m.ready);
        out = m;
        return r.ok();
    }
    case TSceneChange: {
        SceneChange m;
        r.VarU32(m.seq);
        r.String(kSceneCap, m.scene);
        out = std::move(m);
        return r.ok();
    }
    case TSceneReady: {
        SceneReady m;
        r.VarU32(m.seq);
        out = m;
        return r.ok();
    }
    case TSpawn: {
        Spawn m;
        r.VarU32(m.netId);
        r.VarU32(m.owner);
        r.VarMax(kMaxCar, m.car);
        ReadPose(r, m.pose);
        out = m;
        return r.ok();
    }
    case TDespawn: {
        Despawn m;
        r.VarU32(m.netId);
        out = m;
        return r.ok();
    }
    case TState: {
        State m;
        r.VarU32(m.netId);
        r.VarU32(m.behaviour);
        r.VarU32(m.mask);
        // The index is used on the schema next, so a failed read and an index past the end both
        // stop here.
        if (!r.ok() || m.behaviour >= schema.behaviours.size()) return r.Fail();
        const auto& fields = schema.behaviours[m.behaviour].fields;
        // The encoder's mask test again. It also keeps the values in step with the fields when
        // ClientMessage unpacks them.
        if (fields.size() < 32 && (m.mask >> fields.size()) != 0) return r.Fail();
        for (size_t i = 0; i < fields.size() && r.ok(); ++i) {
            if (!(m.mask & (1u << i))) continue;
            NetValue v;
            ReadValue(r, fields[i].kind, fields[i].cap, v);
            m.values.push_back(std::move(v));
        }
        out = std::move(m);
        return r.ok();
    }
    case TFullState: {
        FullState m;
        r.VarU32(m.netId);
        r.VarU32(m.behaviour);
        if (!r.ok() || m.behaviour >= schema.behaviours.size()) return r.Fail();
        // On success there is exactly one value per field, which lets the client replace its whole
        // list. After a failed read the remaining rounds may add default values, and the r.ok()
        // below refuses them together.
        for (const auto& f : schema.behaviours[m.behaviour].fields) {
            NetValue v;
            ReadValue(r, f.kind, f.cap, v);
            m.values.push_back(std::move(v));
        }
        out = std::move(m);
        return r.ok();
    }
    case TPoseUp: {
        PoseUp m;
        r.VarU32(m.netId);
        r.VarU32(m.tick);
        ReadPose(r, m.pose);
        out = m;
        return r.ok();
    }
    case TSnapshot: {
        Snapshot m;
        r.VarU32(m.tick);
        std::uint32_t n = 0;
        r.VarMax(kMaxSnapshotCars, n);
        for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
            SnapshotCar c;
            r.VarU32(c.netId);
            ReadPose(r, c.pose);
            m.cars.push_back(c);
        }
        out = std::move(m);
        return r.ok();
    }
    case TCreateMatch: {
        CreateMatch m;
        r.String(kDescriptionCap, m.description);
        r.U16(m.port);
        r.VarMax(kMaxPlayers, m.maxPlayers);
        out = std::move(m);
        return r.ok();
    }
    case TMatchCreated: {
        MatchCreated m;
        r.Bool(m.ok);
        r.VarU32(m.matchId);
        r.U64(m.token);
        r.String(kDescriptionCap, m.description);
        out = std::move(m);
        return r.ok();
    }
    // There is no body to read; stray bytes are caught by the end check in DecodeNetMessage.
    case TListMatches:
        out = ListMatches{};
        return r.ok();
    case TMatchList: {
        MatchList m;
        std::uint32_t n = 0;
        r.VarMax(kMaxMatches, n);
        for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
            MatchEntry e;
            r.VarU32(e.matchId);
            r.VarMax(kMaxPlayers, e.players);
            r.VarMax(kMaxPlayers, e.maxPlayers);
            r.String(kDescriptionCap, e.description);
            r.U32(e.address);
            r.U16(e.port);
            m.matches.push_back(std::move(e));
        }
        out = std::move(m);
        return r.ok();
    }
    case TJoinMatch: {
        JoinMatch m;
        r.VarU32(m.matchId);
        out = m;
        return r.ok();
    }
    case TMatchJoin: {
        MatchJoin m;
        r.Bool(m.ok);
        r.U32(m.address);
        r.U16(m.port);
        r.U64(m.token);
        out = m;
        return r.ok();
    }
    case THeartbeat: {
        Heartbeat m;
        r.VarU32(m.matchId);
        r.U64(m.token);
        r.VarMax(kMaxPlayers, m.players);
        out = m;
        return r.ok();
    }
    case TDestroyMatch: {
        DestroyMatch m;
        r.VarU32(m.matchId);
        r.U64(m.token);
        out = m;
        return r.ok();
    }
    default:
        return r.Fail();
    }
}

// Wire types in the order of the NetMessage variant, because NetMessageType looks them up by
// m.index(): index 0 is Hello and gives 1, index 14 is CreateMatch and gives 40. A struct added to
// the variant needs its type at the same position here.
constexpr std::uint16_t kTypes[] = {
    netmsg::THello,        netmsg::TWelcome,     netmsg::TReject,       netmsg::TLobby,      netmsg::TCommand,
    netmsg::TReady,        netmsg::TSceneChange, netmsg::TSceneReady,   netmsg::TSpawn,      netmsg::TDespawn,
    netmsg::TState,        netmsg::TFullState,   netmsg::TPoseUp,       netmsg::TSnapshot,   netmsg::TCreateMatch,
    netmsg::TMatchCreated, netmsg::TListMatches, netmsg::TMatchList,    netmsg::TJoinMatch,  netmsg::TMatchJoin,
    netmsg::THeartbeat,    netmsg::TDestroyMatch,
};
// Catches a missing or extra entry, but not two in the wrong order.
static_assert(std::size(kTypes) == std::variant_size_v<NetMessage>);

} // namespace

// Applies the wire's rounding without making bytes, so the server can store what peers will be
// told. A position of 1.001 is 256.256 steps, rounds to 256 and comes back as 1.
NetPose QuantisePose(const NetPose& p) {
    NetPose out;
    Dequantise(Quantise(p), out);
    return out;
}

const char* NetRejectName(NetReject r) {
    switch (r) {
    case NetReject::None: return "none";
    case NetReject::Version: return "version";
    case NetReject::Behaviours: return "behaviours";
    case NetReject::Token: return "token";
    case NetReject::Full: return "full";
    case NetReject::InProgress: return "in progress";
    case NetReject::Protocol: return "protocol";
    }
    return "unknown";
}

// Order counts, since behaviours and fields are known by their index on the wire. Float ranges,
// choices and command names are not mixed in, so peers that differ only in those still match.
std::uint32_t NetSchema::Hash() const {
    std::uint32_t h = 2166136261u; // FNV-1a
    auto mix = [&](std::uint32_t byte) { h = (h ^ (byte & 0xff)) * 16777619u; };
    auto mixText = [&](const std::string& s) {
        for (unsigned char c : s) mix(c);
        // Marks where the text ends, as its length is not mixed in.
        mix(0);
    };
    auto mix32 = [&](std::uint32_t v) {
        // Lowest byte first by shifting, so the result does not depend on the machine's byte
        // order.
        for (int i = 0; i < 4; ++i) mix(v >> (8 * i));
    };
    for (const auto& b : behaviours) {
        mixText(b.name);
        mix(b.channel);
        for (const auto& f : b.fields) {
            mix(static_cast<std::uint32_t>(f.kind));
            mix32(f.cap);
        }
    }
    for (const auto& c : commands) {
        mix32(static_cast<std::uint32_t>(c.id));
        mix32(static_cast<std::uint32_t>(c.behaviour));
        mix32(static_cast<std::uint32_t>(c.field));
    }
    return h;
}

// Compares the ids by their unsigned bits, the form in which they travel: -1 arrives as 4294967295
// and still finds its command. The pointer aims into the commands vector, so a later registration
// can invalidate it.
const NetCommandSpec* NetSchema::Command(std::uint32_t wireId) const {
    for (const auto& c : commands)
        if (static_cast<std::uint32_t>(c.id) == wireId) return &c;
    return nullptr;
}

int NetSchema::BehaviourIndex(const std::string& name) const {
    for (size_t i = 0; i < behaviours.size(); ++i)
        if (behaviours[i].name == name) return static_cast<int>(i);
    return -1;
}

// A command tied to a field takes all of that field's rules, range and choices included. Otherwise
// a spec is built from the command's own kind and cap, and the range stays at the wide default.
NetFieldSpec NetSchema::CommandField(const NetCommandSpec& c) const {
    if (c.behaviour >= 0 && c.behaviour < static_cast<int>(behaviours.size()) && c.field >= 0 &&
        c.field < static_cast<int>(behaviours[c.behaviour].fields.size()))
        return behaviours[c.behaviour].fields[c.field];
    NetFieldSpec f;
    f.kind = c.kind;
    f.cap = c.cap;
    return f;
}

std::uint16_t NetMessageType(const NetMessage& m) { return kTypes[m.index()]; }

std::vector<std::uint8_t> EncodeNetMessage(const NetMessage& m, const NetSchema& schema) {
    NetWriter w;
    // Holds the place of the length, which is not known until the body has been written.
    w.U16(0);
    w.U16(NetMessageType(m));
    Encoder e{w, schema};
    // The visitor is passed as an lvalue, so the flag it sets can be read afterwards.
    std::visit(e, m);
    auto& bytes = w.bytes();
    if (!e.ok || bytes.size() > netmsg::kMaxMessage) return {};
    // The length counts what follows the 4 header bytes and is stored low byte first. A 304-byte
    // packet has a body of 300, or 0x012c, stored as 2c 01. The size limit above keeps it within
    // 16 bits.
    const size_t body = bytes.size() - 4;
    bytes[0] = static_cast<std::uint8_t>(body);
    bytes[1] = static_cast<std::uint8_t>(body >> 8);
    // bytes is a reference into the writer, so without the move the vector would be copied.
    return std::move(bytes);
}

// Checks the header, then the body, then that nothing is left over, and the first failure gives
// its text to why. A message comes back only when all three pass, so callers never see a
// half-filled struct.
std::optional<NetMessage> DecodeNetMessage(const std::uint8_t* data, size_t size, const NetSchema& schema,
                                           std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<NetMessage> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!data || size < 4) return fail("shorter than its header");
    if (size > netmsg::kMaxMessage) return fail("longer than a message may be");
    NetReader r(data, size);
    std::uint16_t length = 0, type = 0;
    r.U16(length);
    r.U16(type);
    // size is at least 4 here, so the subtraction cannot wrap. A 10-byte packet has to announce 6.
    if (length != size - 4) return fail("length is not the rest of the packet");
    NetMessage out;
    if (!DecodeBody(type, r, schema, out)) {
        // DecodeBody gives the same false for an unknown type and a bad field, so the type is
        // looked up again just to choose the text.
        bool known = false;
        for (auto t : kTypes) known = known || t == type;
        return fail(known ? "a field is out of its bounds" : "unknown message type");
    }
    if (!r.AtEnd()) return fail("bytes after the message");
    return out;
}

} // namespace engine
