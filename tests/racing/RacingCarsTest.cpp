// The kit's cars: four distinct models whose colourable parts each draw with their own material,
// shared by a car's garage model and its race car; a race car drives as a sports car.
#include "platform/physics/Rigidbody.h"
#include <set>

#include "platform/input/Input.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SportsCars.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

TEST_F(GarageTest, EveryCarHasItsPartsOnMaterialsOfItsOwn) {
    Open();
    const PlayableVehicles& pv = PlayableVehicles::Shared();
    std::set<std::pair<float, float>> shapes;
    for (int v = 0; v < pv.numberOfCars; ++v) {
        SCOPED_TRACE(v);
        const auto i = static_cast<size_t>(v);
        engine::GameObject* car = world.Instantiate(pv.vehicles[i], {10.f * static_cast<float>(v), 1, 30}, engine::Quaternion::identity());
        ASSERT_NE(car, nullptr);
        auto material = [&](const char* part) {
            engine::Transform* t = car->transform()->Find(part);
            return t ? t->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial : nullptr;
        };
        EXPECT_EQ(material("Body"), pv.carMaterial[i]);
        EXPECT_EQ(material("Glass"), pv.glassMaterial[i]);
        EXPECT_EQ(material("Brake Light"), pv.brakeMaterial[i]);
        int rims = 0;
        for (const char* wheel : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}) {
            engine::Transform* rim = car->transform()->Find(wheel)->Find("Rim");
            ASSERT_NE(rim, nullptr) << wheel;
            rims += rim->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial == pv.rimMaterial[i];
        }
        EXPECT_EQ(rims, 4);
        EXPECT_EQ(gm->sceneCarModel[i]->transform()->Find("Body")->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial,
                  pv.carMaterial[i])
            << "the garage model and the race car share their paint";
        const engine::Mesh* body = car->transform()->Find("Body")->gameObject()->GetComponent<engine::MeshFilter>()->mesh();
        shapes.insert({body->boundsMax().z - body->boundsMin().z, body->boundsMax().y});
    }
    EXPECT_EQ(shapes.size(), 4u) << "four models of their own length and height";
}

TEST_F(GarageTest, ARaceCarDrivesLikeASportsCar) {
    keys::CURRENTVERSION.Set("1.04");
    Open();
    ASSERT_TRUE(world.LoadScene("0City Circuit"));
    world.StepSeconds(3.5, 0.02f); // on the grid, settled, and the countdown over
    engine::GameObject* car = world.Find("Player"); // the race names the car after its racer
    ASSERT_NE(car, nullptr);
    auto* drive = car->GetComponent<engine::VehicleController>();
    ASSERT_NE(drive, nullptr);
    EXPECT_GT(drive->maxSpeed, 150.f);
    // Out past the circuit's barriers, on open ground.
    auto* body = car->GetComponent<engine::Rigidbody>();
    body->SetPosition({-250, 0.6f, -470});
    body->SetRotation(engine::Quaternion::Euler(0, 90, 0));
    world.StepSeconds(0.5, 0.02f);
    engine::Input::SetAxis("Vertical", 1.f);
    world.StepSeconds(6.0, 0.02f);
    engine::Input::ClearAxis("Vertical");
    EXPECT_GT(drive->speed, 80.f) << "a sports car, far past a tractor's 15 km/h";
    EXPECT_GT(drive->currentGear, 0) << "it has gone up through its gears";
}

TEST_F(GarageTest, TheGlowRestartsOnlyWhenItsColourChanges) {
    keys::CURRENTVERSION.Set("1.04");
    Open();
    Press("Play Button");
    Press("Option Neon");
    engine::ParticleSystem* glow = gm->sceneCarGlowLight[0];
    Frames(20);
    ASSERT_GT(glow->particleCount(), 5);
    Frames(5); // sliders unchanged: no restart, the glow keeps its particles
    EXPECT_GT(glow->particleCount(), 5);
    world.Find("redGlowSlider")->GetComponent<engine::Slider>()->SetValue(0.7f);
    gm->GlowColor(); // the frame's preview: a new colour restarts the particles
    EXPECT_EQ(glow->particleCount(), 0);
    EXPECT_EQ(glow->startColor, (engine::Color{0.7f, 0, 0, 0.1f}));
}

} // namespace
} // namespace racing::testing
