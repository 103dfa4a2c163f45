// The lobby in the garage's multiplayer window: host, see who joins, get ready, go racing; a failed
// match creation and leaving the garage end the session with a reason the peers hear.
#include <chrono>
#include <thread>

#include "platform/net/NetRegistry.h"
#include "platform/net/NetSystem.h"
#include "platform/net/NetworkIdentity.h"
#include "racing/garage/KitNames.h"
#include "racing/network/Mako_NetworkLobbyManager.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

class NetworkLobbyTest : public GarageTest {
protected:
    NetworkLobbyTest() : guest(engine::NetRegistry::Schema()) {
        Open();
        lobby = world.Find(kNetworkManager)->GetComponent<Mako_NetworkLobbyManager>();
        lobby->port = 0; // any free port, so parallel runs never collide
        lobby->timeoutMs = 2000;
        gm->Button_Play(); // from the main menu into the garage, then its online window
        Frames(1);
        gm->Button_MultiplayerGame();
        Frames(1);
    }
    bool Until(const std::function<bool()>& done, double seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            guest.Update();
            world.Step(1.f / 60);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return false;
    }
    std::string Shown(const char* name) {
        engine::GameObject* go = world.Find(name);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "(none)";
    }
    engine::NetSession* Session() { return world.GetSystem<engine::NetSystem>()->session(); }
    // The lobby's buttons that are usable now, by their last word.
    std::string UsableButtons() const {
        std::string out;
        for (const char* b : {"Lobby Host", "Lobby Join", "Lobby Ready", "Lobby Leave"})
            if (Usable(b)) out += (out.empty() ? "" : " ") + std::string(b + 6);
        return out;
    }

    Mako_NetworkLobbyManager* lobby = nullptr;
    engine::NetSession guest;
};

TEST_F(NetworkLobbyTest, HostingShowsWhoJoinsAndEveryoneReadyStartsTheNetworkRace) {
    EXPECT_EQ(keys::GameMode.Get(), keys::kMultiplayer);
    EXPECT_EQ(Shown("Lobby Status"), "Not connected");
    EXPECT_EQ(UsableButtons(), "Host Join") << "nothing to get ready for or leave yet";
    keys::VehicleNumber.Set(1); // the last car bought races
    Press("Lobby Host");
    ASSERT_NE(Session(), nullptr);
    ASSERT_TRUE(Session()->IsServer());
    EXPECT_EQ(UsableButtons(), "Ready Leave") << "hosting: no second match to host or join";
    std::string err;
    ASSERT_TRUE(guest.Join("127.0.0.1", Session()->Port(), engine::NetConfig{}, 0, 2, "Rosa", err)) << err;
    ASSERT_TRUE(Until([&] { return Shown("Lobby Status").find("2 of 8 players") != std::string::npos; })) << Shown("Lobby Status");
    const std::string players = Shown("Lobby Players");
    EXPECT_NE(players.find("Rosa"), std::string::npos) << players;
    EXPECT_NE(players.find("(you)"), std::string::npos) << players;
    EXPECT_EQ(Session()->Players()[0].car, 1u);

    Press("Lobby Ready");
    ASSERT_TRUE(Until([&] { return Shown("Lobby Players").find("READY") != std::string::npos; }));
    EXPECT_EQ(world.activeScene().name, "Garage"); // not everyone is ready yet
    guest.SetReady(true);
    ASSERT_TRUE(Until([&] { return world.activeScene().name == "Network Race" && guest.phase() == engine::NetSession::Phase::Playing; }));
    guest.SceneReady();
    ASSERT_TRUE(Until([&] { return world.FindObjectsOfType<engine::NetworkIdentity>().size() == 2; }));
    // The lobby manager came along (kept across loads); the garage's window did not.
    EXPECT_NE(world.Find(kNetworkManager), nullptr);
}

TEST_F(NetworkLobbyTest, AFailedMatchCreationLeavesNoHostAndSaysSo) {
    lobby->OnMatchCreate(false, "Street race", {});
    Frames(1);
    EXPECT_EQ(Shown("Lobby Status"), "Create failed: the matchmaker did not take the match");
    EXPECT_FALSE(world.GetSystem<engine::NetSystem>()->Active());
}

TEST_F(NetworkLobbyTest, LeavingTheGarageThroughItsReloadEndsTheMatchAndTellsThePeers) {
    Press("Lobby Host");
    std::string err;
    ASSERT_TRUE(guest.Join("127.0.0.1", Session()->Port(), engine::NetConfig{}, 0, 0, "Rosa", err)) << err;
    ASSERT_TRUE(Until([&] { return guest.phase() == engine::NetSession::Phase::Lobby; }));
    gm->ReloadGarageScene();
    ASSERT_TRUE(Until([&] { return guest.phase() == engine::NetSession::Phase::Closed; }));
    EXPECT_EQ(guest.closeReason(), "the host left");
    EXPECT_EQ(keys::HOSTDROP.Get(), keys::kSceneReloaded);
    // The garage made a fresh lobby manager, ready to host again.
    Frames(2);
    ASSERT_NE(world.Find(kNetworkManager), nullptr);
    EXPECT_EQ(world.Find(kNetworkManager)->GetComponent<Mako_NetworkLobbyManager>()->status(), "Not connected");
    EXPECT_FALSE(world.GetSystem<engine::NetSystem>()->Active());
}

} // namespace
} // namespace racing::testing
