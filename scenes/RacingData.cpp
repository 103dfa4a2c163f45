/*
 * Loads the racing data file into a RacingData, checking values as it goes, and copies the result
 * into the records shared by the whole run. ReadRacingData comes first and reports a bad value
 * against the entry it came from; FillRacingRecords then converts without checking again. Other
 * code leans on those checks, such as a loop of at least 3 points and at least one car. Each
 * record is filled only while it is not yet marked as filled, so a later call leaves changes made
 * during the run alone.
 */
#include "scenes/RacingData.h"

#include <algorithm>
#include <set>

#include "platform/audio/AudioClip.h"
#include "platform/input/Input.h"
#include "racing/garage/AudioData.h"
#include "racing/garage/InputData.h"
#include "racing/garage/OpponentVehicles.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/VehicleColourData.h"
#include "scenes/FarmDataFile.h"

namespace racing {
namespace {

using farm::DataEntry;

// The bound itself is allowed: with `least` 0, a price of 0 passes and -1 fails.
int AtLeast(const DataEntry& e, int least) {
    const int v = e.Int();
    if (v < least) e.Fail("expected a whole number of at least " + std::to_string(least));
    return v;
}

// Tries each model's name in turn, matching exactly, so "coupe" does not find Coupe. There is no
// return after the Fail, so this relies on Fail not returning. The names in the message are
// written by hand and need updating when a model is added.
engine::CarModel ModelOf(const DataEntry& e) {
    const std::string name = e.Text();
    for (int i = 0; i < engine::SportsCars::kModels; ++i)
        if (name == engine::SportsCars::ModelName(engine::SportsCars::ModelOf(i))) return engine::SportsCars::ModelOf(i);
    e.Fail("expected a car model: Coupe, Roadster, Muscle or Hatch");
}

// Checking the name while reading ties a misspelt sound to its place in the data, before
// FillRacingRecords asks Synth for it.
std::string Sound(const DataEntry& e) {
    const std::string name = e.Text();
    const auto names = engine::AudioClip::SynthNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) e.Fail("no sound named \"" + name + "\"");
    return name;
}

RaceEntry ReadRace(const DataEntry& e) {
    RaceEntry r;
    r.name = e["name"].Text();
    // The race's scene is its index followed by its name, and a scene given by the player that is all
    // digits is taken as a build index: such a name would open another scene.
    if (r.name.empty() || std::all_of(r.name.begin(), r.name.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
        e["name"].Fail("a race name must not be empty or only digits");
    r.locked = e["locked"].Bool();
    r.unlockAmount = AtLeast(e["unlockAmount"], 0);
    for (size_t k = 0; k < 3; ++k) r.prizes[k] = AtLeast(e["prizes"][k], 0);
    // The loop above looks at three entries only, so a fourth prize would go unnoticed without
    // this test.
    if (e["prizes"].size() != 3) e["prizes"].Fail("expected 3 prizes");
    r.lapLimit = AtLeast(e["lapLimit"], 1);
    r.laps = AtLeast(e["laps"], 1);
    // Equality is fine: with a lapLimit of 5, 5 laps pass and 6 fail. Racers and racerLimit follow
    // the same rule.
    if (r.laps > r.lapLimit) e["laps"].Fail("expected at most lapLimit");
    r.racerLimit = AtLeast(e["racerLimit"], 1);
    r.racers = AtLeast(e["racers"], 1);
    if (r.racers > r.racerLimit) e["racers"].Fail("expected at most racerLimit");
    const DataEntry track = e["track"];
    for (size_t i = 0; i < track["points"].size(); ++i) r.track.push_back(track["points"][i].Vec2());
    // TrackLine smooths only from 3 corners up, and the mesh and start code index its result
    // without checking. The points form a loop by themselves, so the first need not be repeated at
    // the end.
    if (r.track.size() < 3) track["points"].Fail("expected a loop of at least 3 points");
    r.trackWidth = track["width"].FloatAbove0();
    r.ground = e["look"]["ground"].Colour();
    r.verge = e["look"]["verge"].Colour();
    r.sky = e["look"]["sky"].Colour();
    return r;
}

} // namespace

// Builds the whole result locally and returns it at the end; the run's shared records are not
// touched here. List order matters, because races, cars and opponents are known by their index
// from here on.
RacingData ReadRacingData(const std::string& file) {
    const farm::DataFile f(file);
    const DataEntry root = f.root();
    RacingData d;
    const DataEntry races = root["races"]["list"];
    std::set<std::string> names;
    for (size_t i = 0; i < races.size(); ++i) {
        d.races.push_back(ReadRace(races[i]));
        // insert reports false in `second` when the name is already in the set, so the later of
        // the two races is the one reported.
        if (!names.insert(d.races.back().name).second) races[i]["name"].Fail("two races of one name");
    }
    if (d.races.empty()) races.Fail("expected at least one race");
    // Together with the test above, this guarantees a new run at least one race that can be
    // entered without buying it.
    if (d.races[0].locked) races[0]["locked"].Fail("the first race is always open");
    for (size_t k = 0; k < 3; ++k) d.rewardsWhenUnset[k] = AtLeast(root["races"]["rewardsWhenUnset"][k], 0);

    const DataEntry cars = root["cars"];
    // Zero is allowed throughout the money values, so a price of 0 makes an item free.
    d.startingCurrency = AtLeast(cars["startingCurrency"], 0);
    d.paintPrice = AtLeast(cars["prices"]["paint"], 0);
    d.brakeColorPrice = AtLeast(cars["prices"]["brakeColor"], 0);
    d.rimColorPrice = AtLeast(cars["prices"]["rimColor"], 0);
    d.glassColorPrice = AtLeast(cars["prices"]["glassColor"], 0);
    d.glowPrice = AtLeast(cars["prices"]["glow"], 0);
    d.speedPrice = AtLeast(cars["upgradePrices"]["speed"], 0);
    d.accelerationPrice = AtLeast(cars["upgradePrices"]["acceleration"], 0);
    d.brakesPrice = AtLeast(cars["upgradePrices"]["brakes"], 0);
    d.tiresPrice = AtLeast(cars["upgradePrices"]["tires"], 0);
    d.steeringPrice = AtLeast(cars["upgradePrices"]["steering"], 0);
    d.playerName = cars["playerName"].Text();
    for (size_t i = 0; i < cars["list"].size(); ++i) {
        const DataEntry c = cars["list"][i];
        CarEntry car;
        car.name = c["name"].Text();
        car.model = ModelOf(c["model"]);
        car.price = AtLeast(c["price"], 0);
        car.unlocked = c["unlocked"].Bool();
        car.topSpeed = c["topSpeed"].FloatAbove0();
        car.engineTorque = c["engineTorque"].FloatAbove0();
        d.cars.push_back(car);
    }
    // The first car matters beyond the garage: the opponents' top speed and torque are taken from
    // it.
    if (d.cars.empty()) cars["list"].Fail("expected at least one car");
    if (!d.cars[0].unlocked) cars["list"][0]["unlocked"].Fail("the first car is always owned");

    const DataEntry t = root["tuning"];
    // A reference, so the assignments below write straight into the result.
    CarTuning& k = d.tuning;
    k.mass = t["mass"].FloatAbove0();
    k.centerOfMass = t["centerOfMass"].Vec3();
    k.colliderCenter = t["colliderCenter"].Vec3();
    k.colliderSize = t["colliderSize"].Vec3();
    // Written as a negated "all above 0" so that a NaN, which fails every comparison, is refused
    // too.
    if (!(k.colliderSize.x > 0 && k.colliderSize.y > 0 && k.colliderSize.z > 0)) t["colliderSize"].Fail("expected 3 numbers above 0");
    k.minEngineRPM = t["minEngineRPM"].FloatAbove0();
    k.maxEngineRPM = t["maxEngineRPM"].FloatAbove0();
    // Equal values are refused as well, so the engine has a real range of revs to work in.
    if (k.maxEngineRPM <= k.minEngineRPM) t["maxEngineRPM"].Fail("expected more than minEngineRPM");
    // The order in the file is kept as the order of the gears.
    for (size_t i = 0; i < t["gearRatios"].size(); ++i) k.gearRatios.push_back(t["gearRatios"][i].FloatAbove0());
    if (k.gearRatios.empty()) t["gearRatios"].Fail("expected at least one gear");
    k.reverseGearRatio = t["reverseGearRatio"].FloatAbove0();
    k.finalDriveRatio = t["finalDriveRatio"].FloatAbove0();
    k.brakeForce = t["brakeForce"].FloatAbove0();
    k.maxSteerAngle = t["maxSteerAngle"].FloatAbove0();
    k.steerSpeed = t["steerSpeed"].FloatAbove0();
    k.suspensionRestLength = t["suspensionRestLength"].FloatAbove0();
    k.suspensionStiffness = t["suspensionStiffness"].FloatAbove0();
    k.suspensionDamping = t["suspensionDamping"].FloatAbove0();
    k.tyreGrip = t["tyreGrip"].FloatAbove0();
    k.shiftDelay = t["shiftDelay"].FloatAbove0();
    // The one optional tuning value. Has is asked first so a missing key is not read; MakeDrivable
    // then leaves the body's interpolation at its default.
    k.interpolate = t.Has("interpolate") && t["interpolate"].Bool();

    const DataEntry audio = root["audio"];
    d.musicSelection = audio["musicSelection"].Text();
    // FillRacingRecords treats everything except "Random" as list order, so a misspelling not
    // caught here would silently choose ListOrder.
    if (d.musicSelection != "ListOrder" && d.musicSelection != "Random") audio["musicSelection"].Fail("expected ListOrder or Random");
    for (size_t i = 0; i < audio["music"].size(); ++i) d.music.push_back(Sound(audio["music"][i]));
    d.menuSelect = Sound(audio["menuSelect"]);
    d.menuBack = Sound(audio["menuBack"]);
    d.pauseKey = root["input"]["pauseKey"].Text();
    // The key is stored as text and looked up again when the records are filled. None is what
    // marks an unknown name.
    if (engine::Input::KeyFromName(d.pauseKey) == engine::KeyCode::None) root["input"]["pauseKey"].Fail("no key of that name");

    const DataEntry opp = root["opponents"];
    // Names and cars are separate lists. Their lengths need not match, and either may be empty.
    for (size_t i = 0; i < opp["names"].size(); ++i) d.opponentNames.push_back(opp["names"][i].Text());
    for (size_t i = 0; i < opp["cars"].size(); ++i)
        d.opponents.push_back({ModelOf(opp["cars"][i]["model"]), opp["cars"][i]["paint"].Colour()});
    return d;
}

// Registration and the records both get their names here, so a recorded name such as "Racing Car
// 0" matches its template. Build the names nowhere else, or the two can drift apart.
std::string PlayerCarTemplate(int car) { return "Racing Car " + std::to_string(car); }
std::string OpponentCarTemplate(int car) { return "Opponent Car " + std::to_string(car); }

// Each record has its own flag, so one may be filled now while another is kept from earlier. The
// flag is set after the values are in. Changed data therefore does not reach a record already
// marked as filled.
void FillRacingRecords(const RacingData& d) {
    if (!RaceData::IsFilled()) {
        RaceData& r = RaceData::Shared();
        // Assigning through the reference empties the shared record first; otherwise the
        // push_backs below would append to whatever lists it already held. Entry i of every list
        // describes race i, so a new list needs its push_back in the same loop.
        r = RaceData{};
        r.numberOfRaces = static_cast<int>(d.races.size());
        for (const RaceEntry& e : d.races) {
            r.raceNames.push_back(e.name);
            r.raceLocked.push_back(e.locked);
            r.unlockAmount.push_back(e.unlockAmount);
            r.firstPrize.push_back(e.prizes[0]);
            r.secondPrize.push_back(e.prizes[1]);
            r.thirdPrize.push_back(e.prizes[2]);
            r.raceLaps.push_back(e.laps);
            r.lapLimit.push_back(e.lapLimit);
            r.numberOfRacers.push_back(e.racers);
            r.racerLimit.push_back(e.racerLimit);
        }
        r.raceRewards = {d.rewardsWhenUnset[0], d.rewardsWhenUnset[1], d.rewardsWhenUnset[2]};
        RaceData::MarkFilled();
    }
    if (!PlayableVehicles::IsFilled()) {
        PlayableVehicles& p = PlayableVehicles::Shared();
        p = PlayableVehicles{};
        p.startingCurrency = d.startingCurrency;
        p.paintPrice = d.paintPrice;
        p.brakeColorPrice = d.brakeColorPrice;
        p.rimColorPrice = d.rimColorPrice;
        p.glassColorPrice = d.glassColorPrice;
        p.glowPrice = d.glowPrice;
        p.upgradeSpeedPrice = d.speedPrice;
        p.upgradeAccelerationPrice = d.accelerationPrice;
        p.upgradeBrakesPrice = d.brakesPrice;
        p.upgradeTiresPrice = d.tiresPrice;
        p.upgradeSteeringPrice = d.steeringPrice;
        p.playerName = d.playerName;
        p.numberOfCars = static_cast<int>(d.cars.size());
        // These lists run in parallel, with entry i belonging to car i. The player's car factory
        // checks the length of one material list and then reads all four, so they must keep
        // growing together.
        for (size_t i = 0; i < d.cars.size(); ++i) {
            const CarEntry& c = d.cars[i];
            p.vehicles.push_back(PlayerCarTemplate(static_cast<int>(i)));
            p.vehicleNames.push_back(c.name);
            p.price.push_back(c.price);
            const engine::CarMaterials m = engine::CarMaterials::Make(c.name);
            p.carMaterial.push_back(m.body);
            p.brakeMaterial.push_back(m.brake);
            p.glassMaterial.push_back(m.glass);
            p.rimMaterial.push_back(m.rim);
            // Each car gets a light object of its own, so colouring one car's glow does not affect
            // the others.
            p.carGlowLight.push_back(std::make_shared<GlowLight>());
            p.carUnlocked.push_back(c.unlocked);
        }
        // Loops over the lists' addresses so that the record's own lists are changed. Each gets
        // one zero per car: 3 cars give {0, 0, 0}, meaning no upgrades yet.
        for (auto* levels : {&p.topSpeedLevel, &p.torqueLevel, &p.brakeTorqueLevel, &p.tireTractionLevel, &p.steerSensitivityLevel})
            levels->assign(d.cars.size(), 0);
        PlayableVehicles::MarkFilled();
    }
    if (!VehicleColourData::IsFilled()) {
        // Unlike the other lists, this record is only resized to the number of cars; no colours
        // are set from the data.
        VehicleColourData::Shared().Resize(static_cast<int>(d.cars.size()));
        VehicleColourData::MarkFilled();
    }
    if (!AudioData::IsFilled()) {
        AudioData& a = AudioData::Shared();
        a = AudioData{};
        a.musicSelection = d.musicSelection == "Random" ? AudioData::MusicSelection::Random : AudioData::MusicSelection::ListOrder;
        for (const std::string& m : d.music) a.music.push_back(engine::AudioClip::Synth(m));
        a.menuSelect = engine::AudioClip::Synth(d.menuSelect);
        a.menuBack = engine::AudioClip::Synth(d.menuBack);
        AudioData::MarkFilled();
    }
    if (!InputData::IsFilled()) {
        // Only the pause key comes from the data, so the record is not reset first.
        InputData::Shared().pauseKey = engine::Input::KeyFromName(d.pauseKey);
        InputData::MarkFilled();
    }
    if (!OpponentVehicles::IsFilled()) {
        OpponentVehicles& o = OpponentVehicles::Shared();
        o = OpponentVehicles{};
        o.opponentNames = d.opponentNames;
        // Stores template names, not cars: "Opponent Car 0" is what RegisterRacingCarTemplates
        // registers for the first entry.
        for (size_t i = 0; i < d.opponents.size(); ++i) o.vehicles.push_back(OpponentCarTemplate(static_cast<int>(i)));
        OpponentVehicles::MarkFilled();
    }
}

} // namespace racing
