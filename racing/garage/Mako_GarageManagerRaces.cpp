// Mako_GarageManager: race choice, laps and racers, unlocking, launching a race or the open world,
// and the multiplayer window.
#include "platform/engine/Debug.h"
#include "platform/engine/NumberFormat.h"
#include "platform/engine/WholeNumbers.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "racing/garage/GarageShow.h"
#include "racing/garage/Mako_GarageManager.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/KitNames.h"

namespace racing {

using engine::NumberFormat;

namespace {
// A button looks as usable as it is: the one carrying `caption`, greyed when pressing it does nothing.
void Usable(const engine::Ref<engine::Text>& caption, bool on) {
    // Walks up from the caption to the nearest ancestor that carries a Button and stops there, so
    // a button further out keeps its own state. A null caption, or one with no button above it,
    // changes nothing.
    for (engine::Transform* t = caption ? caption->transform() : nullptr; t; t = t->parent())
        if (auto* button = t->gameObject()->GetComponent<engine::Button>()) {
            button->interactable = on;
            return;
        }
}
} // namespace

// The garage window's visibility is the state of this toggle: shown means go to the races, hidden
// means come back. The car arrows follow the garage window, so cars can't be browsed while races
// are on screen.
void Mako_GarageManager::Button_RaceSelection() {
    if (Shown(uI.garageWindow)) {
        Show(uI.garageWindow, false);
        Show(uI.racesWindow, true);
        Show(uI.previousCarButton, false);
        Show(uI.nextCarButton, false);
        AudioMenuSelect();
    } else {
        Show(uI.garageWindow, true);
        Show(uI.racesWindow, false);
        Show(uI.previousCarButton, true);
        Show(uI.nextCarButton, true);
        AudioMenuBack();
    }
}

// Reads the record without checking it, so a caller first makes sure that raceData is set and
// raceNumber is a valid index, as BrowseRace does.
void Mako_GarageManager::ShowRace() {
    const RaceData& rd = *raceData;
    const auto r = static_cast<size_t>(raceNumber);
    Say(uI.raceNameText, rd.raceNames[r]);
    Say(uI.lapText, "Laps\n" + std::to_string(rd.raceLaps[r]));
    Say(uI.numberOfRacersText, "Racers\n" + std::to_string(rd.numberOfRacers[r]));
}

// Both arrows come here with a step of 1 or -1. The old race's picture must be hidden before
// raceNumber changes, because that index is what finds it.
void Mako_GarageManager::BrowseRace(int step) {
    if (!raceData || RaceCount() == 0) return;
    RaceData& rd = *raceData;
    AudioMenuSelect();
    // The unlock confirmation belongs to the race it was opened for.
    Show(uI.unlockRaceConfirmWindow, false);
    // The picture list may be shorter than the race list, so each access is checked against its
    // own size; a race without a picture still shows its texts.
    if (static_cast<size_t>(raceNumber) < raceImage.size()) Show(raceImage[static_cast<size_t>(raceNumber)], false);
    const int races = RaceCount();
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // count: with 5 races, stepping back from 0 gives -1, then 4, then 4, and stepping on from 4
    // gives 0.
    raceNumber = ((raceNumber + step) % races + races) % races;
    const auto r = static_cast<size_t>(raceNumber);
    if (r < raceImage.size()) Show(raceImage[r], true);
    ShowRace();
    // A locked race turns the select button into a dead label, and its unlock button works only
    // when the balance covers the price.
    if (rd.raceLocked[r]) {
        Say(uI.unlockLevelButtonText, "Unlock\n" + NumberFormat::C0(rd.unlockAmount[r]));
        Say(uI.selectRaceText, lockButtonText);
        Usable(uI.selectRaceText, false);
        Usable(uI.unlockLevelButtonText, currency >= rd.unlockAmount[r]);
        Show(uI.raceLockedIcon, true);
        Say(uI.unlockLevelText, "Unlock " + rd.raceNames[r] + "\nfor\n" + NumberFormat::C0(rd.unlockAmount[r]));
        if (step > 0) Show(uI.raceDetails, false);
    } else {
        Show(uI.raceDetailsWindow, true);
        Say(uI.selectRaceText, "Select Race");
        Usable(uI.selectRaceText, true);
        Show(uI.raceLockedIcon, false);
        CalculateRewardText();
        // An open race always shows its laps, racers and prizes, whichever way it was reached.
        Show(uI.raceDetails, true);
    }
}

void Mako_GarageManager::NextRace() { BrowseRace(1); }
void Mako_GarageManager::PreviousRace() { BrowseRace(-1); }

// Changes the record through a reference, so SelectRace later multiplies the prizes by the new
// count. Past the limit it wraps to 1: with a limit of 3, 2 becomes 3 and 3 becomes 1. The choice
// is also stored under the race's index.
void Mako_GarageManager::LapIncrease() {
    if (!raceData || RaceCount() == 0) return;
    const auto r = static_cast<size_t>(raceNumber);
    int& laps = raceData->raceLaps[r];
    laps = laps >= raceData->lapLimit[r] ? 1 : laps + 1;
    Say(uI.lapText, "Laps\n" + std::to_string(laps));
    CalculateRewardText();
    keys::RaceLaps(raceNumber).Set(laps);
}

// Mirror of LapIncrease: 1 wraps to the limit, so the count doesn't reach 0, which would make
// every prize 0.
void Mako_GarageManager::LapDecrease() {
    if (!raceData || RaceCount() == 0) return;
    const auto r = static_cast<size_t>(raceNumber);
    int& laps = raceData->raceLaps[r];
    laps = laps < 2 ? raceData->lapLimit[r] : laps - 1;
    Say(uI.lapText, "Laps\n" + std::to_string(laps));
    CalculateRewardText();
    keys::RaceLaps(raceNumber).Set(laps);
}

// Wraps like the laps, but changes just the record; no key is written here.
void Mako_GarageManager::NumberOfRacersIncrease() {
    if (!raceData || RaceCount() == 0) return;
    const auto r = static_cast<size_t>(raceNumber);
    int& racers = raceData->numberOfRacers[r];
    racers = racers >= raceData->racerLimit[r] ? 1 : racers + 1;
    Say(uI.numberOfRacersText, "Racers\n" + std::to_string(racers));
    CalculateRewardText();
}

void Mako_GarageManager::NumberOfRacersDecrease() {
    if (!raceData || RaceCount() == 0) return;
    const auto r = static_cast<size_t>(raceNumber);
    int& racers = raceData->numberOfRacers[r];
    racers = racers < 2 ? raceData->racerLimit[r] : racers - 1;
    Say(uI.numberOfRacersText, "Racers\n" + std::to_string(racers));
    CalculateRewardText();
}

// Takes no money: it opens the confirmation, and AcceptPurchaseUnlockRace does the paying.
void Mako_GarageManager::UnlockRaceButton() {
    if (!raceData || RaceCount() == 0) return;
    const auto r = static_cast<size_t>(raceNumber);
    // An unlocked race is never offered (and so never paid for) again.
    if (raceData->raceLocked[r] && currency >= raceData->unlockAmount[r]) Show(uI.unlockRaceConfirmWindow, true);
}

// The open confirmation window is part of the condition for paying. Since a successful purchase
// closes it and clears the lock, a second press is refused and costs nothing.
void Mako_GarageManager::AcceptPurchaseUnlockRace() {
    if (!raceData || RaceCount() == 0) return;
    RaceData& rd = *raceData;
    const auto r = static_cast<size_t>(raceNumber);
    const bool open = Shown(uI.unlockRaceConfirmWindow);
    if (!open || !rd.raceLocked[r] || currency < rd.unlockAmount[r]) { // checked again at the moment of paying
        Show(uI.unlockRaceConfirmWindow, false);
        return;
    }
    AudioMenuSelect();
    // The check above keeps the balance from going below zero: 5000 with a price of 2000 leaves
    // 3000. The balance and the lock are each changed both in memory and in the store, and the two
    // must stay in step.
    currency -= rd.unlockAmount[r];
    keys::Currency.Set(currency);
    // The lock is stored under the race's name, while its laps are stored under its index.
    keys::RaceLock(rd.raceNames[r]).Set(keys::kUnlocked);
    rd.raceLocked[r] = false;
    Show(uI.raceLockedIcon, false);
    Show(uI.raceDetailsWindow, true);
    Say(uI.selectRaceText, "Select Race");
    Usable(uI.selectRaceText, true);
    // The race just opened is raced next: its laps, racers and own prizes show.
    Show(uI.raceDetails, true);
    CalculateRewardText();
    Show(uI.unlockRaceConfirmWindow, false);
    ShowBalance();
}

// LoadScene reports failure by returning false. The callers put up the loading window beforehand,
// so it has to come down here or it would cover the garage.
void Mako_GarageManager::OpenScene(const std::string& name) {
    if (gameObject()->world().LoadScene(name)) return;
    // A record naming a scene the build does not have: stay in the garage.
    engine::Debug::LogError("racing: there is no scene \"" + engine::Debug::Echo(name) + "\" to open");
    Show(uI.loadingWindow, false);
}

// Everything the race needs is written to the store before the scene is opened. A locked race
// returns before the first write, leaving the earlier choice in place.
void Mako_GarageManager::SelectRace() {
    if (!raceData || RaceCount() == 0) return;
    const RaceData& rd = *raceData;
    AudioMenuSelect();
    const auto r = static_cast<size_t>(raceNumber);
    if (rd.raceLocked[r]) return;
    keys::GameMode.Set(keys::kSinglePlayer);
    Show(uI.loadingWindow, true);
    keys::RaceNumber.Set(raceNumber);
    const int laps = rd.raceLaps[r], racers = rd.numberOfRacers[r];
    // Prizes are per lap and per racer: a first prize of 100 over 3 laps with 4 racers stores
    // 1200. The product saturates, so a huge prize can't overflow into a negative one.
    keys::RaceReward1.Set(engine::MultiplySaturated(rd.firstPrize[r], laps, racers));
    keys::RaceReward2.Set(engine::MultiplySaturated(rd.secondPrize[r], laps, racers));
    keys::RaceReward3.Set(engine::MultiplySaturated(rd.thirdPrize[r], laps, racers));
    // The scene's name is the index joined to the race's name, so race 2 named "Canyon" opens
    // "2Canyon". Reordering or renaming races therefore changes which scene is asked for.
    raceNameToLoad = rd.SceneName(raceNumber);
    OpenScene(raceNameToLoad);
}

// Sets the mode but writes no race number or rewards, so those of the last selected race stay in
// the store.
void Mako_GarageManager::LoadOpenWorldButton() {
    Show(uI.loadingWindow, true);
    keys::GameMode.Set(keys::kSinglePlayer);
    OpenScene(openWorldName);
}

// Opening the window stores the multiplayer mode at once. Closing it doesn't restore the old mode;
// SelectRace and LoadOpenWorldButton write single player themselves when they launch.
void Mako_GarageManager::Button_MultiplayerGame() {
    if (Shown(uI.multiplayerWindow)) {
        Show(uI.multiplayerWindow, false);
        Show(uI.garageWindow, true);
        Show(uI.previousCarButton, true);
        Show(uI.nextCarButton, true);
        AudioMenuSelect();
    } else {
        keys::GameMode.Set(keys::kMultiplayer);
        Show(uI.garageWindow, false);
        Show(uI.multiplayerWindow, true);
        Show(uI.previousCarButton, false);
        Show(uI.nextCarButton, false);
        AudioMenuBack();
    }
}

// Unlike the toggle above, this closes the window whatever its state, so calling it twice does no
// harm.
void Mako_GarageManager::Button_BackLobby() {
    Show(uI.multiplayerWindow, false);
    Show(uI.garageWindow, true);
    Show(uI.previousCarButton, true);
    Show(uI.nextCarButton, true);
}

void Mako_GarageManager::ReloadGarageScene() {
    keys::HOSTDROP.Set(keys::kSceneReloaded);
    // The lobby manager is made at run time, so it is found by its name when the scene left it unset.
    if (!lobbyManager) lobbyManager = gameObject()->world().Find(kNetworkManager);
    // The lobby manager outlives scene loads. If it stayed, Mako_MainMenu::Start would find it in
    // the reloaded garage and make no new one.
    if (lobbyManager) engine::Destroy(lobbyManager.get());
    gameObject()->world().LoadScene("Garage");
}

} // namespace racing
