/*
 * Builds the online race scene from racing/network.json and one race of the racing data.
 * RegisterNetworkRaceScene reads and checks the data once, then registers a builder that holds its
 * own copies, so opening the scene later reads neither again here. The builder fills the racing
 * records first and then lays out the light, ground, track, start grid, camera and canvas. The
 * cars themselves are not placed here: a NetworkRaceCars component gets the spawn points, the
 * tuning values and a callback for the local car. ReadLobbySettings takes the lobby's side of the
 * same JSON file, including the scene name used for registration.
 */
#include "scenes/NetworkRaceScene.h"

#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/net/NetSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"
#include "racing/network/NetworkRaceCars.h"
#include "scenes/FarmDataFile.h"
#include "scenes/RaceCamera.h"
#include "scenes/RaceTrack.h"
#include "scenes/RacingData.h"

namespace racing {

namespace {

// What the scene takes from network.json apart from its name. ReadLook assigns every field, so the
// defaults here do not survive a successful read.
struct NetworkRaceLook {
    int track = 0;
    float rowSpacing = 7, columnSpacing = 4;
    int slots = 8;
    float maxWheelRotation = 45, interpolationDelay = 0.1f;
    engine::Color reverse, on, off;
};

// Leaves the ranges of track and slots unchecked. RegisterNetworkRaceScene does that, since the
// limit for track depends on how many races were loaded.
NetworkRaceLook ReadLook() {
    const farm::DataFile file("racing/network.json");
    const farm::DataEntry root = file.root();
    NetworkRaceLook l;
    l.track = root["session"]["track"].Int();
    l.rowSpacing = root["grid"]["rowSpacing"].FloatAbove0();
    l.columnSpacing = root["grid"]["columnSpacing"].FloatAbove0();
    l.slots = root["grid"]["slots"].Int();
    l.maxWheelRotation = root["cars"]["maxWheelRotation"].FloatAbove0();
    l.interpolationDelay = root["cars"]["interpolationDelay"].FloatAbove0();
    l.reverse = root["cars"]["brakeReverse"].Colour();
    l.on = root["cars"]["brakeOn"].Colour();
    l.off = root["cars"]["brakeOff"].Colour();
    return l;
}

// Makes one bold, white, centred text under the given parent. The returned pointer is for callers
// that change the text later, as with the gear display.
engine::Text* Label(engine::World& world, engine::Transform* parent, const char* name, engine::Vector2 at,
                    engine::Vector2 size, int fontSize, const std::string& text) {
    auto* rect = engine::CreateUiObject(world, name, parent, at, size);
    auto* t = rect->gameObject()->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->fontStyle = engine::FontStyle::Bold;
    t->color = engine::Color::white();
    t->alignment = engine::TextAnchor::MiddleCenter;
    // Keeps the text out of pointer hits, so a label lying over a button does not take its click.
    t->raycastTarget = false;
    return t;
}

// Expects a look whose track and slots have already been checked.
void Build(engine::World& world, const RaceEntry& race, const NetworkRaceLook& look) {
    using engine::GameObject;
    using engine::Models;
    // The leave button needs an event system to receive clicks; one the world already has is
    // reused.
    world.GetOrAddSystem<engine::EventSystem>();
    world.Build([&] {
        engine::RenderSettings::fog = true;
        engine::RenderSettings::fogMode = engine::FogMode::Linear;
        engine::RenderSettings::fogColor = race.sky;
        // Linear fog between these distances: at 270, halfway from 120 to 420, it is at half
        // strength.
        engine::RenderSettings::fogStartDistance = 120.f;
        engine::RenderSettings::fogEndDistance = 420.f;
        // The horizon is the race's sky colour moved 40% towards white, so a channel of 0.5
        // becomes 0.7.
        engine::RenderSettings::skyHorizonColor = engine::Color::Lerp(race.sky, engine::Color::white(), 0.4f);
        engine::RenderSettings::skyZenithColor = race.sky;

        GameObject* sun = world.CreateGameObject("Sun");
        sun->AddComponent<engine::Light>();
        sun->transform()->SetRotation(engine::Quaternion::Euler(50, -30, 0));
        GameObject* ground = Models::Spawn(world, "Ground", engine::MeshFactory::Plane(900, 900, 30, 30, race.ground));
        auto* floor = ground->AddComponent<engine::BoxCollider>();
        // With a height of 1, a centre at -0.5 puts the top face of the box at y = 0.
        floor->center = {0, -0.5f, 0};
        floor->size = {900, 1, 900};
        Models::Spawn(world, "Track", TrackMesh(race));

        // The grid: two columns behind the start line, facing along the track.
        engine::Vector3 start;
        float yaw = 0;
        // Fills in start and yaw, from which the grid and the camera are both placed.
        TrackStart(race, start, yaw);
        const engine::Quaternion facing = engine::Quaternion::Euler(0, yaw, 0);
        const engine::Vector3 forward = facing * engine::Vector3{0, 0, 1}, right = facing * engine::Vector3{1, 0, 0};
        GameObject* cars = world.CreateGameObject("Network Cars");
        auto* spawner = cars->AddComponent<NetworkRaceCars>();
        for (int i = 0; i < look.slots; ++i) {
            GameObject* slot = world.CreateGameObject("Spawn Slot " + std::to_string(i));
            // Even slots go left and odd ones right, and i / 2 + 1 gives the row, so the first row
            // is already one spacing behind the start. With spacings of 7 and 4, slot 5 sits 2 to
            // the right and 21 back, in row 3.
            const float side = (i % 2 == 0 ? -0.5f : 0.5f) * look.columnSpacing;
            slot->transform()->SetPosition(start + right * side - forward * (look.rowSpacing * static_cast<float>(i / 2 + 1)) +
                                           engine::Vector3{0, 0.6f, 0});
            slot->transform()->SetRotation(facing);
            spawner->spawnPoints.emplace_back(slot->transform());
        }
        spawner->maxWheelRotation = look.maxWheelRotation;
        spawner->interpolationDelay = look.interpolationDelay;
        spawner->brakeReverse = look.reverse;
        spawner->brakeOn = look.on;
        spawner->brakeOff = look.off;

        // The camera waits 12 behind the start and 5 up until the callback below gives it a car to
        // follow.
        Mako_CarCamera* follow = BuildRaceCamera(world, start - forward * 12 + engine::Vector3{0, 5, 0}, facing, 600);
        // Holds the camera through a Ref and tests it on each call, so nothing is followed once
        // the camera is gone.
        spawner->onLocalCar = [cam = engine::Ref<Mako_CarCamera>(follow)](GameObject* car) {
            if (Mako_CarCamera* c = cam.get()) c->Follow(car->transform());
        };

        engine::Canvas* canvas = engine::CreateCanvas(world, "Canvas");
        Label(world, canvas->transform(), "Race Title", {0, 470}, {1200, 90}, 54, race.name + " Online");
        spawner->gearText = engine::Ref<engine::Text>(Label(world, canvas->transform(), "Gear Text", {820, -440}, {160, 120}, 72, "N"));
        auto* back = engine::CreateUiObject(world, "Leave Button", canvas->transform(), {-790, 470}, {280, 90});
        auto* backImage = back->gameObject()->AddComponent<engine::Image>();
        backImage->sprite = engine::SpriteLibrary::Get("button");
        backImage->type = engine::Image::Type::Sliced;
        backImage->color = {0.95f, 0.63f, 0.09f, 1};
        auto* backButton = back->gameObject()->AddComponent<engine::Button>();
        Label(world, back->transform(), "Label", {}, {280, 90}, 40, "LEAVE");
        // Leaving ends the session (the peers are told), and the garage opens.
        backButton->onClick.AddListener([w = &world] {
            // The network system is looked up at the click, not while building; without one the
            // button does nothing.
            if (auto* net = w->GetSystem<engine::NetSystem>()) net->Leave();
        });
    });
}

} // namespace

// Throws a DataError naming the key when a number is out of range, so callers never get settings
// that failed a check. Both ends are allowed: port 65535 passes, 65536 does not.
LobbySettings ReadLobbySettings() {
    const farm::DataFile file("racing/network.json");
    const farm::DataEntry session = file.root()["session"], lobby = file.root()["lobby"];
    LobbySettings l;
    l.playScene = session["sceneName"].Text();
    l.port = session["port"].Int();
    l.maxPlayers = session["maxPlayers"].Int();
    l.tickRate = session["tickRate"].Int();
    l.timeoutMs = session["timeoutMs"].Int();
    l.joinAddress = lobby["joinAddress"].Text();
    l.matchmaker = lobby["matchmaker"].Text();
    l.description = lobby["description"].Text();
    if (l.port < 1 || l.port > 65535) throw farm::DataError("racing/network.json: session.port wants 1 to 65535");
    if (l.maxPlayers < 2 || l.maxPlayers > 16) throw farm::DataError("racing/network.json: session.maxPlayers wants 2 to 16");
    if (l.tickRate < 1 || l.tickRate > 240) throw farm::DataError("racing/network.json: session.tickRate wants 1 to 240");
    if (l.timeoutMs < 100) throw farm::DataError("racing/network.json: session.timeoutMs wants at least 100");
    return l;
}

// Bad data throws here, before the scene is registered, rather than when a player opens it.
void RegisterNetworkRaceScene(engine::World& world, int buildIndex) {
    const RacingData data = ReadRacingData();
    const NetworkRaceLook look = ReadLook();
    // Must come before the lookup in data.races below, where a negative track would turn into a
    // huge index.
    if (look.track < 0 || look.track >= static_cast<int>(data.races.size()))
        throw farm::DataError("racing/network.json: session.track is not a race of records.json");
    if (look.slots < 1 || look.slots > 16) throw farm::DataError("racing/network.json: grid.slots wants 1 to 16");
    const RaceEntry race = data.races[static_cast<size_t>(look.track)];
    // The same key fills LobbySettings::playScene, so the lobby's name for the scene and the
    // registered one agree.
    const std::string name = farm::DataFile("racing/network.json").root()["session"]["sceneName"].Text();
    // Captures by value because these locals are gone by the time the scene is built.
    world.RegisterScene(buildIndex, name, [data, race, look](engine::World& w) {
        FillRacingRecords(data); // a joining player may come straight here
        Build(w, race, look);
    });
}

} // namespace racing
