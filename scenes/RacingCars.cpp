/*
 * Registers the factories that build the player's and the computer racers' cars when a world asks
 * for them. Both kinds go through MakeDrivable and AddDriver, then part ways: the player's car
 * gets an engine sound and a glow, the opponent's a route follower, a computer driver and
 * Mako_AIHelper. The numbers are read once at registration and held by the factories, while the
 * player's materials and glow are looked up in PlayableVehicles at each build. Changes to those
 * records therefore show on the next car built.
 */
#include "scenes/RacingCars.h"

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/SportsCars.h"
#include "platform/vehicle/ComputerDriver.h"
#include "platform/vehicle/RouteFollower.h"
#include "platform/vehicle/VehicleController.h"
#include "racing/race/Mako_AIHelper.h"
#include "scenes/FarmDataFile.h"
#include "scenes/RacingDriver.h"
#include "platform/vehicle/VehicleSounds.h"
#include "racing/garage/PlayableVehicles.h"

namespace racing {
namespace {

// Sports-car driving: light, quick through its gears, sharp on the wheel.
void MakeDrivable(engine::GameObject* car, engine::CarModel model, const CarTuning& t, float topSpeed, float torque) {
    // The tuning is shared by player and opponent cars alike; only the top speed and torque arrive
    // separately, since they differ between the player's cars.
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->mass = t.mass;
    body->centerOfMass = t.centerOfMass;
    if (t.interpolate) body->interpolation = engine::RigidbodyInterpolation::Interpolate;
    auto* box = car->AddComponent<engine::BoxCollider>();
    box->center = t.colliderCenter;
    box->size = t.colliderSize;
    auto* drive = car->AddComponent<engine::VehicleController>();
    drive->maxSpeed = topSpeed;
    drive->engineTorque = torque;
    drive->minEngineRPM = t.minEngineRPM;
    drive->maxEngineRPM = t.maxEngineRPM;
    drive->gearRatios = t.gearRatios;
    drive->reverseGearRatio = t.reverseGearRatio;
    drive->finalDriveRatio = t.finalDriveRatio;
    drive->brakeForce = t.brakeForce;
    drive->maxSteerAngle = t.maxSteerAngle;
    drive->steerSpeed = t.steerSpeed;
    drive->suspensionRestLength = t.suspensionRestLength;
    drive->suspensionStiffness = t.suspensionStiffness;
    drive->suspensionDamping = t.suspensionDamping;
    drive->tyreGrip = t.tyreGrip;
    drive->shiftDelay = t.shiftDelay;
    // Wheels are found as children by these exact names. A name the model lacks is skipped,
    // leaving the car with fewer wheels and no error.
    for (const char* name : {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"}) {
        engine::Transform* w = car->transform()->Find(name);
        if (!w) continue;
        engine::VehicleWheel wheel;
        wheel.wheel = w;
        wheel.radius = engine::SportsCars::WheelRadius(model);
        // Character 6 is the axle letter: "Wheel FR" has 'F' there and steers, "Wheel RL" has 'R'
        // and drives. The side letter at position 7 plays no part, so new wheel names must keep
        // this layout.
        wheel.steer = name[6] == 'F' ? 1.f : 0.f;
        wheel.power = name[6] == 'R'; // rear-wheel drive
        drive->wheels.push_back(wheel);
    }
}

// The engine note, higher and wider-ranging than a tractor's.
void AddEngineSound(engine::GameObject* car) {
    // Synthesised when the first car needs it and then shared, so further cars add only their own
    // source.
    static const engine::AudioClipPtr hum = engine::AudioClip::Synth("engine");
    auto* source = car->AddComponent<engine::AudioSource>();
    source->clip = hum;
    source->loop = true;
    source->spatialBlend = 1;
    source->minDistance = 12;
    auto* sounds = car->AddComponent<engine::VehicleSounds>();
    sounds->engineSound = source;
    sounds->idlePitch = 0.9f;
    sounds->maxPitch = 2.6f;
    sounds->idleVolume = 0.3f;
    sounds->fullVolume = 0.8f;
}

} // namespace

engine::ParticleSystem* AddGlow(engine::World& world, engine::Transform* car, const GlowLook& look, engine::Color start) {
    engine::GameObject* go = world.CreateGameObject("Neon Glow");
    go->transform()->SetParent(car, false);
    // The position is local to the car, so `height` is measured from the car's origin and the glow
    // moves along with it.
    go->transform()->localPosition = {0, look.height, 0};
    auto* glow = go->AddComponent<engine::ParticleSystem>();
    glow->shape = engine::ParticleShape::Sphere;
    glow->shapeRadius = look.radius;
    glow->emissionRate = look.emissionRate;
    glow->maxParticles = look.maxParticles;
    glow->startLifetime = look.lifetime;
    glow->startSpeed = look.speed;
    glow->startSize = look.size;
    glow->endSizeMultiplier = 1.3f;
    glow->startColor = start;
    // Same colour at zero alpha, so particles fade out without shifting hue. Code that recolours
    // the glow later must change both ends.
    glow->endColor = {start.r, start.g, start.b, 0.f};
    glow->additive = true;
    glow->randomness = 0.3f;
    return glow;
}

// How the computer racers drive and sense (data/racing/race.json).
struct HelperNumbers {
    // ReadComputerRacer overwrites every one of these, so editing a default here does not change
    // the registered opponents; edit the data file instead.
    float forwardHitLength = 12, sideHitLength = 4, leftAngleDegree = -25, rightAngleDegree = 25, rotationSpeed = 30,
          resetAfter = 12, respawnYOffset = 0;
    std::string avoidTagName;
};
// One set of numbers serves all opponents; `pace` alone varies between them, and it may be empty.
struct ComputerRacer {
    HelperNumbers helper;
    float steerGain = 1.6f, cornerSpeed = 55, brakeLookAhead = 35, sharpBend = 80, lookAhead = 8, lookAheadPerSpeed = 0.45f;
    std::vector<float> pace;
};

// Lengths, gains and times go through FloatAbove0. The angles, rotation speed, respawn offset and
// lookAheadPerSpeed use plain Float, because zero or a negative can be meaningful there, as in a
// left angle of -25.
ComputerRacer ReadComputerRacer() {
    const farm::DataFile file("racing/race.json");
    const farm::DataEntry h = file.root()["helper"], d = file.root()["driver"];
    ComputerRacer c;
    c.helper.forwardHitLength = h["forwardHitLength"].FloatAbove0();
    c.helper.sideHitLength = h["sideHitLength"].FloatAbove0();
    c.helper.leftAngleDegree = h["leftAngleDegree"].Float();
    c.helper.rightAngleDegree = h["rightAngleDegree"].Float();
    c.helper.avoidTagName = h["avoidTagName"].Text();
    c.helper.rotationSpeed = h["rotationSpeed"].Float();
    c.helper.resetAfter = h["resetAfter"].FloatAbove0();
    c.helper.respawnYOffset = h["respawnYOffset"].Float();
    c.steerGain = d["steerGain"].FloatAbove0();
    c.cornerSpeed = d["cornerSpeed"].FloatAbove0();
    c.brakeLookAhead = d["brakeLookAhead"].FloatAbove0();
    c.sharpBend = d["sharpBend"].FloatAbove0();
    c.lookAhead = d["lookAhead"].FloatAbove0();
    c.lookAheadPerSpeed = d["lookAheadPerSpeed"].Float();
    for (size_t i = 0; i < d["paceOfEachOpponent"].size(); ++i) {
        const float p = d["paceOfEachOpponent"][i].FloatAbove0();
        // A pace of 0.9 means nine tenths of the top speed. Exactly 1.5 is still accepted.
        if (p > 1.5f) d["paceOfEachOpponent"][i].Fail("expected a share of the top speed up to 1.5");
        c.pace.push_back(p);
    }
    return c;
}

// Nothing is built here: each factory runs later, with the world passed to it. The files are read
// now, so bad numbers surface at registration and not in the middle of a race.
void RegisterRacingCarTemplates(engine::World& world, const RacingData& data, const GlowLook& glowLook) {
    // Shared ownership lets the opponent factories outlive this call while using one copy of the
    // numbers, pace list included.
    const auto racer = std::make_shared<ComputerRacer>(ReadComputerRacer());
    const DriverNumbers figure = ReadDriverNumbers();
    for (size_t i = 0; i < data.cars.size(); ++i) {
        // Copied so that the factory does not refer to `data`, which may be gone by the time a car
        // is built.
        const CarEntry car = data.cars[i];
        const CarTuning tuning = data.tuning;
        const int index = static_cast<int>(i);
        world.RegisterTemplate(PlayerCarTemplate(index), [car, tuning, index, glowLook, figure](engine::World& w) {
            const PlayableVehicles& pv = PlayableVehicles::Shared();
            const auto v = static_cast<size_t>(index);
            engine::CarMaterials m;
            // FillRacingRecords adds to the four material lists together, one entry per car, so
            // checking one size covers them. Using the records' own materials is what carries
            // garage colours into the race; a car without a record gets a fresh set under its
            // name.
            if (v < pv.carMaterial.size()) m = {pv.carMaterial[v], pv.rimMaterial[v], pv.glassMaterial[v], pv.brakeMaterial[v]};
            else m = engine::CarMaterials::Make(car.name);
            engine::GameObject* go = engine::SportsCars::Build(w, car.model, m, PlayerCarTemplate(index));
            MakeDrivable(go, car.model, tuning, car.topSpeed, car.engineTorque);
            AddDriver(go, car.model, figure, m.body);
            AddEngineSound(go);
            // The glow list is checked separately, for length and for a null entry. The fallback
            // is black, which adds no light in an additive system, so the car looks unlit.
            const engine::Color glow = v < pv.carGlowLight.size() && pv.carGlowLight[v] ? pv.carGlowLight[v]->startColor
                                                                                       : engine::Color{0, 0, 0, 0.1f};
            AddGlow(w, go->transform(), glowLook, glow);
            return go;
        });
    }
    for (size_t i = 0; i < data.opponents.size(); ++i) {
        const OpponentCar car = data.opponents[i];
        const CarTuning tuning = data.tuning;
        // Opponents borrow the first player car's speed and torque, and differ among themselves
        // through `pace`. The fixed numbers serve only data with an empty car list, which
        // ReadRacingData refuses.
        const float top = data.cars.empty() ? 200.f : data.cars[0].topSpeed;
        const float torque = data.cars.empty() ? 400.f : data.cars[0].engineTorque;
        const int index = static_cast<int>(i);
        world.RegisterTemplate(OpponentCarTemplate(index), [car, tuning, top, torque, index, racer, figure](engine::World& w) {
            engine::CarMaterials m = engine::CarMaterials::Make(OpponentCarTemplate(index));
            // The paint comes from the opponent's data entry, while rim, brake and glass look the
            // same on every opponent.
            m.body->color = car.paint;
            m.rim->color = {0.25f, 0.25f, 0.27f, 1};
            m.brake->color = {0.9f, 0.1f, 0.08f, 1};
            m.glass->color = {0.2f, 0.25f, 0.3f, 0.6f};
            engine::GameObject* go = engine::SportsCars::Build(w, car.model, m, OpponentCarTemplate(index));
            MakeDrivable(go, car.model, tuning, top, torque);
            AddDriver(go, car.model, figure, m.body);
            // A computer racer: its own driver along the route the race gives it, never the keys.
            go->GetComponent<engine::VehicleController>()->inputSource = engine::VehicleInputSource::Computer;
            // Only the look-ahead is set here. The follower has no route until the race supplies
            // one.
            auto* route = go->AddComponent<engine::RouteFollower>();
            route->lookAhead = racer->lookAhead;
            route->lookAheadPerSpeed = racer->lookAheadPerSpeed;
            auto* driver = go->AddComponent<engine::ComputerDriver>();
            driver->steerGain = racer->steerGain;
            driver->cornerSpeed = racer->cornerSpeed;
            driver->brakeLookAhead = racer->brakeLookAhead;
            driver->sharpBend = racer->sharpBend;
            // Paces repeat when there are more opponents than entries: with 3 paces, opponent 4
            // takes entry 1. The empty check also prevents a remainder by zero, leaving the
            // driver's default share.
            if (!racer->pace.empty()) driver->topSpeedShare = racer->pace[static_cast<size_t>(index) % racer->pace.size()];
            auto* helper = go->AddComponent<Mako_AIHelper>();
            const HelperNumbers& h = racer->helper;
            helper->forwardHitLength = h.forwardHitLength;
            helper->sideHitLength = h.sideHitLength;
            helper->leftAngleDegree = h.leftAngleDegree;
            helper->rightAngleDegree = h.rightAngleDegree;
            helper->avoidTagName = h.avoidTagName;
            helper->rotationSpeed = h.rotationSpeed;
            helper->resetAfter = h.resetAfter;
            helper->respawnYOffset = h.respawnYOffset;
            return go;
        });
    }
}

} // namespace racing
