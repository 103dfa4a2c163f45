#include "scenes/RaceScenes.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleCamera.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/StoredValues.h"
#include "racing/race/Mako_LevelManager.h"
#include "scenes/RaceTrack.h"

namespace racing {

using engine::GameObject;

void BuildRaceScene(engine::World& world, const RaceEntry& race, bool openWorld) {
    using engine::Models;
    FillRacingRecords(ReadRacingData()); // a race opened straight from the command line comes first
    world.GetOrAddSystem<engine::EventSystem>();
    world.Build([&] {
        engine::RenderSettings::fog = true;
        engine::RenderSettings::fogMode = engine::FogMode::Linear;
        engine::RenderSettings::fogColor = race.sky;
        engine::RenderSettings::fogStartDistance = 120.f;
        engine::RenderSettings::fogEndDistance = 420.f;
        engine::RenderSettings::skyHorizonColor = engine::Color::Lerp(race.sky, engine::Color::white(), 0.4f);
        engine::RenderSettings::skyZenithColor = race.sky;

        GameObject* sun = world.CreateGameObject("Sun");
        sun->AddComponent<engine::Light>();
        sun->transform()->SetRotation(engine::Quaternion::Euler(50, -30, 0));
        GameObject* ground = Models::Spawn(world, "Ground", engine::MeshFactory::Plane(900, 900, 30, 30, race.ground));
        auto* floor = ground->AddComponent<engine::BoxCollider>();
        floor->center = {0, -0.5f, 0};
        floor->size = {900, 1, 900};
        Models::Spawn(world, "Track", TrackMesh(race));

        // The car the player chose in the garage, on the start line.
        const PlayableVehicles& pv = PlayableVehicles::Shared();
        const int car = StoredValues::Index(keys::VehicleNumber, static_cast<int>(pv.vehicles.size()));
        engine::Vector3 start;
        float yaw = 0;
        TrackStart(race, start, yaw);
        GameObject* player = nullptr;
        if (!pv.vehicles.empty() && world.HasTemplate(pv.vehicles[static_cast<size_t>(car)]))
            player = world.Instantiate(pv.vehicles[static_cast<size_t>(car)], start, engine::Quaternion::Euler(0, yaw, 0));
        GameObject* camera = world.CreateGameObject("Main Camera");
        camera->tag = engine::Camera::MainCameraTag;
        camera->AddComponent<engine::Camera>()->farClipPlane = 600;
        camera->AddComponent<engine::AudioListener>();
        camera->transform()->SetPosition(start + engine::Vector3{0, 4, -9});
        auto* follow = camera->AddComponent<engine::VehicleCamera>();
        follow->distance = 7.5f;
        follow->height = 2.6f;
        if (player) follow->SetTarget(player->transform());

        engine::Canvas* canvas = engine::CreateCanvas(world, "Canvas");
        auto* title = engine::CreateUiObject(world, "Race Title", canvas->transform(), {0, 470}, {1200, 90});
        auto* text = title->gameObject()->AddComponent<engine::Text>();
        text->text = openWorld ? "Open World" : race.name;
        text->fontSize = 54;
        text->fontStyle = engine::FontStyle::Bold;
        text->color = engine::Color::white();
        text->alignment = engine::TextAnchor::MiddleCenter;
        auto* back = engine::CreateUiObject(world, "Garage Button", canvas->transform(), {-790, 470}, {280, 90});
        auto* backImage = back->gameObject()->AddComponent<engine::Image>();
        backImage->sprite = engine::SpriteLibrary::Get("button");
        backImage->type = engine::Image::Type::Sliced;
        backImage->color = {0.95f, 0.63f, 0.09f, 1};
        auto* backButton = back->gameObject()->AddComponent<engine::Button>();
        auto* label = engine::CreateUiObject(world, "Label", back->transform(), {}, {280, 90});
        auto* labelText = label->gameObject()->AddComponent<engine::Text>();
        labelText->text = "GARAGE";
        labelText->fontSize = 40;
        labelText->fontStyle = engine::FontStyle::Bold;
        labelText->alignment = engine::TextAnchor::MiddleCenter;
        labelText->raycastTarget = false;
        backButton->onClick.AddListener([w = &world] { w->LoadScene("Garage"); });

        GameObject* levelObject = world.CreateGameObject("Level Manager");
        auto* level = levelObject->AddComponent<Mako_LevelManager>();
        GameObject* openWorldManager = world.CreateGameObject("Open World Manager");
        openWorldManager->SetActive(false);
        level->openWorldManager = openWorldManager;
        level->restartButton = nullptr;
        level->pauseText = nullptr;
        GameObject* marker = Models::Spawn(world, "Spawn Point", engine::MeshFactory::Box({2, 0.1f, 4}, {1, 1, 0, 1}));
        marker->transform()->SetPosition(start);
        level->spawnPointMesh.push_back(marker);
    });
}

} // namespace racing
