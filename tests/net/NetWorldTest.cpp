// The world's NetSystem: it follows the host's scene switch, spawns a scene object per car through
// the game's spawner, shows remote cars where their owner drives them, hands received values to the
// car's networked behaviours and removes cars whose players leave.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/net/NetRegistry.h"
#include "platform/net/NetSystem.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetworkTransform.h"
#include "tests/net/NetLoopback.h"

using namespace engine;

namespace {

constexpr std::int32_t kCmdProbe = 777;

// Records what the system calls on it. The value starts at -1, also the fallback given to
// FloatValue, so any other number must have been received.
class Probe : public NetworkBehaviour {
public:
    Probe() : NetworkBehaviour("NetWorldTest_Probe") {}
    void OnStartLocalPlayer() override { ++startedLocal; }
    void OnValuesChanged(std::uint32_t mask) override {
        masks |= mask;
        value = FloatValue(0, -1);
    }
    int startedLocal = 0;
    std::uint32_t masks = 0;
    float value = -1;
};

// Has to run before the session and the client's schema are made. The name must equal the one
// Probe passes to its base class, as it links the two.
void RegisterProbe() {
    NetRegistry::RegisterBehaviour({"NetWorldTest_Probe", 0, {{NetFieldKind::Float, -10, 10, 0, {}}}});
    NetRegistry::RegisterCommand(kCmdProbe, "CmdProbe", "NetWorldTest_Probe", 0);
}

// The host's session advances inside world.Step, while the client has no world and needs its own
// Update. The limit is wall-clock time, but each round steps the world by 1/60 s and sleeps only 2
// ms, so game time can run ahead of it.
bool StepUntil(World& world, NetSession& client, const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        world.Step(1.f / 60);
        client.Update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

TEST(NetWorld, CarsAreSpawnedMovedFedAndRemovedInTheHostsWorld) {
    RegisterProbe();
    World world;
    world.RegisterScene(0, "Start", [](World&) {});
    world.RegisterScene(1, "Track", [](World& w) { w.CreateGameObject("Track Ground"); });
    world.RegisterTemplate("Car", [](World& w) {
        GameObject* go = w.CreateGameObject("Networked Player Car (0)(Clone)");
        go->AddComponent<NetworkTransform>();
        go->AddComponent<Probe>();
        return go;
    });
    world.LoadScene(0);
    world.Step(0);

    auto& net = world.GetOrAddSystem<NetSystem>(world);
    net.SetSpawner([](World& w, const NetObject& o, bool) {
        return w.Instantiate("Car", {o.pose.position[0], o.pose.position[1], o.pose.position[2]}, Quaternion::identity());
    });
    std::string err;
    ASSERT_TRUE(net.Host("127.0.0.1", 0, net_test::FastConfig(), "Host", 0, err)) << err;
    // Built from the same registry as the host's, since a client with other behaviours would be
    // refused.
    NetSession client(NetRegistry::Schema());
    ASSERT_TRUE(client.Join("127.0.0.1", net.session()->Port(), net_test::FastConfig(), 0, 4, "Guest", err)) << err;
    ASSERT_TRUE(StepUntil(world, client, [&] { return net.session()->Players().size() == 2; }));

    net.session()->StartScene("Track");
    ASSERT_TRUE(StepUntil(world, client, [&] {
        return world.activeScene().name == "Track" && client.phase() == NetSession::Phase::Playing;
    }));
    // No world loads a scene for this client, so the test reports it by hand.
    client.SceneReady();
    ASSERT_TRUE(StepUntil(world, client, [&] { return world.FindObjectsOfType<NetworkIdentity>().size() == 2; }));

    Probe* mine = nullptr;
    Probe* theirs = nullptr;
    // Both cars live in the host's world, so both count as server objects, but only the host's own
    // is the local player's.
    for (auto* id : world.FindObjectsOfType<NetworkIdentity>()) {
        (id->isLocalPlayer() ? mine : theirs) = id->GetComponent<Probe>();
        EXPECT_TRUE(id->isServer());
    }
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->startedLocal, 1);
    EXPECT_EQ(theirs->startedLocal, 0);
    EXPECT_EQ(theirs->identity()->car, 4u);
    const std::uint32_t theirId = theirs->netId();

    // The guest drives: its pose and its command reach the host's copy.
    NetPose p = client.Find(theirId)->pose;
    // The condition also does the driving: each round moves the car 0.2 further and repeats the
    // command, until it is past 6 and the value has arrived.
    ASSERT_TRUE(StepUntil(world, client, [&] {
        p.position[2] += 0.2f;
        client.SetPose(theirId, p);
        client.SendCommand(theirId, kCmdProbe, 2.5f);
        return p.position[2] > 6 && theirs->value == 2.5f;
    }));
    // A moving car is shown behind its newest pose, so the target is now held still until the
    // host's copy settles on it.
    p.position[2] = 6.5f;
    ASSERT_TRUE(StepUntil(world, client, [&] {
        client.SetPose(theirId, p);
        return std::fabs(theirs->transform()->position().z - 6.5f) < 0.01f;
    }));
    // Bit 0 stands for field 0, the probe's only value.
    EXPECT_TRUE(theirs->masks & 1u);

    // The host's own car is never moved by the network.
    const Vector3 hostCar = mine->transform()->position();
    // Never true on purpose: this just lets 0.1 s pass, and the result is ignored.
    StepUntil(world, client, [] { return false; }, 0.1);
    EXPECT_EQ(mine->transform()->position().z, hostCar.z);

    client.Leave();
    // The one identity left is the host's own car.
    ASSERT_TRUE(StepUntil(world, client, [&] { return world.FindObjectsOfType<NetworkIdentity>().size() == 1; }));
}
