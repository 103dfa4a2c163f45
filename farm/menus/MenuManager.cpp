/*
 * Brings the main menu up from stored values and writes the player's choices back to them. Awake
 * picks intro or menu, then asks for a profile if there is none, and starts two repeating calls:
 * the tap picture and the check of the name. MusicandGraphics puts stored settings on the bars,
 * and SettingsChanged goes the other way. Continuing or starting a game hands over to the tractor
 * selection, and StartNewGame first clears the store and the values kept in the process. Free cash
 * is requested in FreeCoins and paid only when RewardedAdvertWatched gets the matching code.
 */
#include "farm/menus/MenuManager.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShopKeys.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Sounds.h"
#include "farm/machinery/ComingDirection.h"
#include "farm/market/ShopsManager.h"
#include "farm/menus/MenuWindow.h"
#include "farm/menus/OptimizeGame.h"
#include "farm/menus/TractorSelection.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/PlayerPrefs.h"

namespace farm {

using engine::GameObject;

namespace {

void SetHandlePicture(engine::Scrollbar* bar, const engine::SpritePtr& picture) {
    if (!bar || !bar->handleRect) return;
    if (auto* image = bar->handleRect->GetComponent<engine::Image>()) image->sprite = picture;
}

// Set without notifying, so showing a stored setting does not count as the player changing it.
void SetBar(engine::Scrollbar* bar, float value) {
    if (bar) bar->SetValueWithoutNotify(value);
}

// Gives the field only when the label is the very text it types into; another label inside the
// same field gives null and is treated as plain text.
engine::InputField* FieldOf(const engine::Text* label) {
    if (!label) return nullptr;
    auto* field = label->GetComponentInParent<engine::InputField>();
    return field && field->textComponent.get() == label ? field : nullptr;
}

// Avatar ids count from 1, and 0 means none chosen. With three avatars 1 to 3 pass, and a stored 4
// counts as not chosen.
bool AvatarChosen(size_t avatars) {
    const int id = keys::AvatarID.Get();
    return id >= 1 && static_cast<size_t>(id) <= avatars;
}

} // namespace

// The field's own text is what counts; its label merely displays it. Without a field the label is
// read, and a null label gives an empty name.
std::string NameIn(const engine::Text* label) {
    if (engine::InputField* field = FieldOf(label)) return field->text;
    return label ? label->text : "";
}

void PutName(engine::Text* label, const std::string& name) {
    if (engine::InputField* field = FieldOf(label)) field->SetTextWithoutNotify(name);
    else if (label) label->text = name;
}

// Not the whole process registry: that would also drop the store in use, the advertising manager and the
// run's intro flags. These are the farm game's own values.
void ResetFarmForNewGame() {
    GameManager::ResetStatics();
    ShopKeys::ResetStatics();
    ShopsManager::ResetStatics();
    ComingDirection::ResetStatics();
    // Has to come last: the resets above zero the wallet mirrors, and this fills them from the
    // store again.
    ShopsManager::LoadWallet();
}

// ------------------------------------------------------------------ start-up

void MenuManager::Awake() {
    engine::World& world = gameObject()->world();
    // Must run before the intro branch. It may switch sound and music on, and that branch then
    // silences both until RemoveVideo calls it again.
    MusicandGraphics();
    if (JustStartedGame) {
        Show(Sounds.get(), false);
        Show(MenuMusic.get(), false);
        Invoke(&MenuManager::RemoveVideo, IntroSeconds);
        JustStartedGame = false;
        Show(MenuCanvas.get(), false);
        Show(StudioVideo.get(), true);
        SetMenuWindowTitle(world, MenuWindow::Intro);
    } else {
        Show(MenuCanvas.get(), true);
        Show(StudioVideo.get(), false);
        SetMenuWindowTitle(world, MenuWindow::Menu);
    }
    engine::Application::SetTargetFrameRate(60);

    if (keys::FarmerSelected.Get() != 0) {
        ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    } else {
        // A name stored earlier is put back, but the avatar is cleared, so one has to be picked
        // before the profile can be confirmed.
        if (keys::ProfileSelected.Get() == 1) PutName(PlayerName.get(), keys::PlayerName.Get());
        keys::AvatarID.Set(0);
        Show(PlayerProfilePanel.get(), true);
        StartCheckName();
    }
    if (!TS) TS = GetComponent<TractorSelection>();
    // Booked in either case; the first tick ends the chain if the first-time panel is not showing.
    Invoke(&MenuManager::TapAnim, 1.f);

    // The flag reads the other way round from its name: it is true once the first-time panel has
    // been shown.
    if (FirstTime) {
        Show(RegularMenu.get(), true);
    } else {
        FirstTime = true;
        // Tractor 0 is owned from the start. StartNewGame and NewGame set this as well, the former
        // because it has just emptied the store.
        keys::IsTractorBought(0).Set(1);
        Show(FirstTimePanel.get(), true);
    }
    if (ConGameButton) ConGameButton->interactable = keys::SomeProgressMaded.Get() == 1;
    ShowBadge();
    ShowAvatarHighlight();
}

void MenuManager::RemoveVideo() {
    CancelInvoke(&MenuManager::RemoveVideo); // also when skipped with a key
    MusicandGraphics();
    Show(StudioVideo.get(), false);
    Show(MenuCanvas.get(), true);
    SetMenuWindowTitle(gameObject()->world(), MenuWindow::Menu);
}

void MenuManager::TapAnim() {
    // Returning before the next Invoke is what stops the blinking once the panel is hidden.
    if (!Shown(FirstTimePanel.get())) return;
    Invoke(&MenuManager::TapAnim, 1.f);
    if (TapImage) TapImage->sprite = IsGreenTap ? RedTap : GreenTap;
    IsGreenTap = !IsGreenTap;
}

void MenuManager::TapToStart() {
    Show(FirstTimePanel.get(), false);
    Show(RegularMenu.get(), true);
}

// ------------------------------------------------------------------ settings

void MenuManager::MusicandGraphics() {
    // A stored 1 means off, for sounds and music alike, and the bar then stands at 1. Other values
    // mean on.
    if (keys::Sounds.Get() == 1) {
        Show(Sounds.get(), false);
        SetBar(SoundBar.get(), 1);
        SetHandlePicture(SoundBar.get(), SoundOffImage);
    } else {
        Show(Sounds.get(), true);
        SetBar(SoundBar.get(), 0);
        SetHandlePicture(SoundBar.get(), SoundOnImage);
    }
    if (keys::Music.Get() == 1) {
        Show(MenuMusic.get(), false);
        SetBar(MusicBar.get(), 1);
        SetHandlePicture(MusicBar.get(), SoundOffImage);
    } else {
        Show(MenuMusic.get(), true);
        SetBar(MusicBar.get(), 0);
        SetHandlePicture(MusicBar.get(), SoundOnImage);
    }
    const int level = OptimizeGame::ChosenLevel();
    // Levels 0, 1 and 2 stand at 0, 0.5 and 1 on the bar; GraphicsLevelFor turns those positions
    // back into levels.
    SetBar(GraphicsBar.get(), level * 0.5f);
    SetHandlePicture(GraphicsBar.get(), level == 2 ? HighGImage : level == 1 ? MedGImage : LowGImage);
    OptimizeGame::ApplyGraphics(gameObject()->world(), level);
    ShowSwitchWords();
}

int MenuManager::GraphicsLevelFor(float barValue) {
    if (barValue > 0.25f && barValue < 0.75f) return 1;
    if (barValue == 1.f) return 2;
    return 0;
}

// Option 1 is sounds, 2 music and 3 graphics; other numbers do nothing. A missing bar returns
// before anything is stored, so the setting keeps its value.
void MenuManager::SettingsChanged(int OptionChanged) {
    switch (OptionChanged) {
    case 3: {
        if (!GraphicsBar) return;
        const int level = GraphicsLevelFor(GraphicsBar->value());
        OptimizeGame::ApplyGraphics(gameObject()->world(), level);
        keys::Graphics.Set(level);
        SetHandlePicture(GraphicsBar.get(), level == 2 ? HighGImage : level == 1 ? MedGImage : LowGImage);
        break;
    }
    case 2: {
        if (!MusicBar) return;
        const bool off = MusicBar->value() == 1.f;
        Show(MenuMusic.get(), !off);
        keys::Music.Set(off ? 1 : 0);
        SetHandlePicture(MusicBar.get(), off ? SoundOffImage : SoundOnImage);
        break;
    }
    case 1: {
        if (!SoundBar) return;
        const bool off = SoundBar->value() == 1.f;
        Show(Sounds.get(), !off);
        keys::Sounds.Set(off ? 1 : 0);
        SetHandlePicture(SoundBar.get(), off ? SoundOffImage : SoundOnImage);
        break;
    }
    default: return;
    }
    ShowSwitchWords();
}

void MenuManager::ShowSwitchWords() const {
    // An index outside the list gives an empty word, so a short word list leaves a label blank
    // instead of reading past its end.
    auto word = [](const std::vector<std::string>& words, int i) {
        return i >= 0 && static_cast<size_t>(i) < words.size() ? words[static_cast<size_t>(i)] : std::string();
    };
    if (SoundText) SoundText->text = word(OnOffWords, keys::Sounds.Get() == 1 ? 1 : 0);
    if (MusicText) MusicText->text = word(OnOffWords, keys::Music.Get() == 1 ? 1 : 0);
    if (GraphicsText) {
        const int chosen = OptimizeGame::ChosenLevel();
        std::string text = word(GraphicsWords, chosen);
        // The machine allows less than chosen: say what it runs at.
        const int applied = OptimizeGame::EffectiveLevel(chosen);
        // If 2 is chosen and 1 applies, the text is the word for 2 followed by the word for 1 in
        // brackets.
        if (applied != chosen) text += " (" + word(GraphicsWords, applied) + ")";
        GraphicsText->text = text;
    }
}

void MenuManager::ShowPanel(GameObject* panel) {
    Show(panel, true);
    PlaySoundOf(panel);
}

void MenuManager::OpenControls() {
    const int id = keys::ControlID.Get();
    // Exactly the stored control is lit and the others are switched off; a stored id outside the
    // list lights none.
    for (size_t i = 0; i < ControlsHightlighted.size(); ++i) Show(ControlsHightlighted[i].get(), static_cast<int>(i) == id);
}

// A negative id is ignored, and so is one beyond the highlights. With no highlights at all there
// is nothing to check against, so other ids are stored as they come.
void MenuManager::ControlSelection(int controlID) {
    if (controlID < 0 || (!ControlsHightlighted.empty() && controlID >= static_cast<int>(ControlsHightlighted.size())))
        return;
    keys::ControlID.Set(controlID);
    OpenControls();
}

// ------------------------------------------------------------------ profile

void MenuManager::SelectAvatar(int AvatarID) {
    if (AvatarID < 1 || static_cast<size_t>(AvatarID) > Avatars.size()) return;
    keys::AvatarID.Set(AvatarID);
    ShowAvatarHighlight();
}

void MenuManager::ShowAvatarHighlight() const {
    const int id = keys::AvatarID.Get();
    // Highlights count from 0 and avatar ids from 1, so id 0 lights none and id 1 lights the
    // first.
    for (size_t i = 0; i < AvatarHighlights.size(); ++i) Show(AvatarHighlights[i].get(), static_cast<int>(i) + 1 == id);
}

void MenuManager::StartCheckName() {
    // The check keeps a single pending call, however often the panel is opened.
    if (!IsInvoking(&MenuManager::CheckName)) Invoke(&MenuManager::CheckName, 0.1f);
}

void MenuManager::CheckName() {
    if (ProfileNextBtn) ProfileNextBtn->interactable = !NameIn(PlayerName.get()).empty() && AvatarChosen(Avatars.size());
    // Polls while a profile is being made and its panel is up; showing the panel again restarts it.
    if (keys::FarmerSelected.Get() == 0 && Shown(PlayerProfilePanel.get())) StartCheckName();
}

// Tests name and avatar again because CheckName refreshes the button only every 0.1 seconds and
// can lag behind the field. The flag and the name are stored before ShowBadge, which reads both.
void MenuManager::ProfileSelected(engine::Text* Name) {
    const std::string name = NameIn(Name);
    if (name.empty() || !AvatarChosen(Avatars.size())) return; // the confirm button is not usable yet
    ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    keys::FarmerSelected.Set(1);
    keys::PlayerName.Set(name);
    Show(PlayerProfilePanel.get(), false);
    CancelInvoke(&MenuManager::CheckName);
    ShowBadge();
    // The profile panel can be up together with the tractor panel, as after StartNewGame, so the
    // title depends on what is left showing.
    SetMenuWindowTitle(gameObject()->world(), Shown(TSPanel.get()) ? MenuWindow::Tractors : MenuWindow::Menu);
}

void MenuManager::DisplayRegularMenu() {
    ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    ShowBadge();
    SetMenuWindowTitle(gameObject()->world(), MenuWindow::Menu);
}

void MenuManager::ShowBadge() const {
    // The badge stands for a profile: none while the first one is being made.
    Show(ParentOf(BadgeName.get()), keys::FarmerSelected.Get() != 0);
    if (BadgeName) BadgeName->text = keys::PlayerName.Get();
    // A rank is 25 XP and ranks start at 1: 0 to 24 XP give rank 1, and 60 XP give 60 / 25 + 1 =
    // 3.
    if (BadgeRank) BadgeRank->text = RankPrefix + std::to_string(keys::TotalXP.Get() / 25 + 1);
}

// ------------------------------------------------------------------ games

void MenuManager::ContinueGame(GameObject* panel) {
    if (keys::SomeProgressMaded.Get() != 1) return;
    Show(MenuPanel.get(), false);
    if (TS) TS->ShowTractorSelection(panel);
}

// Without progress this goes straight to the tractor selection and does not use `panel`. With
// progress it only opens `panel`; the old game stays until StartNewGame.
void MenuManager::NewGame(GameObject* panel) {
    if (keys::SomeProgressMaded.Get() != 1) {
        Show(MenuPanel.get(), false);
        if (TS) TS->ShowTractorSelection(TSPanel.get());
        keys::IsTractorBought(0).Set(1);
    } else {
        ShowPanel(panel);
    }
}

// The order matters. The store is emptied first, so that the resets and MusicandGraphics read
// defaults, and the keys written further down must follow DeleteAll or they would be lost.
void MenuManager::StartNewGame(GameObject* panel) {
    if (ConGameButton) ConGameButton->interactable = false;
    engine::PlayerPrefs::DeleteAll();
    // The store is empty; the values kept in the process must not carry the old game over.
    ResetFarmForNewGame();
    MusicandGraphics(); // the settings are back at their defaults too
    PutName(PlayerName.get(), "");
    keys::AvatarID.Set(0);
    ShowAvatarHighlight();
    Show(PlayerProfilePanel.get(), true);
    // Comes after the panel is shown, because CheckName stops repeating when it finds the panel
    // hidden.
    StartCheckName();
    keys::IsTractorBought(0).Set(1);
    Show(MenuPanel.get(), false);
    ShowBadge();
    if (TS) {
        TS->ShowTractorSelection(panel);
        for (engine::Text* label : {TS->TotalCash.get(), TS->TotalSC.get(), TS->TotalGC.get()})
            if (label) label->text = "0";
    }
    SetMenuWindowTitle(gameObject()->world(), MenuWindow::Profile);
}

// ------------------------------------------------------------------ free cash and quitting

void MenuManager::FreeCoins(GameObject* button) {
    // Pays nothing yet. The button is remembered so that GiveFreeCoins can hide it, and the rescue
    // code stored next is the one RewardedAdvertWatched compares with.
    FreeCoinsButton = button;
    keys::Rescue.Set(static_cast<int>(RescueCode::MenuFreeCoins));
    keys::RewardAdCallDB.Set(1);
}

void MenuManager::GiveFreeCoins() {
    Show(FreeCoinsButton.get(), false);
    // Goes through Earn, so the gift also counts in the lifetime cash tally.
    ShopsManager::Earn(Currency::Cash, FreeCash);
    if (TS) TS->ShowWallet();
}

bool MenuManager::RewardedAdvertWatched(int rescueCode) {
    // A code that belongs to another reward pays nothing here, and the false result tells the
    // caller so.
    if (rescueCode != static_cast<int>(RescueCode::MenuFreeCoins)) return false;
    GiveFreeCoins();
    return true;
}

// Only opens the panel and sets a key; leaving the program is up to Quit.
void MenuManager::WantToQuit(GameObject* panel) {
    keys::LoadAdCallDB.Set(1);
    ShowPanel(panel);
}

void MenuManager::Quit() { engine::Application::Quit(); }

} // namespace farm
