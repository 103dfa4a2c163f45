/*
 * Declares the component that joins the garage's shared records, its scene widgets and the stored
 * keys. For colours and upgrades, the public methods are short entries that pass a kind to one
 * private method, which gets that kind's widgets, lists, keys and price from Parts. Buying goes
 * from an offer, which opens a confirmation window, to an accept method, which changes the
 * balance, the record and the store together. vehicleNumber, raceNumber and currency carry the
 * state between these calls, and Start must have loaded them first.
 */
#pragma once
// The garage's one manager: start-up from the store and the records, the main menu, settings and
// quit controls, the garage music and menu sounds (this file's .cpp); car browsing and buying, the
// five colours and the five upgrades (Mako_GarageManagerCars.cpp); race choice, unlock and launch,
// the open world and the multiplayer window (Mako_GarageManagerRaces.cpp).
//
// Every purchase is confirmed in a window of its own. A confirmation checks again when accepted
// (balance, ownership, level below the top, race still locked) and any browse or new offer closes
// an open one, so a confirmation can only ever buy what it offered.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "racing/garage/AudioData.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RaceData.h"
#include "racing/garage/VehicleColourData.h"

namespace racing {

// vehicleNumber and raceNumber index many parallel lists, often without a further check, so code
// that changes them has to keep them below CarCount() and RaceCount().
class Mako_GarageManager final : public engine::Component {
public:
    // On is 0, so a test by truth value would read backwards; compare with the names.
    enum class Switch { On = 0, Off = 1 };

    // Interface references, all set by the scene.
    struct GarageSceneReference {
        std::string developerAddress, reviewAddress;
        // The buy texts hold a whole offer, the select texts mostly a bare price.
        // upgradeConfirmText is more than display: Button_AcceptUpgrade reads it back to learn
        // which upgrade was offered.
        engine::Ref<engine::Text> currencyText, raceNameText, carNameText, carSpeedText, rewardText, lapText,
            numberOfRacersText, selectRaceText, selectCarText, selectPaintText, selectGlowText, selectBrakeColorText,
            selectRimColorText, selectGlassTintText, topSpeedPriceText, accelerationPriceText, brakePowerPriceText,
            tireTractionPriceText, steerSensetivityPriceText, buyCarText, buyPaintText, buyGlowText, buyGlassTintText,
            buyBrakeColorText, buyRimColorText, unlockLevelButtonText, unlockLevelText, upgradeConfirmText;
        // Colour sliders carry parts from 0 to 1, as they are saved; upgrade sliders are given
        // whole levels from 0 to 9.
        engine::Ref<engine::Slider> redSlider, blueSlider, greenSlider, redGlowSlider, blueGlowSlider, greenGlowSlider,
            redBrakeSlider, blueBrakeSlider, greenBrakeSlider, redGlassSlider, blueGlassSlider, greenGlassSlider,
            alphaGlassSlider, redRimSlider, blueRimSlider, greenRimSlider, topSpeedSlider, accelerationSlider,
            brakePowerSlider, tireTractionSlider, steerSensitivitySlidetr;
        // The confirmation windows also act as state: the accept methods for cars, colours and
        // upgrades buy only while theirs is showing.
        engine::Ref<engine::GameObject> mainMenuWindow, menuWindow, garageWindow, settingsMenuWindow, garageUI,
            quitConfirmWindow, buyCarConfirmWindow, priceUI, buyCarButton, unlockedVehicleOptions, carConfirmWindow,
            paintWindow, rimColorWindow, glassColorWindow, brakeColorWindow, paintConfirmWindow, rimColorConfirmWindow,
            glassColorConfirmWindow, brakeColorConfirmWindow, glowWindow, glowConfirmWindow, upgradesWindow,
            upgradesConfirmWindow, raceDetailsWindow, unlockRaceConfirmWindow, loadingWindow, raceDetails, racesWindow,
            multiplayerWindow, raceLockedIcon, unlockRaceButton, upgradeTopSpeedButton, upgradeAccelerationButton,
            upgradeBrakePowerButton, upgradeTireTractionButton, upgradeSteerSensitivityButton, previousCarButton,
            nextCarButton;
    };

    // --- set by the scene
    RaceData* raceData = nullptr;
    // Mixes fixed data such as names and prices with the player's own levels and unlocked cars,
    // which are filled from the store at start-up.
    PlayableVehicles* playableVehicles = nullptr;
    // One list per colour part with one entry per car, refilled by GetPlayerData.
    VehicleColourData* vehicleColourData = nullptr;
    AudioData* audioData = nullptr;
    engine::Ref<engine::GameObject> lobbyManager;
    // When Off, Start hides the button for unlocking a race.
    Switch purchaseLevelUnlock = Switch::On;
    Switch autoUnlockNextRace = Switch::On;
    std::string lockButtonText = "Locked";
    std::string openWorldName;
    GarageSceneReference uI;
    // This list and the two after it may be shorter than the car or race list, so check the size
    // before indexing them.
    std::vector<engine::Ref<engine::ParticleSystem>> sceneCarGlowLight;
    std::vector<engine::Ref<engine::GameObject>> sceneCarModel;
    std::vector<engine::Ref<engine::GameObject>> raceImage;
    // audioContainer is made in Start and is the parent of each sound object; emptyObject is the
    // newest of those.
    engine::Ref<engine::GameObject> audioContainer, emptyObject;
    // The music source, set by AudioMusic and watched by Update for the end of a track.
    engine::Ref<engine::AudioSource> garageAudioSource;

    // --- state
    bool colorChange = false, brakeColorChange = false, glassColorChange = false, rimColorChange = false,
         glowChange = false, upgradeChange = false;
    // Mirrors the quit window, which therefore has to be hidden when the garage opens.
    bool quitConfirmIsOpen = false;
    // The colour last worked on, of whatever kind. The glow preview compares the sliders with it
    // to decide whether to restart the particles.
    engine::Color carColor{1, 1, 1, 1};
    // The car on show, which need not be owned; browsing stores the number only for owned cars.
    int vehicleNumber = 0;
    int raceNumber = 0;
    // The balance in memory. Each purchase has to write it to keys::Currency as well.
    int currency = 0;
    // Alpha for paint, brakes and rims; glass has its own saved value and the glow a fixed one.
    float carAlpha = 1.f;
    std::string raceNameToLoad;

    void Awake() override;
    void Start() override;
    void Update() override;

    // --- start-up and the main menu
    void GetPlayerData();
    void UpdateCar();
    void CalculateRewardText();
    void AudioMusic();
    void PlayNextAudioTrack();
    void AudioMenuSelect();
    void AudioMenuBack();
    void Button_Play();
    void Button_Settings();
    void Button_QuitGame();
    void Button_QuitConfirm();
    void Button_Review();
    void Button_More();

    // --- colours
    void Button_Paint();
    void Button_BrakeColor();
    void Button_RimColor();
    void Button_GlassColor();
    void Button_Glow();
    // Update calls this and the next four each frame while the matching flag is up; they preview
    // without saving or charging.
    void CarColor();
    void BrakeColor();
    void RimColor();
    void GlassColor();
    void GlowColor();
    // The select methods only open a confirmation, and only when the balance covers the price.
    void SelectPaint();
    void SelectBrakeColor();
    void SelectRimColor();
    void SelectGlassColor();
    void SelectGlow();
    void AcceptPurchasePaint();
    void AcceptPurchaseBrakeColor();
    void AcceptPurchaseRimColor();
    void AcceptPurchaseGlassColor();
    void AcceptPurchaseGlow();

    // --- upgrades
    void Button_Upgrades();
    void Button_TopSpeed();
    void Button_Acceleration();
    void Button_BrakePower();
    void Button_TireTraction();
    void Button_SteerSensitivity();
    // One accept method serves all five upgrades, since they share a single confirmation window.
    void Button_AcceptUpgrade();

    // --- cars
    void NextCar();
    void PreviousCar();
    void Button_BuyCar();
    void AcceptPurchase();
    // Closes the colour, upgrade and race confirmations too, not just the one for a car.
    void DeclinePurchase();

    // --- races
    void Button_RaceSelection();
    void NextRace();
    void PreviousRace();
    void LapIncrease();
    void LapDecrease();
    void NumberOfRacersIncrease();
    void NumberOfRacersDecrease();
    void UnlockRaceButton();
    void AcceptPurchaseUnlockRace();
    void SelectRace();
    void LoadOpenWorldButton();
    void Button_MultiplayerGame();
    void Button_BackLobby();
    void ReloadGarageScene();

private:
    // A new kind needs its own case in Parts, which otherwise falls back to the paint entry.
    enum class ColourKind { Paint, Brake, Rim, Glass, Glow };
    enum class UpgradeKind { TopSpeed, Acceleration, BrakePower, TireTraction, SteerSensitivity };
    // Declaring Parts needs only the type's name, so both structs are defined next to the code
    // that uses them.
    struct ColourParts;
    struct UpgradeParts;
    ColourParts Parts(ColourKind kind);
    UpgradeParts Parts(UpgradeKind kind);
    void ToggleColourWindow(ColourKind kind);
    void PreviewColour(ColourKind kind);
    void SelectColour(ColourKind kind);
    void AcceptColour(ColourKind kind);
    void OfferUpgrade(UpgradeKind kind);
    // Takes +1 or -1 from the next and previous buttons and wraps at both ends.
    void BrowseCar(int step);
    void BrowseRace(int step);
    void ShowRace();
    void ShowBalance();
    void CloseConfirmations();
    void ResetKitKeysOnNewVersion();
    void ApplyColours(int v);
    void RestartGlow(engine::ParticleSystem* glow);
    bool HasRecords() const;
    int CarCount() const;
    int RaceCount() const;
    void OpenScene(const std::string& name);
    engine::GameObject* PlayOnce(const char* objectName, const engine::AudioClipPtr& clip);
};

} // namespace racing
