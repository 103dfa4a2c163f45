/*
 * Registers the racing scenes and object templates with the world from the kit's data files.
 * RegisterRacingScenes reads the data once and gives the race builders and the lobby template
 * their own copies, so they still work after it returns. Scene numbers run on from the garage's:
 * races, open world, network race.
 */
#include "scenes/RacingScenes.h"

#include "platform/engine/Debug.h"
#include "racing/garage/KitNames.h"
#include "scenes/FarmDataFile.h"
#include "scenes/GarageScene.h"
#include "racing/network/Mako_NetworkLobbyManager.h"
#include "scenes/NetworkRaceScene.h"
#include "scenes/RaceScenes.h"
#include "scenes/RacingCars.h"
#include "scenes/RacingData.h"

namespace racing {
namespace {

// With three races they take 21 to 23, the open world 24 and the network race 25.
constexpr int kGarageIndex = 20; // the races follow, then the open world

GlowLook ReadGlow() {
    const farm::DataFile file("racing/garage.json");
    const farm::DataEntry g = file.root()["showroom"]["glow"];
    GlowLook look;
    look.emissionRate = g["emissionRate"].FloatAbove0();
    look.lifetime = g["lifetime"].FloatAbove0();
    look.speed = g["speed"].Float();
    look.size = g["size"].FloatAbove0();
    look.radius = g["radius"].FloatAbove0();
    look.height = g["height"].Float();
    look.maxParticles = g["maxParticles"].Int();
    return look;
}

} // namespace

// The garage is registered before the files are read, so it exists even when a read below throws.
void RegisterRacingScenes(engine::World& world) {
    world.RegisterScene(kGarageIndex, "Garage", BuildGarageScene);
    try {
        const RacingData data = ReadRacingData();
        const std::string openWorld = farm::DataFile("racing/garage.json").root()["manager"]["openWorldName"].Text();
        for (size_t r = 0; r < data.races.size(); ++r) {
            // A copy for the closure to keep, because data ends with this function. Race 0 called
            // Oval would be registered as "0Oval".
            const RaceEntry race = data.races[r];
            world.RegisterScene(kGarageIndex + 1 + static_cast<int>(r), std::to_string(r) + race.name,
                                [race](engine::World& w) { BuildRaceScene(w, race, false); });
        }
        // The open world reuses the first race's entry, with the last argument true, so the race
        // list must not be empty.
        const RaceEntry first = data.races.front();
        world.RegisterScene(kGarageIndex + 1 + static_cast<int>(data.races.size()), openWorld,
                            [first](engine::World& w) { BuildRaceScene(w, first, true); });
        RegisterNetworkRaceScene(world, kGarageIndex + 2 + static_cast<int>(data.races.size()));
        RegisterRacingCarTemplates(world, data, ReadGlow());
        // The lobby manager's object: kept across loads so a return to the garage finds it again.
        const LobbySettings lobby = ReadLobbySettings();
        // The lobby settings are already read, so a bad entry is caught here and not when the
        // template is used.
        world.RegisterTemplate(kNetworkManagerTemplate, [lobby](engine::World& w) {
            engine::GameObject* go = w.CreateGameObject(kNetworkManager);
            w.DontDestroyOnLoad(go);
            auto* manager = go->AddComponent<Mako_NetworkLobbyManager>();
            manager->playScene = lobby.playScene;
            manager->joinAddress = lobby.joinAddress;
            manager->matchmaker = lobby.matchmaker;
            manager->description = lobby.description;
            manager->port = lobby.port;
            manager->maxPlayers = lobby.maxPlayers;
            manager->tickRate = lobby.tickRate;
            manager->timeoutMs = lobby.timeoutMs;
            return go;
        });
    } catch (const farm::DataError& e) {
        engine::Debug::LogError(std::string("racing: ") + e.what());
    }
}

} // namespace racing
