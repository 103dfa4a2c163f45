// The kit's data files: the shipped ones load and fill the records; a damaged one is refused with
// the file and entry named, before anything is built.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "scenes/FarmDataFile.h"
#include "scenes/RacingData.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

namespace fs = std::filesystem;

TEST(RacingData, TheShippedDataFillsEveryRecord) {
    // The records sit behind process-wide Shared() accessors, so the state is reset before the
    // fill and again at the end. Without the last reset, the lap count changed to 5 below could
    // carry into a later test in the same process.
    ResetProcess();
    const RacingData d = ReadRacingData();
    FillRacingRecords(d);
    const RaceData& r = RaceData::Shared();
    const PlayableVehicles& p = PlayableVehicles::Shared();
    EXPECT_EQ(r.numberOfRaces, 4);
    // These arrays run parallel, one slot per race, so a race's index must be valid in each of
    // them.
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

// Each case takes a fresh copy of the shipped records, damages one entry, writes the result to a
// private directory and reads it back through TF_DATA_DIR. The read must throw a farm::DataError
// whose text names both the file and the entry.
TEST(RacingData, ADamagedFileIsRefusedNamingTheEntry) {
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("tf_racing_data_" + std::to_string(::getpid()));
    fs::create_directories(dir / "racing");
    nlohmann::json good;
    std::ifstream(std::string(TF_SOURCE_DIR) + "/data/racing/records.json") >> good;
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> damage;
        const char* message;
    };
    // List indices count from zero, so list[1] is the second race. Some cases lean on the shipped
    // values: the duplicate name needs another race called "Desert Dash", and 9 laps is damage
    // only while the first race's limit is lower.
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
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before ReadRacingData opens it.
        std::ofstream(dir / "racing" / "records.json") << j.dump();
        try {
            ReadRacingData();
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const farm::DataError& e) {
            // The message carries the data file's logical path, although the file actually read
            // lies in the temporary directory.
            EXPECT_NE(std::string(e.what()).find("data/racing/records.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Unset before the directory goes, so that later tests in this process are not pointed at a
    // removed path.
    unsetenv("TF_DATA_DIR");
    fs::remove_all(dir);
}

} // namespace
} // namespace racing::testing

namespace racing::testing {
namespace {

// Returns the file's bytes unchanged, or an empty string when it cannot be opened; the search for
// the text to damage then fails the test.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A damaged layout builds no garage at all: nothing starts, nothing is stored.
TEST(RacingData, ADamagedGarageLayoutBuildsNothing) {
    const fs::path dir = fs::temp_directory_path() / ("tf_garage_layout_" + std::to_string(::getpid()));
    fs::create_directories(dir / "racing");
    const std::string source = std::string(TF_SOURCE_DIR) + "/data/racing/";
    // The records are copied undamaged, so the layout is the only thing that can be refused.
    // Overwriting allows for a directory left by an earlier run with the same process id.
    fs::copy_file(source + "records.json", dir / "racing" / "records.json", fs::copy_options::overwrite_existing);
    const std::string good = Slurp(source + "garage.json");
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* message;
    };
    // The edits are made on the raw text, so each "from" must match garage.json character for
    // character, including the space after a colon.
    const Case cases[] = {
        {"a missing element", "\"currencyText\"", "\"balanceText2\"", "no element \"currencyText\""},
        {"an unknown operation", "\"SelectPaint\"", "\"SelectPaintNow\"", "no operation \"SelectPaintNow\""},
        {"an unknown style", "\"style\": \"buttonGreen\"", "\"style\": \"buttonTeal\"", "no style \"buttonTeal\""},
        {"two elements of one name", "\"paintWindow Buy\"", "\"paintWindow Close\"", "two elements named"},
        {"a slider that is a text", "\"type\": \"slider\"", "\"type\": \"text\", \"text\": \"\"", "is not a slider"},
    };
    ASSERT_EQ(setenv("TF_DATA_DIR", dir.c_str(), 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        // Only the first occurrence is replaced. A text that is no longer in the file stops the
        // test here, where otherwise an intact layout would be loaded.
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(dir / "racing" / "garage.json") << text;
        ResetProcess();
        std::string logged;
        // The sink holds a reference to this case's string, so it must be replaced before the
        // string goes out of scope. The world lives in the inner block, so lines logged while it
        // is torn down are still collected.
        engine::Debug::SetSink([&](std::string_view line) { logged += std::string(line) + "\n"; });
        {
            engine::World world;
            RegisterRacingScenes(world);
            // Loading still reports success with a damaged layout; the refusal shows in the log
            // and in the absent manager.
            ASSERT_TRUE(world.LoadScene("Garage"));
            world.StepFrames(3, 0.02f);
            EXPECT_EQ(world.FindObjectOfType<Mako_GarageManager>(), nullptr);
            EXPECT_FALSE(engine::PlayerPrefs::HasKey(keys::CURRENTVERSION.text)) << "nothing started";
        }
        engine::Debug::SetSink({});
        EXPECT_NE(logged.find("data/racing/garage.json"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
    }
    unsetenv("TF_DATA_DIR");
    fs::remove_all(dir);
    ResetProcess();
}

} // namespace
} // namespace racing::testing
