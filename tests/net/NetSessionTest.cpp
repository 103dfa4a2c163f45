// Sessions on loopback: admission, the lobby, spawning, owner-only commands, replicated values and
// poses, and lossy links.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/net/NetLoopback.h"

using namespace engine;
using namespace net_test;

namespace {

// A host and its clients within one process. The tests advance them with PumpUntil or PumpFor over
// All(), so after an action a test must pump before it looks for the effect elsewhere.
struct Match {
    std::unique_ptr<NetSession> host;
    std::vector<std::unique_ptr<NetSession>> clients;

    // Built anew on each call, host first and then the clients in order of joining, so a client
    // added between two pumps takes part in the next. The pointers own nothing and last only as
    // long as the Match.
    std::vector<NetSession*> All() const {
        std::vector<NetSession*> v{host.get()};
        for (auto& c : clients) v.push_back(c.get());
        return v;
    }

    explicit Match(NetConfig config = FastConfig()) {
        host = std::make_unique<NetSession>(Schema());
        std::string err;
        EXPECT_TRUE(host->Host("127.0.0.1", 0, config, "Host", 0, err)) << err;
        // Sets behaviour 0, field 0, the name in the test schema. Only the host has this handler,
        // so finding "Player 2" on a client shows that the value was replicated.
        host->SetSpawnHandler([](NetSession& s, NetObject& o) {
            s.SetValue(o.netId, 0, 0, std::string("Player ") + std::to_string(o.netId));
        });
    }

    // Returns once joining has begun, not once it is accepted. A refusal shows only after pumping,
    // as the Closed phase, so even clients that will be turned away pass the check in here.
    NetSession& Join(std::uint32_t car, const std::string& name, std::uint64_t token = 0, NetConfig config = FastConfig()) {
        clients.push_back(std::make_unique<NetSession>(Schema()));
        std::string err;
        EXPECT_TRUE(clients.back()->Join("127.0.0.1", host->Port(), config, token, car, name, err)) << err;
        return *clients.back();
    }

    bool AllInLobby(size_t players) {
        return PumpUntil(All(), [&] {
            if (host->Players().size() != players) return false;
            // A client outside the lobby is not compared, so one that was refused does not hold up
            // the others.
            for (auto& c : clients)
                if (c->phase() == NetSession::Phase::Lobby && c->Players().size() != players) return false;
            return true;
        });
    }

    // Starts the scene and reports it loaded everywhere; true once every car is known everywhere.
    bool Play(size_t cars) {
        // The order matters: the host changes scene and reports it loaded, and the clients report
        // only after the change has reached them and they are Playing.
        host->StartScene("Track");
        host->SceneReady();
        bool changed = PumpUntil(All(), [&] {
            for (auto& c : clients)
                if (c->phase() != NetSession::Phase::Playing) return false;
            return true;
        });
        for (auto& c : clients) c->SceneReady();
        // If the scene change timed out, the second wait is skipped. `cars` includes the host's
        // own, so two clients make 3.
        return changed && PumpUntil(All(), [&] {
            for (auto* s : All())
                if (s->Objects().size() != cars) return false;
            return true;
        });
    }

    // Looks in the host's objects, so it is useful only after Play. Connection 0 is the host
    // itself; a result of 0 means that no car was found.
    std::uint32_t CarOf(std::uint32_t connId) const {
        for (const auto& [id, o] : host->Objects())
            if (o.owner == connId) return id;
        return 0;
    }
};

// A missing object gives NaN, which compares unequal to everything, so a pump condition simply
// keeps waiting until the object has appeared. TextOf uses "?" to the same end.
float FloatOf(const NetObject* o, int b, int f) { return o ? std::get<float>(o->values[b][f]) : NAN; }
std::string TextOf(const NetObject* o, int b, int f) { return o ? std::get<std::string>(o->values[b][f]) : "?"; }

} // namespace

TEST(NetSession, EightPlayersJoinAndANinthIsToldTheMatchIsFull) {
    Match m;
    // Cars 1, 2, 3, 0, 1, 2, 3: several players may choose the same one.
    for (int i = 1; i < 8; ++i) m.Join(i % 4, "Guest");
    ASSERT_TRUE(m.AllInLobby(8));
    // Names are the server's: the same wish gives unique names.
    std::set<std::string> names;
    for (const auto& p : m.host->Players()) names.insert(p.name);
    EXPECT_EQ(names.size(), 8u);
    EXPECT_TRUE(names.count("Guest 7"));

    NetSession& ninth = m.Join(0, "Late");
    std::vector<NetEvent> events;
    ASSERT_TRUE(PumpUntil(m.All(), [&] {
        // Events are taken in every round of the pump, so they are collected here to be looked at
        // afterwards.
        auto e = ninth.TakeEvents();
        events.insert(events.end(), e.begin(), e.end());
        return ninth.phase() == NetSession::Phase::Closed;
    }));
    ASSERT_TRUE(HasEvent(events, NetEventKind::Rejected));
    EXPECT_EQ(events.front().reject, NetReject::Full);
    EXPECT_EQ(m.host->Players().size(), 8u);
}

TEST(NetSession, HandshakeRefusesWrongTokenOtherBehavioursAndRunningMatches) {
    NetConfig config = FastConfig();
    config.token = 0x1234;
    Match m(config);
    NetSession& good = m.Join(1, "Good", 0x1234);
    NetSession& badToken = m.Join(1, "Bad", 0x9999);
    // Joined by hand because Match::Join uses the plain schema. Only the name of one behaviour
    // differs and the token is right, so the schema alone can be the reason for the refusal.
    m.clients.push_back(std::make_unique<NetSession>([] {
        NetSchema s = Schema();
        s.behaviours[1].name = "Other_SyncData";
        return s;
    }()));
    std::string err;
    ASSERT_TRUE(m.clients.back()->Join("127.0.0.1", m.host->Port(), FastConfig(), 0x1234, 0, "Odd", err));
    NetSession& badSchema = *m.clients.back();
    ASSERT_TRUE(PumpUntil(m.All(), [&] {
        return good.phase() == NetSession::Phase::Lobby && badToken.phase() == NetSession::Phase::Closed &&
               badSchema.phase() == NetSession::Phase::Closed;
    }));
    EXPECT_EQ(badToken.closeReason(), "refused: token");
    EXPECT_EQ(badSchema.closeReason(), "refused: behaviours");

    m.host->StartScene("Track");
    // Token and schema are both right this time, which leaves the running match as the only ground
    // for refusal.
    NetSession& late = m.Join(0, "Late", 0x1234);
    ASSERT_TRUE(PumpUntil(m.All(), [&] { return late.phase() == NetSession::Phase::Closed; }));
    EXPECT_EQ(late.closeReason(), "refused: in progress");
}

TEST(NetSession, EveryoneReadyStartsTheSceneAndEachCarIsSpawnedWithItsOwnersChoice) {
    NetConfig config = FastConfig();
    // With a play scene set, the host changes scene by itself once all are ready; StartScene is
    // not called in this test.
    config.playScene = "Track";
    Match m(config);
    m.host->SetReady(true);
    m.Join(3, "A");
    m.Join(5, "B");
    ASSERT_TRUE(m.AllInLobby(3));
    // The host is ready but the two clients are not, so nothing may have started yet.
    EXPECT_EQ(m.host->phase(), NetSession::Phase::Lobby);
    m.clients[0]->SetReady(true);
    m.clients[1]->SetReady(true);
    ASSERT_TRUE(PumpUntil(m.All(), [&] { return m.clients[1]->phase() == NetSession::Phase::Playing; }));
    std::vector<NetEvent> events = m.clients[1]->TakeEvents();
    bool sawScene = false;
    for (auto& e : events) sawScene = sawScene || (e.kind == NetEventKind::SceneChange && e.text == "Track");
    EXPECT_TRUE(sawScene);
    m.host->SceneReady();
    for (auto& c : m.clients) c->SceneReady();
    ASSERT_TRUE(PumpUntil(m.All(), [&] {
        for (auto* s : m.All())
            if (s->Objects().size() != 3) return false;
        return true;
    }));
    for (auto* s : m.All()) {
        for (const auto& [id, o] : s->Objects()) {
            // Owner 0 is the host with car 0, the first client chose 3 and the second 5. The id is
            // asked of the client because the order of arrival decides it.
            EXPECT_EQ(o.car, o.owner == 0 ? 0u : o.owner == m.clients[0]->LocalConnId() ? 3u : 5u);
            EXPECT_EQ(TextOf(&o, 0, 0), "Player " + std::to_string(id));
        }
    }
}

TEST(NetSession, CommandsChangeOnlyTheSendersOwnCarAndReachEveryone) {
    Match m;
    NetSession& a = m.Join(1, "A");
    NetSession& b = m.Join(2, "B");
    ASSERT_TRUE(m.AllInLobby(3));
    ASSERT_TRUE(m.Play(3));
    const std::uint32_t carA = m.CarOf(a.LocalConnId()), carB = m.CarOf(b.LocalConnId()), hostCar = m.CarOf(0);
    EXPECT_TRUE(a.SendCommand(carA, kCmdSteer, 1.f));
    EXPECT_TRUE(a.SendCommand(carA, kCmdGear, std::string("R")));
    EXPECT_TRUE(a.SendCommand(carA, kCmdRpm, 99999.f)); // clamped by the field's rules
    // Refused on the sending side, as is the unknown gear below. Neither reaches the host, which
    // is why its violations stay at 0.
    EXPECT_FALSE(a.SendCommand(carB, kCmdSteer, 1.f));  // not a's car
    EXPECT_FALSE(a.SendCommand(carA, kCmdGear, std::string("X")));
    EXPECT_TRUE(m.host->SendCommand(hostCar, kCmdThrottle, -0.3f)); // the host's own car: no message
    // Waits for all of the values together: b sees a's steering, gear and rpm, the last as 20000
    // instead of 99999, and a sees the host's throttle.
    ASSERT_TRUE(PumpUntil(m.All(), [&] {
        return FloatOf(b.Find(carA), 1, 0) == 1.f && TextOf(b.Find(carA), 1, 2) == "R" &&
               FloatOf(a.Find(hostCar), 1, 1) == -0.3f && FloatOf(b.Find(carA), 1, 3) == 20000.f;
    }));
    EXPECT_EQ(FloatOf(m.host->Find(carB), 1, 0), 0.f);
    // Steering, gear and rpm; the two refused commands are not counted.
    EXPECT_EQ(a.Stats().commandsSent, 3u);
    EXPECT_EQ(m.host->Stats().violations, 0u);

    // Unchanged values are not sent again.
    a.SendCommand(carA, kCmdSteer, 1.f);
    PumpFor(m.All(), 0.1);
    EXPECT_EQ(a.Stats().commandsSent, 3u);
}

TEST(NetSession, PosesAreRelayedAndInterpolatedButATeleportIsRefused) {
    Match m;
    NetSession& a = m.Join(1, "A");
    NetSession& b = m.Join(2, "B");
    ASSERT_TRUE(m.AllInLobby(3));
    ASSERT_TRUE(m.Play(3));
    const std::uint32_t carA = m.CarOf(a.LocalConnId());
    // Starts from the spawned pose, so that the first step is a small move and not a jump.
    NetPose p = a.Find(carA)->pose;
    for (int i = 0; i < 30; ++i) {
        p.position[2] += 0.5f; // 30 m/s at 60 Hz
        a.SetPose(carA, p);
        PumpFor(m.All(), 1.0 / 60);
    }
    ASSERT_TRUE(PumpUntil(m.All(), [&] { return std::fabs(b.Find(carA)->pose.position[2] - p.position[2]) < 0.01f; }));
    NetPose mid;
    // At 30 m/s the car covers 3 m in 0.1 s, so the pose must lie behind the newest one, but by
    // less than 10.
    ASSERT_TRUE(b.InterpolatedPose(carA, 0.1, mid));
    EXPECT_LT(mid.position[2], p.position[2]);
    EXPECT_GT(mid.position[2], p.position[2] - 10);

    NetPose jump = p;
    jump.position[0] += 5000;
    a.SetPose(carA, jump);
    PumpFor(m.All(), 0.2);
    // The host keeps the last accepted position, and the single jump counts as a single violation.
    EXPECT_NEAR(m.host->Find(carA)->pose.position[0], p.position[0], 0.01f);
    EXPECT_EQ(m.host->Stats().violations, 1u);
}

TEST(NetSession, TenPercentLossStillConverges) {
    Match m;
    // Set before anyone joins, so the handshake and the lobby have to cope with loss as well. Each
    // session gets a seed of its own.
    m.host->SetLoss(0.10, 7);
    NetSession& a = m.Join(1, "A");
    NetSession& b = m.Join(2, "B");
    a.SetLoss(0.10, 8);
    b.SetLoss(0.10, 9);
    ASSERT_TRUE(m.AllInLobby(3));
    ASSERT_TRUE(m.Play(3));
    const std::uint32_t carA = m.CarOf(a.LocalConnId());
    NetPose p = a.Find(carA)->pose;
    const char* gears[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 120; ++i) {
        p.position[0] += 0.3f;
        a.SetPose(carA, p);
        a.SendCommand(carA, kCmdSteer, std::sin(i * 0.1f));
        // i / 30 runs from 0 to 3 over the 120 rounds, so the gear changes at rounds 30, 60 and 90
        // and ends at "4".
        a.SendCommand(carA, kCmdGear, std::string(gears[i / 30]));
        PumpFor(m.All(), 1.0 / 60);
    }
    // Sent once only: if it is lost, the session itself has to see that it arrives.
    a.SendCommand(carA, kCmdSteer, 0.25f);
    // The last pose is repeated every tick, as a car at rest would; the reliable values get through.
    EXPECT_TRUE(PumpUntil(m.All(), [&] {
        a.SetPose(carA, p);
        const NetObject* seen = b.Find(carA);
        return seen && std::fabs(seen->pose.position[0] - p.position[0]) < 0.01f && FloatOf(seen, 1, 0) == 0.25f &&
               TextOf(seen, 1, 2) == "4";
    }, 10));
    // Shows that messages really were dropped, without which the test would prove nothing.
    EXPECT_GT(m.host->Stats().injectedLoss + a.Stats().injectedLoss + b.Stats().injectedLoss, 10u);
    // Gaps left by lost poses must not be taken for teleports.
    EXPECT_EQ(m.host->Stats().violations, 0u);
}

TEST(NetSession, ALeavingClientsCarGoesAndALeavingHostEndsTheMatchForEveryone) {
    Match m;
    NetSession& a = m.Join(1, "A");
    NetSession& b = m.Join(2, "B");
    ASSERT_TRUE(m.AllInLobby(3));
    ASSERT_TRUE(m.Play(3));
    // Empties the list, so that the Despawned event found later can only come from a's departure.
    b.TakeEvents();
    a.Leave();
    ASSERT_TRUE(PumpUntil(m.All(), [&] { return b.Objects().size() == 2 && m.host->Players().size() == 2; }));
    EXPECT_TRUE(HasEvent(b.TakeEvents(), NetEventKind::Despawned));
    m.host->Leave();
    ASSERT_TRUE(PumpUntil(m.All(), [&] { return b.phase() == NetSession::Phase::Closed; }));
    EXPECT_EQ(b.closeReason(), "the host left");
}
