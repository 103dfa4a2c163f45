// Garage start-up: from an empty store, from another version's store (the farm's keys kept), from a
// store with values outside the records; music, menu sounds and the settings.
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/engine/QualitySettings.h"
#include "scenes/RacingData.h"
#include "tests/racing/GarageTestWorld.h"

namespace racing::testing {
namespace {

// Checks what the garage makes of the store it finds at start-up. The tests use the plain fixture,
// without a shared opening step, because the keys, records or engine settings under test have to
// be in place before Open loads the scene. After that they read the manager, the shared records,
// the labels and the store to see which values were taken, corrected, dropped or left alone. Later
// tests go on to press buttons or step frames, to follow the music, the menu sounds, the settings
// and the quit question.
TEST_F(GarageTest, FirstStartShowsTheStartingBalanceCarZeroAndRaceZero) {
    engine::PlayerPrefs::SetInt("TotalCash", 77); // the farm's wallet shares the store
    // Starts above the lowest level, so that the drop to 0 checked below is a real change.
    world.services.qualityLevel = 2;
    Mako_GarageManager& g = Open();
    EXPECT_EQ(keys::CURRENTVERSION.Get(), "1.04");
    // The starting balance is held by the manager and shown, but opening the garage does not store
    // it.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(keys::Currency.text));
    EXPECT_EQ(g.currency, 15000);
    EXPECT_EQ(TextOf(g.uI.currencyText), "15,000");
    {
        // The balance is in the currency the prices are written in: "$" before it, no coin.
        engine::GameObject* balance = world.Find("Balance");
        ASSERT_NE(balance, nullptr);
        std::string shown;
        // Joins the texts under the balance in order, so a currency sign kept in a label of its
        // own still counts, and a stray extra label would show up as well.
        for (engine::Text* t : balance->GetComponentsInChildren<engine::Text>()) shown += t->text;
        EXPECT_EQ(shown, "$15,000");
        for (engine::Image* i : balance->GetComponentsInChildren<engine::Image>())
            EXPECT_FALSE(i->sprite && i->sprite == engine::SpriteLibrary::Get("coin")) << i->gameObject()->name;
    }
    EXPECT_EQ(TextOf(g.uI.carNameText), "Falcon GT");
    EXPECT_EQ(TextOf(g.uI.raceNameText), "City Circuit");
    EXPECT_EQ(TextOf(g.uI.lapText), "Laps\n3");
    EXPECT_EQ(TextOf(g.uI.numberOfRacersText), "Racers\n4");
    EXPECT_EQ(TextOf(g.uI.rewardText), "\n$720\n$420\n$180"); // 60, 35, 15 × 3 laps × 4 racers
    EXPECT_EQ(TextOf(g.uI.buyPaintText), "Paint this car\nfor\n$500");
    EXPECT_EQ(TextOf(g.uI.topSpeedPriceText), "$1,200");
    EXPECT_EQ(keys::AutoUnlockNextRace.Get(), "TRUE");
    EXPECT_EQ(keys::NumberOfRaces.Get(), 4);
    EXPECT_EQ(keys::RaceName(1).Get(), "Desert Dash");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(keys::RaceName(0).text));
    EXPECT_EQ(keys::Audio.Get(), "ON");
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0) << "the quality drops to the lowest level";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("TotalCash"), 77);
    ASSERT_EQ(g.sceneCarModel.size(), 4u);
    for (size_t v = 0; v < 4; ++v) EXPECT_EQ(g.sceneCarModel[v]->activeSelf(), v == 0);
    // Reads as an implication: if the races window is on screen, its details must be too. While
    // the window is hidden the check holds by itself.
    EXPECT_TRUE(g.uI.raceDetails->activeInHierarchy() || !g.uI.racesWindow->activeInHierarchy());
    EXPECT_TRUE(Active("mainMenuWindow"));
    EXPECT_FALSE(Active("garageUI"));
    // White paint, rims and brakes, no glow, white glass at half opacity.
    const PlayableVehicles& pv = PlayableVehicles::Shared();
    EXPECT_EQ(pv.carMaterial[0]->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(pv.glassMaterial[0]->color, (engine::Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(g.sceneCarGlowLight[0]->startColor, (engine::Color{0, 0, 0, 0.1f}));
}

TEST_F(GarageTest, AnotherVersionLosesOnlyTheKitsKeys) {
    const std::pair<const char*, int> farmKeys[] = {{"TotalCash", 77}, {"VehicleId", 3}, {"TotalXP", 40}};
    for (auto [k, v] : farmKeys) engine::PlayerPrefs::SetInt(k, v);
    engine::PlayerPrefs::SetString("PlayerName", "Ann");
    // Any stored version other than the current one makes start-up clear the kit's keys. Those set
    // below cover the balance, a colour, a bought car, and a race's lock, laps and best time, so a
    // kind of key missed by the clearing shows up by name.
    keys::CURRENTVERSION.Set("1.03");
    keys::Currency.Set(5000);
    keys::Red(0).Set(0.2f);
    keys::CarUnlocked(2).Set(1);
    keys::RaceLock("Desert Dash").Set(keys::kUnlocked);
    keys::RaceLaps(3).Set(2);
    keys::BestTime(1).Set(61.5f);
    Mako_GarageManager& g = Open();
    EXPECT_EQ(keys::CURRENTVERSION.Get(), "1.04");
    // The stored 5,000 must not be read before the clearing; the balance is the starting one
    // again.
    EXPECT_EQ(g.currency, 15000);
    for (const std::string& gone : {keys::Currency.text, keys::Red(0).text, keys::CarUnlocked(2).text,
                                    keys::RaceLock("Desert Dash").text, keys::RaceLaps(3).text, keys::BestTime(1).text})
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(gone)) << gone;
    // The records are checked besides the keys: an unlock read into memory before its key was
    // deleted would still give away the car or the race.
    EXPECT_FALSE(PlayableVehicles::Shared().carUnlocked[2]);
    EXPECT_TRUE(RaceData::Shared().raceLocked[1]);
    for (auto [k, v] : farmKeys) EXPECT_EQ(engine::PlayerPrefs::GetInt(k), v) << k;
    EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerName"), "Ann");
}

TEST_F(GarageTest, StoredValuesOutsideTheRecordsReadSafely) {
    struct Case {
        const char* what;
        // Runs before the garage opens, to plant the bad value; expect runs afterwards on the
        // opened manager.
        std::function<void()> store;
        std::function<void(Mako_GarageManager&)> expect;
    };
    // Two kinds of repair are expected. An index that points at no race or car falls back to 0, so
    // race 9 of 4 becomes race 0 and not race 3. A count or level goes to its nearest limit
    // instead: 99 laps become 5, 0 laps become 1, and level 40 becomes 9.
    const Case cases[] = {
        {"race index past the last race", [] { keys::RaceNumber.Set(9); },
         [](Mako_GarageManager& g) { EXPECT_EQ(g.raceNumber, 0); }},
        {"negative car index", [] { keys::VehicleNumber.Set(-3); },
         [](Mako_GarageManager& g) { EXPECT_EQ(g.vehicleNumber, 0); }},
        {"laps above the limit", [] { keys::RaceLaps(0).Set(99); },
         [](Mako_GarageManager&) { EXPECT_EQ(RaceData::Shared().raceLaps[0], 5); }},
        {"no laps", [] { keys::RaceLaps(0).Set(0); },
         [](Mako_GarageManager&) { EXPECT_EQ(RaceData::Shared().raceLaps[0], 1); }},
        {"a level above the top", [] { keys::CarTopSpeedLevel(0).Set(40); },
         [](Mako_GarageManager&) { EXPECT_EQ(PlayableVehicles::Shared().topSpeedLevel[0], 9); }},
        {"a bought car", [] { keys::CarUnlocked(3).Set(1); },
         [](Mako_GarageManager&) { EXPECT_TRUE(PlayableVehicles::Shared().carUnlocked[3]); }},
        {"colours outside 0..1 and not a number", [] {
             // Numbers are held to the range 0 to 1, so 7 becomes 1 and -3 becomes 0. NaN has no
             // nearest limit, and comparisons with it are false, so a plain range check can let it
             // through; the glass opacity returns to its starting 0.5 instead. The material is
             // checked too, since it is what gets drawn.
             keys::Red(1).Set(7.f);
             keys::AlphaGlass(1).Set(std::nanf(""));
             keys::GreenGlow(1).Set(-3.f);
         },
         [](Mako_GarageManager&) {
             const VehicleColourData& c = VehicleColourData::Shared();
             EXPECT_EQ(c.redValues[1], 1.f);
             EXPECT_EQ(c.alphaGlassValues[1], 0.5f);
             EXPECT_EQ(c.greenGlowValues[1], 0.f);
             EXPECT_EQ(PlayableVehicles::Shared().glassMaterial[1]->color.a, 0.5f);
         }},
        {"a stored 0 for the car the designer gives", [] { keys::CarUnlocked(0).Set(0); },
         [](Mako_GarageManager&) { EXPECT_TRUE(PlayableVehicles::Shared().carUnlocked[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store and the shared records outlive a scene load, so without this reset one case's
        // values would leak into the next.
        ResetProcess();
        // Has to match the current version, or start-up would clear the value the case is about to
        // store.
        keys::CURRENTVERSION.Set("1.04");
        c.store();
        c.expect(Open());
    }
}

TEST_F(GarageTest, MusicPlaysInListOrderAndMenuSoundsOverlapAndGo) {
    const RacingData data = ReadRacingData();
    FillRacingRecords(data);
    AudioData& a = AudioData::Shared();
    // The records are filled first and only the music list is replaced, so the rest of the garage
    // keeps its normal data. Opening the garage must leave this list as it is.
    a.music = {engine::AudioClip::Tone("one", 440, 0.3f), engine::AudioClip::Tone("two", 550, 0.3f),
               engine::AudioClip::Tone("three", 660, 0.3f)};
    Mako_GarageManager& g = Open();
    std::vector<std::string> heard{g.garageAudioSource->clip->name};
    // A 0.3 s clip lasts about 15 frames of 0.02 s, so one round of three takes some 45 frames and
    // 200 leave ample room. A name is added only when the clip changes; the fourth entry proves
    // the list starts over.
    for (int i = 0; i < 200 && heard.size() < 4; ++i) {
        Frames(1);
        if (g.garageAudioSource->clip->name != heard.back()) heard.push_back(g.garageAudioSource->clip->name);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two", "three", "one"}));

    Press("Settings Button");
    Press("Settings Back");
    int sounds = 0;
    for (engine::Transform* t : g.audioContainer->transform()->children())
        sounds += t->gameObject()->name.rfind("Audio Clip: Menu", 0) == 0;
    // Each Press steps one frame, so the first sound is still there when the second begins: they
    // overlap and neither replaces the other.
    EXPECT_EQ(sounds, 2);
    // Thirty frames are 0.6 s of game time, enough for both sounds to end.
    Frames(30);
    sounds = 0;
    for (engine::Transform* t : g.audioContainer->transform()->children())
        sounds += t->gameObject()->name.rfind("Audio Clip: Menu", 0) == 0;
    EXPECT_EQ(sounds, 0) << "each menu sound removes itself when it ends";
}

TEST_F(GarageTest, SoundAndQualitySettingsAreKept) {
    keys::CURRENTVERSION.Set("1.04");
    keys::Audio.Set("OFF");
    keys::Quality.Set(1);
    Open();
    EXPECT_TRUE(engine::AudioListener::pause);
    // The window has to be open first, because the lookups below find only objects on show.
    Press("Settings Button");
    auto* toggle = world.Find("audioToggle")->GetComponent<engine::Toggle>();
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(world.Find("qualityText")->GetComponent<engine::Text>()->text, "Medium");
    // The Press helper handles buttons only, so the toggle is clicked directly; no frame is
    // stepped, and the key and the listener must change at once.
    ASSERT_TRUE(toggle->Press());
    EXPECT_EQ(keys::Audio.Get(), "ON");
    EXPECT_FALSE(engine::AudioListener::pause);
    // From level 1 the first press reaches 2 and the other two must change nothing; unlike races
    // and laps, the list does not wrap.
    for (int i = 0; i < 3; ++i) Press("Quality Up");
    EXPECT_EQ(keys::Quality.Get(), 2) << "the top of the list holds";
    EXPECT_EQ(world.Find("qualityText")->GetComponent<engine::Text>()->text, "High");
    // One press more than needed again: 2 goes to 1, then 0, and stays there.
    for (int i = 0; i < 4; ++i) Press("Quality Down");
    EXPECT_EQ(keys::Quality.Get(), 0);
}

TEST_F(GarageTest, QuitAsksFirst) {
    Open();
    Press("Quit Button");
    EXPECT_TRUE(Active("quitConfirmWindow"));
    Press("quitConfirmWindow No");
    EXPECT_FALSE(Active("quitConfirmWindow"));
    // Answering No must close the window without a quit request; only the Yes further down may set
    // the flag, which the world records without ending the test process.
    EXPECT_FALSE(world.quitRequested);
    Press("Quit Button");
    Press("quitConfirmWindow Yes");
    EXPECT_TRUE(world.quitRequested);
}

} // namespace
} // namespace racing::testing
