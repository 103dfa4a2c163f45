// The kit's data files: the shipped ones load and fill the records; a damaged one is refused with
// the file and entry named, before anything is built.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "scenes/FarmDataFile.h"
#include "scenes/RacingData.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

namespace fs = std::filesystem;

TEST(RacingData, TheShippedDataFillsEveryRecord) {
    ResetProcess();
    const RacingData d = ReadRacingData();
    FillRacingRecords(d);
    const RaceData& r = RaceData::Shared();
    const PlayableVehicles& p = PlayableVehicles::Shared();
    EXPECT_EQ(r.numberOfRaces, 4);
    for (const auto* a : {&r.unlockAmount, &r.firstPrize, &r.raceLaps, &r.lapLimit, &r.numberOfRacers, &r.racerLimit})
        EXPECT_EQ(a->size(), 4u);
    EXPECT_FALSE(r.raceLocked[0]);
    EXPECT_EQ(p.numberOfCars, 4);
    EXPECT_TRUE(p.carUnlocked[0]);
    for (const auto* m : {&p.carMaterial, &p.brakeMaterial, &p.glassMaterial, &p.rimMaterial}) EXPECT_EQ(m->size(), 4u);
    EXPECT_NE(p.carMaterial[0], p.carMaterial[1]) << "each car its own paint";
    EXPECT_EQ(AudioData::Shared().music.size(), 3u);
    EXPECT_EQ(InputData::Shared().pauseKey, engine::KeyCode::Escape);
    EXPECT_FALSE(OpponentVehicles::Shared().vehicles.empty());
    // A second fill keeps what the run changed: the records are whole-run.
    RaceData::Shared().raceLaps[0] = 5;
    FillRacingRecords(d);
    EXPECT_EQ(RaceData::Shared().raceLaps[0], 5);
    ResetProcess();
}

TEST(RacingData, ADamagedFileIsRefusedNamingTheEntry) {
    const fs::path dir = fs::temp_directory_path() / ("tf_racing_data_" + std::to_string(::getpid()));
    fs::create_directories(dir / "racing");
    nlohmann::json good;
    std::ifstream(std::string(TF_SOURCE_DIR) + "/data/racing/records.json") >> good;
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"a race named by digits", [](nlohmann::json& j) { j["races"]["list"][1]["name"] = "12"; }, "races.list[1].name"},
        {"two races of one name", [](nlohmann::json& j) { j["races"]["list"][2]["name"] = "Desert Dash"; }, "two races"},
        {"more laps than the limit", [](nlohmann::json& j) { j["races"]["list"][0]["laps"] = 9; }, "races.list[0].laps"},
        {"a locked first race", [](nlohmann::json& j) { j["races"]["list"][0]["locked"] = true; }, "always open"},
        {"a negative price", [](nlohmann::json& j) { j["cars"]["list"][2]["price"] = -1; }, "cars.list[2].price"},
        {"an unknown model", [](nlohmann::json& j) { j["cars"]["list"][1]["model"] = "Tractor"; }, "cars.list[1].model"},
        {"an unknown tune", [](nlohmann::json& j) { j["audio"]["music"][0] = "nope"; }, "audio.music[0]"},
        {"a track of two points", [](nlohmann::json& j) { j["races"]["list"][3]["track"]["points"] = {{0, 0}, {1, 1}}; },
         "track.points"},
    };
    ASSERT_EQ(setenv("TF_DATA_DIR", dir.c_str(), 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json j = good;
        c.damage(j);
        std::ofstream(dir / "racing" / "records.json") << j.dump();
        try {
            ReadRacingData();
            ADD_FAILURE() << "accepted";
        } catch (const farm::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("data/racing/records.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    unsetenv("TF_DATA_DIR");
    fs::remove_all(dir);
}

} // namespace
} // namespace racing::testing
