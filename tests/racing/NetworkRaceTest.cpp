// The networked race in the host's world, with a second player on a loopback session: the remote
// car's wheels, brake light and name follow what its owner sends, and nothing else does.
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/net/NetRegistry.h"
#include "platform/net/NetSystem.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/render/Material.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/network/Mako_BrakeLight.h"
#include "racing/network/Mako_NetworkWheels.h"
#include "racing/network/Mako_PlayerName.h"
#include "racing/network/Mako_SyncData.h"
#include "racing/race/Mako_IKDriver.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

using Clock = std::chrono::steady_clock;

class NetworkRaceTest : public GarageTest {
protected:
    NetworkRaceTest() : guest(engine::NetRegistry::Schema()) {
        world.LoadScene("Garage");
        Frames(2);
        keys::GameMode.Set(keys::kMultiplayer); // as the multiplayer window sets it (after the garage's start-up)
        net = &world.GetOrAddSystem<engine::NetSystem>(world);
        engine::NetConfig config;
        config.timeoutMs = 2000;
        config.tickRate = 60;
        std::string err;
        EXPECT_TRUE(net->Host("127.0.0.1", 0, config, "Host", 0, err)) << err;
        EXPECT_TRUE(guest.Join("127.0.0.1", net->session()->Port(), config, 0, 2, "Guest", err)) << err;
        EXPECT_TRUE(Until([&] { return net->session()->Players().size() == 2; }));
        net->session()->StartScene("Network Race");
        EXPECT_TRUE(Until([&] { return guest.phase() == engine::NetSession::Phase::Playing; }));
        guest.SceneReady();
        EXPECT_TRUE(Until([&] { return world.FindObjectsOfType<engine::NetworkIdentity>().size() == 2 && guest.Objects().size() == 2; }));
        for (auto* id : world.FindObjectsOfType<engine::NetworkIdentity>()) (id->isLocalPlayer() ? mine : theirs) = id->gameObject();
        theirId = theirs->GetComponent<engine::NetworkIdentity>()->netId;
    }

    // Frames of 1/60 s at wall-clock pace, with the guest serviced in between.
    bool Until(const std::function<bool()>& done, double seconds = 5) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            Step();
            if (done()) return true;
        }
        return false;
    }
    void Step() {
        guest.Update();
        world.Step(1.f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void For(double seconds) {
        Until([] { return false; }, seconds);
    }
    // The guest's driving, as its own Mako_SyncData would send it.
    void Drive(float steer, float pedal, const std::string& gear, float rpm) {
        guest.SendCommand(theirId, CmdHorizontalValue, steer);
        guest.SendCommand(theirId, CmdVerticalValue, pedal);
        guest.SendCommand(theirId, CmdGearStringValue, gear);
        guest.SendCommand(theirId, CmdWheelRPMValue, rpm);
    }
    engine::Color Light(engine::GameObject* car) {
        auto* b = car->GetComponentInChildren<Mako_BrakeLight>();
        return b && b->brakeMaterial ? b->brakeMaterial->emission : engine::Color{-1, -1, -1, -1};
    }
    float Yaw(engine::Transform* t) {
        float y = t->localEulerAngles().y;
        return y > 180 ? y - 360 : y;
    }

    engine::NetSystem* net = nullptr;
    engine::NetSession guest;
    engine::GameObject* mine = nullptr;
    engine::GameObject* theirs = nullptr;
    std::uint32_t theirId = 0;
};

TEST_F(NetworkRaceTest, TheGuestsSteeringTurnsItsFrontWheelsAndItsWheelSpeedSpinsThem) {
    auto* wheels = theirs->GetComponent<Mako_NetworkWheels>();
    ASSERT_NE(wheels, nullptr);
    ASSERT_EQ(wheels->frontWheels.size(), 2u);
    EXPECT_FALSE(theirs->GetComponent<engine::VehicleController>()->enabled()); // it follows its owner, not our keys
    EXPECT_TRUE(mine->GetComponent<engine::VehicleController>()->enabled());
    const float rest = Yaw(wheels->frontWheels[0].get());
    Drive(1, 0, "1", 600);
    ASSERT_TRUE(Until([&] { return theirs->GetComponent<Mako_SyncData>()->horizontalInput == 1.f; }));
    For(0.5);
    EXPECT_NEAR(Yaw(wheels->frontWheels[0].get()), rest + 45, 1);
    EXPECT_NEAR(Yaw(wheels->frontWheels[1].get()), rest + 45, 1);
    // 600 RPM spins the rims 5 × 600 = 3000 degrees a second: 50 degrees in a frame of 1/60 s.
    engine::Transform* rim = wheels->frontWheelsChild[0].get();
    ASSERT_NE(rim, nullptr);
    const engine::Quaternion before = rim->localRotation;
    world.Step(1.f / 60);
    const float turned = engine::Quaternion::Angle(before, rim->localRotation);
    EXPECT_NEAR(turned, 50, 1);
    // The host's own car is left to its controller.
    auto* own = mine->GetComponent<Mako_NetworkWheels>();
    EXPECT_NEAR(Yaw(own->frontWheels[0].get()), rest, 1);
}

TEST_F(NetworkRaceTest, TheGuestsDriverTurnsTheWheelAndShiftsAsTheGuestDoes) {
    auto* driver = theirs->GetComponentInChildren<Mako_IKDriver>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->source(), Mako_IKDriver::Source::Remote);
    EXPECT_EQ(mine->GetComponentInChildren<Mako_IKDriver>()->source(), Mako_IKDriver::Source::Player);
    Drive(-1, 0, "1", 0);
    ASSERT_TRUE(Until([&] { return driver->horizontalInput == -1.f; }));
    For(0.5);
    EXPECT_NEAR(engine::Mathf::DeltaAngle(driver->steeringWheel->localEulerAngles().z, driver->steeringWheelRotation), 0, 1)
        << "turned fully left";
    EXPECT_NEAR(driver->lookTargetPosX, driver->maxLookLeft, 1e-4f);
    Drive(-1, 0, "2", 0);
    ASSERT_TRUE(Until([&] { return driver->gearString == "2"; }));
    EXPECT_EQ(driver->rightHandObj.get(), driver->shiftObj.get());
}

TEST_F(NetworkRaceTest, TheBrakeLightShowsBrakingAndReversingAndGoesOffHalfASecondAfter) {
    Drive(0, -0.3f, "1", 0);
    ASSERT_TRUE(Until([&] { return Light(theirs).r == 1.f; }));
    EXPECT_NEAR(Light(theirs).g, 26.f / 255, 1e-3);
    Drive(0, -0.3f, "R", 0);
    ASSERT_TRUE(Until([&] { return std::fabs(Light(theirs).r - 242.f / 255) < 1e-3; }));
    for (int i = 0; i < 40; ++i) Step(); // braking for longer than the light's delay
    Drive(0, 0, "R", 0);
    ASSERT_TRUE(Until([&] { return theirs->GetComponent<Mako_SyncData>()->verticalInput == 0.f; }));
    const double released = world.time.time;
    EXPECT_NE(Light(theirs).r, 0.f);
    ASSERT_TRUE(Until([&] { return Light(theirs).r == 0.f; }));
    EXPECT_NEAR(world.time.time - released, 0.5, 0.03); // game time
    // The light of the car driven here is the car's own business.
    EXPECT_TRUE(mine->GetComponentInChildren<Mako_BrakeLight>()->localPlayer);
}

TEST_F(NetworkRaceTest, CarsAreNamedByTheServerWhateverTheGuestClaimsAndValuesStayInTheirRules) {
    const std::string ownName = CarName(mine->GetComponent<engine::NetworkIdentity>()->netId);
    const std::string theirName = CarName(theirId);
    ASSERT_TRUE(Until([&] { return mine->name == ownName && theirs->name == theirName; }));
    guest.SendCommand(theirId, CmdTellServerMyIdentity, ownName); // claims the host's name
    Drive(0, 0, "N", 1e6f);
    auto* sync = theirs->GetComponent<Mako_SyncData>();
    ASSERT_TRUE(Until([&] { return sync->wheelRPM == kMaxWheelRPM; }));
    For(0.2);
    EXPECT_EQ(theirs->name, theirName);
    EXPECT_EQ(theirs->GetComponent<Mako_PlayerName>()->playerName, theirName);
    // Values outside their rules never leave the guest.
    EXPECT_FALSE(guest.SendCommand(theirId, CmdHorizontalValue, std::nanf("")));
    EXPECT_FALSE(guest.SendCommand(theirId, CmdGearStringValue, std::string("Reverse")));
    EXPECT_EQ(net->session()->Stats().violations, 0u);
}

TEST_F(NetworkRaceTest, WhenTheHostGoesTheGuestIsToldAndWhenTheGuestGoesItsCarGoes) {
    guest.Leave();
    ASSERT_TRUE(Until([&] { return world.FindObjectsOfType<engine::NetworkIdentity>().size() == 1; }));
    EXPECT_NE(mine->GetComponent<engine::NetworkIdentity>(), nullptr);
    // The host leaving (the LEAVE button) ends its own race too: back to the garage, saying why.
    ASSERT_TRUE(world.Find("Leave Button"));
    Press("Leave Button");
    ASSERT_TRUE(Until([&] { return world.activeScene().name == "Garage"; }));
    EXPECT_EQ(keys::HOSTDROP.Get(), "left");
}

} // namespace
} // namespace racing::testing
