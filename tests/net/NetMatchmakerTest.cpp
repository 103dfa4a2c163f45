// The matchmaker on loopback: create, list, join with the token the host checks, heartbeats and
// expiry, destroy only with the match's token.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/net/NetEnet.h"
#include "platform/net/NetMatchmaker.h"
#include "tests/net/NetLoopback.h"

using namespace engine;
using namespace engine::netmsg;
using namespace net_test;

namespace {

// The matchmaker serviced on its own thread, as its own process would be.
struct RunningMatchmaker {
    NetMatchmaker mm;
    // Written by the test's thread and read by the matchmaker's, so it has to be atomic.
    std::atomic<bool> stop{false};
    std::thread thread;
    // The expiry time is set and the socket opened before the thread starts, so the port can be
    // read as soon as the constructor returns.
    explicit RunningMatchmaker(double expire) {
        mm.expireSeconds = expire;
        std::string err;
        EXPECT_TRUE(mm.Listen("127.0.0.1", 0, err)) << err;
        thread = std::thread([this] {
            while (!stop) mm.Update(2);
        });
    }
    // The thread uses the other members, so it has to be joined before they are destroyed.
    // Destroying a thread that is still joinable would also end the program.
    ~RunningMatchmaker() {
        stop = true;
        thread.join();
    }
};

// A missing reply or one of another type is recorded as a failure and gives a default T, so the
// caller can read its fields without a crash. EXPECT is used because gtest's ASSERT macros can't
// return from a function that has a result.
template <class T>
T Reply(NetMatchClient& c, const NetMessage& request) {
    auto r = c.Request(request);
    EXPECT_TRUE(r && std::holds_alternative<T>(*r));
    return r && std::holds_alternative<T>(*r) ? std::get<T>(*r) : T{};
}

} // namespace

TEST(NetMatchmaker, CreateListJoinAndTheHostChecksTheToken) {
    RunningMatchmaker running(30);
    NetMatchClient hostSide, playerSide;
    std::string err;
    ASSERT_TRUE(hostSide.Connect("127.0.0.1", running.mm.Port(), err)) << err;
    ASSERT_TRUE(playerSide.Connect("127.0.0.1", running.mm.Port(), err)) << err;

    NetSession host(Schema());
    NetConfig config = FastConfig();
    ASSERT_TRUE(host.Host("127.0.0.1", 0, config, "Host", 0, err));
    // The request carries a port but no address, so a session has to be hosted first to have a
    // port to announce.
    auto created = Reply<MatchCreated>(hostSide, CreateMatch{"Evening race", host.Port(), 8});
    ASSERT_TRUE(created.ok);
    EXPECT_NE(created.token, 0u);
    EXPECT_EQ(created.description, "Evening race");
    // The host learns its token only now; from here on it checks it.
    host.Leave();
    NetSession checked(Schema());
    config.token = created.token;
    // Takes over the port that the first session announced, which is free again after Leave, so
    // the match entry stays correct.
    ASSERT_TRUE(checked.Host("127.0.0.1", host.Port(), config, "Host", 0, err)) << err;

    auto list = Reply<MatchList>(playerSide, ListMatches{});
    ASSERT_EQ(list.matches.size(), 1u);
    EXPECT_EQ(list.matches[0].description, "Evening race");
    // The matchmaker supplied this address itself, since the request didn't contain one.
    EXPECT_EQ(netenet::AddressText(list.matches[0].address), "127.0.0.1");
    EXPECT_EQ(list.matches[0].port, checked.Port());

    auto join = Reply<MatchJoin>(playerSide, JoinMatch{list.matches[0].matchId});
    ASSERT_TRUE(join.ok);
    EXPECT_EQ(join.token, created.token);
    EXPECT_FALSE(Reply<MatchJoin>(playerSide, JoinMatch{999}).ok);

    NetSession withToken(Schema()), without(Schema());
    ASSERT_TRUE(withToken.Join(netenet::AddressText(join.address), join.port, FastConfig(), join.token, 1, "P", err));
    ASSERT_TRUE(without.Join("127.0.0.1", join.port, FastConfig(), 0, 1, "Q", err));
    // The two joins differ in their token, so one ending in the lobby and the other closed shows
    // that the token decides.
    ASSERT_TRUE(PumpUntil({&checked, &withToken, &without}, [&] {
        return withToken.phase() == NetSession::Phase::Lobby && without.phase() == NetSession::Phase::Closed;
    }));
    EXPECT_EQ(without.closeReason(), "refused: token");

    // Only the match's own token destroys it.
    // (Requests on one connection are answered in order, so the list follows the destroy.)
    hostSide.Send(DestroyMatch{created.matchId, created.token + 1});
    EXPECT_EQ(Reply<MatchList>(hostSide, ListMatches{}).matches.size(), 1u);
    hostSide.Send(DestroyMatch{created.matchId, created.token});
    EXPECT_EQ(Reply<MatchList>(hostSide, ListMatches{}).matches.size(), 0u);
}

TEST(NetMatchmaker, MatchesWithoutHeartbeatExpireAndFullOnesAreNotListed) {
    RunningMatchmaker running(0.4);
    NetMatchClient c;
    std::string err;
    ASSERT_TRUE(c.Connect("127.0.0.1", running.mm.Port(), err));
    auto kept = Reply<MatchCreated>(c, CreateMatch{"kept", 4000, 4});
    auto dropped = Reply<MatchCreated>(c, CreateMatch{"dropped", 4001, 4});
    auto full = Reply<MatchCreated>(c, CreateMatch{"full", 4002, 2});
    ASSERT_TRUE(kept.ok && dropped.ok && full.ok);
    EXPECT_FALSE(Reply<MatchCreated>(c, CreateMatch{"no port", 0, 4}).ok);
    // Eight rounds of 100 ms last at least 0.8 s, twice the expiry time, while a heartbeat with
    // the right token arrives well within it.
    for (int i = 0; i < 8; ++i) {
        c.Send(Heartbeat{kept.matchId, kept.token, 3});
        // This match stays alive but reports 2 players of 2, so it is left out of the list for
        // being full, not for having expired.
        c.Send(Heartbeat{full.matchId, full.token, 2});
        c.Send(Heartbeat{dropped.matchId, dropped.token + 1, 1}); // a wrong token keeps nothing alive
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.Update();
    }
    auto list = Reply<MatchList>(c, ListMatches{});
    ASSERT_EQ(list.matches.size(), 1u);
    EXPECT_EQ(list.matches[0].description, "kept");
    // The match was created without a player count, so the 3 comes from its heartbeats.
    EXPECT_EQ(list.matches[0].players, 3u);
}
