/*
 * Adds small behaviours to a farm that has already been built: layers and sounds for the hay
 * bales, camera shake on vehicle knocks, and distance culling for workers and animals. The numbers
 * come from a PresentationData, checked as it is loaded. BuildFarmPresentation finds its targets
 * by name, by type or through the GameManager's lists, so it has to run after those exist. What it
 * cannot find it skips without an error.
 */
#include "scenes/FarmPresentation.h"

#include "farm/gameplay/GameManager.h"
#include "farm/presentation/DisableIt.h"
#include "farm/presentation/FullScreenOption.h"
#include "farm/presentation/PropHitSound.h"
#include "farm/presentation/TraumaInducer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/CameraShake.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/FarmDressing.h"

namespace farm {

using engine::GameObject;

// Distances, intervals, the shake's frequency and its decay have to be above 0, while
// hardKnockSpeed, maxAngle and maxOffset are read without that check, so 0 is allowed there.
PresentationData LoadPresentationData(const DataFile& file) {
    const DataEntry root = file.root();
    PresentationData d;
    const DataEntry culling = root["culling"];
    d.checkSeconds = culling["checkSeconds"].FloatAbove0();
    d.farmersDistance = culling["farmersDistance"].FloatAbove0();
    d.animalsDistance = culling["animalsDistance"].FloatAbove0();
    const DataEntry knocks = root["knocks"];
    d.maximumStress = knocks["maximumStress"].FloatAbove0();
    // FloatAbove0 already guards the lower end, so only the top is tested: 1 passes, 1.2 fails.
    if (d.maximumStress > 1) knocks["maximumStress"].Fail("expected a number from 0 to 1");
    d.range = knocks["range"].FloatAbove0();
    d.hardKnockSpeed = knocks["hardKnockSpeed"].Float();
    const DataEntry shake = root["shake"];
    d.maxAngle = shake["maxAngle"].Float();
    d.maxOffset = shake["maxOffset"].Float();
    d.frequency = shake["frequency"].FloatAbove0();
    d.decayPerSecond = shake["decayPerSecond"].FloatAbove0();
    return d;
}

PresentationData LoadPresentationData() { return LoadPresentationData(DataFile("presentation.json")); }

void BuildFarmPresentation(engine::World& world, GameManager& gm, const PresentationData& data) {
    world.Build([&] {
        world.layerNames[kPropsLayer] = "Props";
        world.layerNames[kTerrainLayer] = "Terrain";
        if (GameObject* ground = world.Find("Ground")) ground->layer = kTerrainLayer;
        if (GameObject* bales = world.Find("HayBales"))
            for (engine::Transform* bale : bales->transform()->children()) {
                GameObject* go = bale->gameObject();
                go->layer = kPropsLayer;
                go->AddComponent<PropHitSound>();
                auto* knock = go->AddComponent<engine::AudioSource>();
                knock->clip = StockSound("thud");
                // The thud must wait for a hit, not sound from every bale at the start. The full
                // spatial blend below places it at the bale.
                knock->playOnAwake = false;
                knock->spatialBlend = 1;
            }

        // The follow camera shakes after it has moved.
        engine::CameraShake* shake = nullptr;
        // Without a follow camera, shake stays null; the vehicles below still get their
        // TraumaInducer, only with no target to shake.
        if (auto* follow = world.FindObjectOfType<engine::VehicleCamera>()) {
            shake = follow->gameObject()->AddComponent<engine::CameraShake>();
            shake->MaxAngle = data.maxAngle;
            shake->MaxOffset = data.maxOffset;
            shake->Frequency = data.frequency;
            shake->DecayPerSecond = data.decayPerSecond;
        }
        for (auto& vehicle : gm.Vehicles) {
            if (!vehicle) continue;
            auto* knocks = vehicle->gameObject()->AddComponent<TraumaInducer>();
            knocks->MaximumStress = data.maximumStress;
            knocks->Range = data.range;
            knocks->HardKnockSpeed = data.hardKnockSpeed;
            if (shake) knocks->targets.emplace_back(shake);
        }

        // Each field's workers, measured from the field's middle; the pasture's animals as a whole.
        for (auto& field : gm.AllFields) {
            // The list's element type is not itself a Component, hence the cast. A field that is
            // no component, or has no Farmers child, goes without culling.
            auto* c = dynamic_cast<engine::Component*>(field.get());
            engine::Transform* farmers = c ? c->transform()->Find("Farmers") : nullptr;
            if (!farmers) continue;
            auto* culling = farmers->gameObject()->AddComponent<DisableIt>();
            culling->GM = &gm;
            culling->FarmersDistance = data.farmersDistance;
            culling->CheckSeconds = data.checkSeconds;
        }
        if (GameObject* pasture = world.Find("Pasture")) {
            auto* culling = pasture->AddComponent<DisableIt>();
            culling->GM = &gm;
            // The pasture is switched as one object, and its limit goes into DistanceOffset where
            // the fields use FarmersDistance.
            culling->DisableWhole = true;
            culling->DistanceOffset = data.animalsDistance;
            culling->CheckSeconds = data.checkSeconds;
        }

        world.CreateGameObject("FullScreenOption")->AddComponent<FullScreenOption>();
    });
}

} // namespace farm
