// The fields' designer data: the shipped file loads and gives each phase its own ground; a bad
// file names the entry at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scenes/FieldsInScene.h"

namespace farm {
namespace {

namespace fs = std::filesystem;

// Loads the shipped field data and checks its one-hour countdowns and that no two ground looks
// share nearly the same average colour. The second test spoils the shipped text one entry at a
// time, writes it to a temporary file and expects a DataError naming the entry. Its cases are
// found by exact text, so editing fields.json can mean editing them too.
TEST(FieldDataTest, EachPhaseHasItsOwnGround) {
    const FieldsData data = LoadFieldsData();
    EXPECT_EQ(data.sprayingMinutesToCount, 60);
    EXPECT_EQ(data.harvestingMinutesToCount, 60);
    std::vector<engine::MaterialPtr> looks;
    for (const GroundLook& look : data.ground) looks.push_back(MakeGroundMaterial(look, data.groundRepeat, 32));
    for (size_t a = 0; a < looks.size(); ++a)
        for (size_t b = a + 1; b < looks.size(); ++b) {
            // Compared by the picture's average colour: what a player sees from the tractor.
            auto average = [](const engine::Texture2D& t) {
                float r = 0, g = 0, bl = 0;
                for (int y = 0; y < t.height(); ++y)
                    for (int x = 0; x < t.width(); ++x) {
                        const engine::Color c = t.GetPixel(x, y);
                        r += c.r, g += c.g, bl += c.b;
                    }
                const float n = static_cast<float>(t.width() * t.height());
                return engine::Color(r / n, g / n, bl / n);
            };
            const engine::Color ca = average(*looks[a]->mainTexture), cb = average(*looks[b]->mainTexture);
            const float d = std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b);
            // The three channel differences are added up: 0.02 in each gives 0.06 and passes, 0.01
            // in each gives 0.03 and fails.
            EXPECT_GT(d, 0.05f) << data.ground[a].name << " and " << data.ground[b].name << " look alike";
        }
}

TEST(FieldDataTest, ABadFileNamesTheEntryAtFault) {
    std::ifstream in(DataFolder() + "/fields.json");
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        std::string from, to, expect;
    } cases[] = {
        {"\"sprayingMinutesToCount\": 60", "\"sprayingMinutesToCount\": 0", "countdown.sprayingMinutesToCount"},
        {"\"phase\": \"soiled\"", "\"phase\": \"ploughed\"", "ground[1].phase"},
        {"\"pattern\": \"stubble\"", "\"pattern\": \"straw\"", "ground[4].pattern"},
        {"\"color\": \"#FFFFFF\"", "\"color\": \"green\"", "crops.color"},
        {"\"plantsPerCrop\": 48", "\"plantsPerCrop\": 0", "crops.plantsPerCrop"},
        {"\"colliderSize\": [7, 2, 7]", "\"colliderSize\": [7, 0, 7]", "crops.colliderSize"},
        {"\"groundRepeat\": 6,", "", "groundRepeat: missing"},
    };
    // The process id keeps test runs going on at the same time out of each other's file.
    const fs::path file = fs::temp_directory_path() / ("tf_fields_" + std::to_string(::getpid()) + ".json");
    for (const Case& c : cases) {
        std::string text = good;
        const auto at = text.find(c.from);
        // Without a match nothing would be spoiled and the load would rightly succeed. A shipped
        // file that could not be read also stops here, since its text is empty.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before it is loaded.
        std::ofstream(file) << text;
        try {
            LoadFieldsData(DataFile("data/fields.json", file.string()));
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const DataError& e) {
            // The message must carry the shipped name, not the temporary path, followed by the
            // entry, as in "data/fields.json: ground[1].phase".
            EXPECT_NE(std::string(e.what()).find("data/fields.json: " + c.expect), std::string::npos) << e.what();
        }
    }
    fs::remove(file);
}

} // namespace
} // namespace farm
