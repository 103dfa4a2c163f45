/*
 * Takes the garage from stored keys to a filled screen, then runs its main menu, music and menu
 * sounds. Awake clears outdated keys. Start loads the player's values into the shared records
 * through GetPlayerData, and only then fills texts, models and images, because those steps index
 * lists by the vehicleNumber and raceNumber it sets. After that, Update moves the music on and
 * polls the sliders of whichever colour window is open. UpdateCar is the common redraw after the
 * shown car or its levels may have changed.
 */
#include "racing/garage/Mako_GarageManager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/DestroyAudio.h"
#include "platform/engine/Debug.h"
#include "platform/engine/NumberFormat.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/WholeNumbers.h"
#include "platform/engine/World.h"
#include "racing/garage/GarageShow.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/StoredValues.h"

namespace racing {

using engine::NumberFormat;

// The smaller of the declared number and the length of the name list, held at 0 or above; a
// missing record also gives 0. Five declared cars with three names count as 3, and a declared -1
// counts as 0. Loops and wrap-around use this number, so each index they produce has a name.
int Mako_GarageManager::CarCount() const {
    return playableVehicles ? std::max(0, std::min(playableVehicles->numberOfCars, static_cast<int>(playableVehicles->vehicleNames.size()))) : 0;
}

// The same rule as CarCount, for races. GetPlayerData also indexes raceLaps, lapLimit and
// raceLocked up to this number, so those lists need at least as many entries as there are counted
// races.
int Mako_GarageManager::RaceCount() const {
    return raceData ? std::max(0, std::min(raceData->numberOfRaces, static_cast<int>(raceData->raceNames.size()))) : 0;
}

// Does nothing when the stored version equals the current one. It reads raceData without a test,
// so the caller must have passed HasRecords first.
void Mako_GarageManager::ResetKitKeysOnNewVersion() {
    if (keys::CURRENTVERSION.Get() == keys::kCurrentVersion) return;
    // Only the kit's own keys go: the farm's saved game lives in the same store.
    const std::vector<std::string> names(raceData->raceNames.begin(), raceData->raceNames.begin() + RaceCount());
    // Race locks are stored under keys made from race names, not race numbers, so the names are
    // handed over along with the car count.
    for (const std::string& key : keys::AllKeyTexts(CarCount(), names)) engine::PlayerPrefs::DeleteKey(key);
    // Written after the deletions, so the stored version matches only once they are done and the
    // next start then skips them.
    keys::CURRENTVERSION.Set(keys::kCurrentVersion);
}

// Start depends on this for all its unguarded indexing: with at least one car and one race, entry
// 0 exists in both name lists.
bool Mako_GarageManager::HasRecords() const {
    return raceData && playableVehicles && vehicleColourData && audioData && CarCount() > 0 && RaceCount() > 0;
}

// The version check comes first of all, in the creation step: the settings read their keys in
// theirs, and the start-up below reads the rest.
void Mako_GarageManager::Awake() {
    // With records missing the version is left unwritten too, so the reset is still due on a later
    // run that has them.
    if (HasRecords()) ResetKitKeysOnNewVersion();
}

// The order matters: the sound container comes before the music, GetPlayerData before anything
// that shows a car or race, and UpdateCar last because it reads the loaded levels.
void Mako_GarageManager::Start() {
    if (!HasRecords()) {
        engine::Debug::LogError("racing: the garage has no cars or races to show");
        return;
    }
    // Made before AudioMusic, because PlayOnce plays nothing and returns null while audioContainer
    // is unset.
    engine::GameObject* container = gameObject()->world().CreateGameObject("Audio Container");
    container->transform()->SetParent(transform(), false);
    audioContainer = container;
    engine::Time::SetTimeScale(1.f); // a race may have left the game paused
    AudioMusic();
    GetPlayerData();
    ShowBalance();

    PlayableVehicles& pv = *playableVehicles;
    // Hides each car's model and shows the selected one again: with four cars and vehicleNumber 2,
    // models 0, 1 and 3 end hidden. The model list may be shorter than the car list, hence the
    // size checks. The same pass merges stored purchases into the record; car 0 has no purchase
    // looked up and keeps what the record says.
    for (int v = 0; v < CarCount(); ++v) {
        const auto i = static_cast<size_t>(v);
        if (i < sceneCarModel.size()) Show(sceneCarModel[i], false);
        // A stored 0 never takes away a car the record gives.
        if (v > 0 && keys::CarUnlocked(v).Get() == 1) pv.carUnlocked[i] = true;
        if (v == vehicleNumber && i < sceneCarModel.size()) Show(sceneCarModel[i], true);
    }
    // All images go off first, so the chosen race's image is the only one left showing.
    for (auto& image : raceImage) Show(image, false);
    if (static_cast<size_t>(raceNumber) < raceImage.size()) Show(raceImage[static_cast<size_t>(raceNumber)], true);

    // The C0 strings are used as they come, while the N0 prices below get a dollar sign written in
    // front of them.
    Say(uI.topSpeedPriceText, NumberFormat::C0(pv.upgradeSpeedPrice));
    Say(uI.accelerationPriceText, NumberFormat::C0(pv.upgradeAccelerationPrice));
    Say(uI.brakePowerPriceText, NumberFormat::C0(pv.upgradeBrakesPrice));
    Say(uI.tireTractionPriceText, NumberFormat::C0(pv.upgradeTiresPrice));
    Say(uI.steerSensetivityPriceText, NumberFormat::C0(pv.upgradeSteeringPrice));

    // The colour offers are written once here, since each has a text of its own. The upgrades
    // share upgradeConfirmText, which OfferUpgrade fills for each offer.
    Say(uI.buyGlowText, "Change Neon Light\nfor\n$" + NumberFormat::N0(pv.glowPrice));
    Say(uI.buyPaintText, "Paint this car\nfor\n$" + NumberFormat::N0(pv.paintPrice));
    Say(uI.buyBrakeColorText, "Change Brake Color\nfor\n$" + NumberFormat::N0(pv.brakeColorPrice));
    Say(uI.buyRimColorText, "Change Rim Color\nfor\n$" + NumberFormat::N0(pv.rimColorPrice));
    Say(uI.buyGlassTintText, "Change Glass Tint\nfor\n$" + NumberFormat::N0(pv.glassColorPrice));
    Say(uI.selectGlowText, "$" + NumberFormat::N0(pv.glowPrice));
    Say(uI.selectPaintText, "$" + NumberFormat::N0(pv.paintPrice));
    Say(uI.selectBrakeColorText, "$" + NumberFormat::N0(pv.brakeColorPrice));
    Say(uI.selectRimColorText, "$" + NumberFormat::N0(pv.rimColorPrice));
    Say(uI.selectGlassTintText, "$" + NumberFormat::N0(pv.glassColorPrice));

    Say(uI.carNameText, pv.vehicleNames[static_cast<size_t>(vehicleNumber)]);
    Say(uI.raceNameText, raceData->raceNames[static_cast<size_t>(raceNumber)]);
    // Uses the lap counts GetPlayerData has just loaded, so it cannot move above that call.
    CalculateRewardText();
    Say(uI.lapText, "Laps\n" + std::to_string(raceData->raceLaps[static_cast<size_t>(raceNumber)]));
    Say(uI.numberOfRacersText, "Racers\n" + std::to_string(raceData->numberOfRacers[static_cast<size_t>(raceNumber)]));

    Show(uI.raceLockedIcon, false);
    if (purchaseLevelUnlock == Switch::Off) Show(uI.unlockRaceButton, false);
    // The scene's setting goes into the store as the text TRUE or FALSE and is rewritten on each
    // start that has its records; a reader has to compare with exactly these words.
    keys::AutoUnlockNextRace.Set(autoUnlockNextRace == Switch::On ? "TRUE" : "FALSE");
    UpdateCar();
}

// Puts car v's saved colours on its materials and glow. The colour lists are indexed without a
// check, so they must already be sized for v. carColor serves as the working value for each part
// in turn and holds the glass colour at the end.
void Mako_GarageManager::ApplyColours(int v) {
    PlayableVehicles& pv = *playableVehicles;
    const VehicleColourData& c = *vehicleColourData;
    const auto i = static_cast<size_t>(v);
    auto paint = [&](const engine::MaterialPtr& m) {
        if (m) m->color = carColor;
    };
    carColor = {c.redValues[i], c.greenValues[i], c.blueValues[i], carAlpha};
    if (i < pv.carMaterial.size()) paint(pv.carMaterial[i]);
    // The glow's alpha is a fixed 0.1, repeated in PreviewColour and AcceptColour; a change here
    // has to be made there too.
    carColor = {c.redGlowValues[i], c.greenGlowValues[i], c.blueGlowValues[i], 0.1f};
    // The record's glow and the glow standing in the scene are separate particle systems, so both
    // are coloured.
    if (i < pv.carGlowLight.size() && pv.carGlowLight[i]) pv.carGlowLight[i]->startColor = carColor;
    if (i < sceneCarGlowLight.size() && sceneCarGlowLight[i]) sceneCarGlowLight[i]->startColor = carColor;
    carColor = {c.redBrakeValues[i], c.greenBrakeValues[i], c.blueBrakeValues[i], carAlpha};
    if (i < pv.brakeMaterial.size()) paint(pv.brakeMaterial[i]);
    carColor = {c.redRimValues[i], c.greenRimValues[i], c.blueRimValues[i], carAlpha};
    if (i < pv.rimMaterial.size()) paint(pv.rimMaterial[i]);
    // Glass is the one part with a saved alpha; paint, brakes and rims use carAlpha.
    carColor = {c.redGlassValues[i], c.greenGlassValues[i], c.blueGlassValues[i], c.alphaGlassValues[i]};
    if (i < pv.glassMaterial.size()) paint(pv.glassMaterial[i]);
    if (i < sceneCarGlowLight.size()) RestartGlow(sceneCarGlowLight[i]);
}

// Switches the glow's object off and on so that it starts afresh. Going off first matters, because
// activating an object that is already active would change nothing. An object that was inactive
// ends inactive, so cars not on show stay that way.
void Mako_GarageManager::RestartGlow(engine::ParticleSystem* glow) {
    if (!glow) return;
    engine::GameObject* go = glow->gameObject();
    const bool was = go->activeSelf();
    go->SetActive(false);
    go->SetActive(true);
    if (!was) go->SetActive(false);
}

// Fills the records from the store: lists are sized first, then each car's levels and colours are
// read, then the races, the selection and the balance. The records are used without tests, so
// Start calls this only after HasRecords.
void Mako_GarageManager::GetPlayerData() {
    PlayableVehicles& pv = *playableVehicles;
    VehicleColourData& c = *vehicleColourData;
    const int cars = CarCount();
    for (auto* levels : {&pv.topSpeedLevel, &pv.torqueLevel, &pv.brakeTorqueLevel, &pv.tireTractionLevel, &pv.steerSensitivityLevel})
        levels->resize(static_cast<size_t>(cars), 0);
    // Resizing keeps the entries already there, so cars the record gives stay unlocked; Start adds
    // the stored purchases afterwards.
    pv.carUnlocked.resize(static_cast<size_t>(cars), false);
    c.Resize(cars);
    for (int v = 0; v < cars; ++v) {
        const auto i = static_cast<size_t>(v);
        // A level outside 0..9 (a hand-edited store) is kept inside it.
        auto level = [](int stored) { return std::clamp(stored, 0, PlayableVehicles::kTopLevel); };
        // A stored 12 is read as 9 and a stored -3 as 0. UpdateCar and the upgrade checks compare
        // against the same top level.
        pv.topSpeedLevel[i] = level(keys::CarTopSpeedLevel(v).Get());
        pv.torqueLevel[i] = level(keys::CarTorqueLevel(v).Get());
        pv.brakeTorqueLevel[i] = level(keys::CarBrakeLevel(v).Get());
        pv.tireTractionLevel[i] = level(keys::CarTireTractionLevel(v).Get());
        pv.steerSensitivityLevel[i] = level(keys::CarSteerSensitivityLevel(v).Get());
        // A colour part outside 0..1 (a damaged store) is kept inside it; not a number reads as absent.
        auto unit = [v](const KeyFamily<FloatKey>& family) {
            const FloatKey key = family(v);
            const float stored = key.Get();
            // The finite test has to come before the clamp, because std::clamp hands a NaN
            // straight back. So 1.7 becomes 1, while NaN and infinity give the key's absent value.
            return std::isfinite(stored) ? std::clamp(stored, 0.f, 1.f) : key.absent;
        };
        c.redValues[i] = unit(keys::Red);
        c.blueValues[i] = unit(keys::Blue);
        c.greenValues[i] = unit(keys::Green);
        c.redGlowValues[i] = unit(keys::RedGlow);
        c.blueGlowValues[i] = unit(keys::BlueGlow);
        c.greenGlowValues[i] = unit(keys::GreenGlow);
        c.redBrakeValues[i] = unit(keys::RedBrake);
        c.blueBrakeValues[i] = unit(keys::BlueBrake);
        c.greenBrakeValues[i] = unit(keys::GreenBrake);
        c.redRimValues[i] = unit(keys::RedRim);
        c.blueRimValues[i] = unit(keys::BlueRim);
        c.greenRimValues[i] = unit(keys::GreenRim);
        c.redGlassValues[i] = unit(keys::RedGlass);
        c.blueGlassValues[i] = unit(keys::BlueGlass);
        c.greenGlassValues[i] = unit(keys::GreenGlass);
        c.alphaGlassValues[i] = unit(keys::AlphaGlass);
        // Called once all of this car's colour parts are read, since it uses every one of them.
        ApplyColours(v);
    }
    RaceData& rd = *raceData;
    const int races = RaceCount();
    // Start indexes the race lists with this number directly, so it has to lie within 0 to races -
    // 1.
    raceNumber = StoredValues::Index(keys::RaceNumber, races);
    for (int r = 0; r < races; ++r) {
        const auto i = static_cast<size_t>(r);
        rd.raceLaps[i] = StoredValues::Count(keys::RaceLaps(r), rd.raceLaps[i], rd.lapLimit[i]);
    }
    vehicleNumber = StoredValues::Index(keys::VehicleNumber, cars);
    currency = keys::Currency.Get(pv.startingCurrency);
    keys::NumberOfRaces.Set(rd.numberOfRaces);
    // Starts at 1, so race 0 keeps the lock state of the record. For the others the store decides:
    // anything but kUnlocked counts as locked. The lock is looked up by name, so moving a race in
    // the list keeps its lock, while renaming it leads to a different key.
    for (int r = 1; r < races; ++r) {
        const std::string& name = rd.raceNames[static_cast<size_t>(r)];
        keys::RaceName(r).Set(name);
        rd.raceLocked[static_cast<size_t>(r)] = keys::RaceLock(name).Get() != keys::kUnlocked;
    }
}

// Display only; code that changes currency has to store it through keys::Currency itself.
void Mako_GarageManager::ShowBalance() { Say(uI.currencyText, NumberFormat::N0(currency)); }

// Redraws the balance and the five upgrade sliders and buttons for the car on show. It changes no
// stored value, so it can be called after any change of car, level or balance.
void Mako_GarageManager::UpdateCar() {
    if (!playableVehicles || CarCount() == 0) return;
    ShowBalance();
    const PlayableVehicles& pv = *playableVehicles;
    const auto i = static_cast<size_t>(vehicleNumber);
    const std::pair<const engine::Ref<engine::Slider>*, const std::vector<int>*> sliders[] = {
        {&uI.topSpeedSlider, &pv.topSpeedLevel},         {&uI.accelerationSlider, &pv.torqueLevel},
        {&uI.brakePowerSlider, &pv.brakeTorqueLevel},    {&uI.tireTractionSlider, &pv.tireTractionLevel},
        {&uI.steerSensitivitySlidetr, &pv.steerSensitivityLevel}};
    // Entry k here must belong to the same upgrade as entry k of sliders, because the loop below
    // walks both lists together. A sixth upgrade needs an entry in each and a larger loop bound.
    const engine::Ref<engine::GameObject>* buttons[] = {&uI.upgradeTopSpeedButton, &uI.upgradeAccelerationButton,
                                                        &uI.upgradeBrakePowerButton, &uI.upgradeTireTractionButton,
                                                        &uI.upgradeSteerSensitivityButton};
    for (size_t k = 0; k < 5; ++k) {
        // A level list too short for this car counts as level 0. At level 8 the upgrade button
        // still shows; at 9 it is hidden.
        const int level = i < sliders[k].second->size() ? (*sliders[k].second)[i] : 0;
        SetValue(*sliders[k].first, static_cast<float>(level));
        Show(*buttons[k], level < PlayableVehicles::kTopLevel);
    }
}

// Each prize is multiplied by laps and racers, so a first prize of 100 over 3 laps with 4 racers
// shows 1200. Places that cannot be filled show 0: with 2 racers, third place pays nothing.
void Mako_GarageManager::CalculateRewardText() {
    if (!raceData || RaceCount() == 0) return;
    const auto r = static_cast<size_t>(raceNumber);
    const int laps = raceData->raceLaps[r], racers = raceData->numberOfRacers[r];
    // The product of three ints can pass the range of int, and plain signed overflow is undefined
    // in C++, hence the saturating multiplication.
    const int first = engine::MultiplySaturated(raceData->firstPrize[r], laps, racers);
    const int second = racers >= 2 ? engine::MultiplySaturated(raceData->secondPrize[r], laps, racers) : 0;
    const int third = racers >= 3 ? engine::MultiplySaturated(raceData->thirdPrize[r], laps, racers) : 0;
    Say(uI.rewardText, "\n" + NumberFormat::C0(first) + "\n" + NumberFormat::C0(second) + "\n" + NumberFormat::C0(third));
}

// ------------------------------------------------------------------ sound

engine::GameObject* Mako_GarageManager::PlayOnce(const char* objectName, const engine::AudioClipPtr& clip) {
    // Callers treat null as "no sound" and skip their next step, so a garage whose Start stopped
    // early stays silent without failing.
    if (!audioContainer) return nullptr;
    engine::GameObject* go = gameObject()->world().CreateGameObject(objectName);
    go->transform()->SetParent(audioContainer->transform(), false);
    // Holds just the latest sound object; the next sound of either sort replaces the reference.
    emptyObject = go;
    auto* source = go->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    // Without looping, a track comes to an end, and that is what Update waits for before it starts
    // the next one.
    source->loop = false;
    source->clip = clip;
    source->Play();
    return go;
}

// Makes the one music source, starting with track 0 whatever the selection mode is.
// PlayNextAudioTrack then swaps clips on this same source instead of making another object.
void Mako_GarageManager::AudioMusic() {
    if (!audioData || audioData->music.empty()) return;
    engine::GameObject* go = PlayOnce("Audio Clip: Music", audioData->music[0]);
    if (!go) return;
    garageAudioSource = go->GetComponent<engine::AudioSource>();
    audioData->currentAudioTrack = 0;
}

void Mako_GarageManager::PlayNextAudioTrack() {
    if (!audioData || audioData->music.empty() || !garageAudioSource) return;
    // In list order the track number wraps: with three tracks, 2 leads to (2 + 1) % 3 = 0. The
    // random choice does not exclude the current track, so one can repeat. Either result is used
    // directly as an index and must stay below count.
    const int count = static_cast<int>(audioData->music.size());
    if (audioData->musicSelection == AudioData::MusicSelection::ListOrder)
        audioData->currentAudioTrack = (audioData->currentAudioTrack + 1) % count;
    else
        audioData->currentAudioTrack = gameObject()->world().services.random.Range(0, count);
    garageAudioSource->clip = audioData->music[static_cast<size_t>(audioData->currentAudioTrack)];
    garageAudioSource->Play();
}

void Mako_GarageManager::AudioMenuSelect() {
    if (!audioData) return;
    // Each menu sound gets a new object carrying DestroyAudio. The music object goes without it
    // because it is reused for the following tracks.
    if (engine::GameObject* go = PlayOnce("Audio Clip: Menu Select", audioData->menuSelect)) go->AddComponent<engine::DestroyAudio>();
}

void Mako_GarageManager::AudioMenuBack() {
    if (!audioData) return;
    if (engine::GameObject* go = PlayOnce("Audio Clip: Menu Back", audioData->menuBack)) go->AddComponent<engine::DestroyAudio>();
}

void Mako_GarageManager::Update() {
    // The paused test keeps a paused track from being taken for a finished one and skipped. This
    // runs before the car check, so music does not depend on there being cars.
    if (audioData && !audioData->music.empty() && garageAudioSource && !garageAudioSource->isPlaying() &&
        !garageAudioSource->isPaused())
        PlayNextAudioTrack();
    if (!playableVehicles || CarCount() == 0) return;
    // These flags are up while their colour window is open, so the sliders are read anew each
    // frame and the car follows them.
    if (colorChange) CarColor();
    if (brakeColorChange) BrakeColor();
    if (rimColorChange) RimColor();
    if (glassColorChange) GlassColor();
    if (glowChange) GlowColor();
}

// ------------------------------------------------------------------ main menu

void Mako_GarageManager::Button_Play() {
    if (!playableVehicles || CarCount() == 0) return;
    PlayableVehicles& pv = *playableVehicles;
    // One button serves both directions, and whether the main menu is showing decides which way it
    // goes.
    if (Shown(uI.mainMenuWindow)) {
        Show(uI.mainMenuWindow, false);
        Show(uI.garageUI, true);
        AudioMenuSelect();
    } else {
        // Leaving for the main menu on a car not owned shows car 0 again; the record says what is
        // owned (a car the designer gives has no stored purchase).
        if (!pv.carUnlocked[static_cast<size_t>(vehicleNumber)]) {
            // The model has to be hidden before vehicleNumber changes, while the number still
            // points at it.
            if (static_cast<size_t>(vehicleNumber) < sceneCarModel.size()) Show(sceneCarModel[static_cast<size_t>(vehicleNumber)], false);
            // The stored choice is left alone: BrowseCar writes it only for owned cars, so the car
            // left behind was not saved by browsing.
            vehicleNumber = 0;
            pv.currentVehicleNumber = 0;
            Say(uI.carNameText, pv.vehicleNames[0]);
            if (!sceneCarModel.empty()) Show(sceneCarModel[0], true);
        }
        // Undoes the buying controls BrowseCar shows for a locked car, so the garage opens with
        // the options of an owned one next time.
        Show(uI.buyCarButton, false);
        Show(uI.buyCarConfirmWindow, false);
        Show(uI.carConfirmWindow, false);
        Show(uI.priceUI, false);
        Show(uI.unlockedVehicleOptions, true);
        for (size_t i = 0; i < sceneCarModel.size(); ++i) Show(sceneCarModel[i], static_cast<int>(i) == vehicleNumber);
        Show(uI.garageUI, false);
        Show(uI.mainMenuWindow, true);
        AudioMenuBack();
    }
    // vehicleNumber may have gone back to 0 above, so the sliders and buttons are drawn again for
    // the car now selected.
    UpdateCar();
}

void Mako_GarageManager::Button_Settings() {
    // The window's own visibility is the state here, so there is no separate flag to keep in step.
    if (Shown(uI.settingsMenuWindow)) {
        Show(uI.menuWindow, true);
        Show(uI.settingsMenuWindow, false);
        AudioMenuBack();
    } else {
        Show(uI.settingsMenuWindow, true);
        Show(uI.menuWindow, false);
        AudioMenuSelect();
    }
}

void Mako_GarageManager::Button_QuitGame() {
    // The flag and the window change together, so a second press closes the question again.
    quitConfirmIsOpen = !quitConfirmIsOpen;
    Show(uI.quitConfirmWindow, quitConfirmIsOpen);
}

void Mako_GarageManager::Button_QuitConfirm() { engine::Application::Quit(); }

void Mako_GarageManager::Button_Review() { engine::Application::OpenURL(uI.reviewAddress); }

void Mako_GarageManager::Button_More() { engine::Application::OpenURL(uI.developerAddress); }

} // namespace racing
