#pragma once
// The menu scene's manager: the intro on the first visit of a run, tap to start, the regular menu with
// continue and new game, the settings (sound, music, graphics, controls) stored and applied at once, the
// first profile (a name and an avatar), free cash for a rewarded advert, and quitting.
#include <string>
#include <vector>

#include "platform/ads/AdvertListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class TractorSelection;

class MenuManager final : public engine::Component, public ads::AdvertListener {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    GameObjectRef MenuCanvas;
    GameObjectRef StudioVideo;
    GameObjectRef FirstTimePanel;
    GameObjectRef RegularMenu;
    GameObjectRef MenuPanel;
    GameObjectRef PlayerProfilePanel;
    GameObjectRef TSPanel;
    Ref<engine::Image> TapImage;
    engine::SpritePtr GreenTap;
    engine::SpritePtr RedTap;
    bool IsGreenTap = true;
    Ref<engine::Button> ConGameButton;
    Ref<engine::Button> ProfileNextBtn;
    Ref<engine::Text> PlayerName; // the label inside the name field
    Ref<engine::Image> ProfileAvatar;
    std::vector<engine::SpritePtr> Avatars; // picture "AvatarID" - 1
    Ref<TractorSelection> TS;
    std::vector<GameObjectRef> ControlsHightlighted; // one per control scheme
    Ref<engine::Scrollbar> SoundBar;
    Ref<engine::Scrollbar> MusicBar;
    Ref<engine::Scrollbar> GraphicsBar;
    engine::SpritePtr SoundOnImage;
    engine::SpritePtr SoundOffImage;
    engine::SpritePtr LowGImage;
    engine::SpritePtr MedGImage;
    engine::SpritePtr HighGImage;
    GameObjectRef MenuMusic;
    GameObjectRef Sounds;
    GameObjectRef FreeCoinsButton;

    // Beyond the designed fields: the no-advert pop-up, the words beside the switches, the badge of the
    // profile on the regular menu, one highlight per avatar button, and the designer's numbers.
    GameObjectRef NoInternetPanel;
    Ref<engine::Text> SoundText;
    Ref<engine::Text> MusicText;
    Ref<engine::Text> GraphicsText;
    std::vector<std::string> OnOffWords{"ON", "OFF"};
    std::vector<std::string> GraphicsWords{"LOW", "MEDIUM", "HIGH"};
    Ref<engine::Text> BadgeName;
    Ref<engine::Text> BadgeRank;
    std::string RankPrefix = "RANK ";
    std::vector<GameObjectRef> AvatarHighlights; // on the first-profile panel, in avatar order
    float IntroSeconds = 3.5f;
    int FreeCash = 250;

    // Process-wide: the intro plays once a run; the tap-to-start panel shows on the first visit.
    static inline bool JustStartedGame = true;
    static inline bool FirstTime = false;
    static void ResetStatics() {
        JustStartedGame = true;
        FirstTime = false;
    }
    static inline const bool registered_ = engine::ProcessState::Register("MenuManager", &MenuManager::ResetStatics);

    // Menu start.
    void Awake() override;

    void MusicandGraphics();
    void SettingsChanged(int OptionChanged);
    void ShowPanel(engine::GameObject* panel);
    void OpenControls();
    void ControlSelection(int controlID);
    void SelectAvatar(int AvatarID);
    void CheckName();
    void ProfileSelected(engine::Text* Name);
    void DisplayRegularMenu();
    void ContinueGame(engine::GameObject* panel);
    void NewGame(engine::GameObject* panel);
    void StartNewGame(engine::GameObject* panel);
    void FreeCoins(engine::GameObject* button);
    void GiveFreeCoins();
    void WantToQuit(engine::GameObject* panel);
    void Quit();
    void RemoveVideo();
    void TapAnim();
    // The tap-to-start panel's press: on to the regular menu.
    void TapToStart();

    bool RewardedAdvertWatched(int rescueCode) override;
    engine::GameObject* NoAdvertPopUp() const override { return NoInternetPanel.get(); }

    // The graphics level a bar position stands for: a middle position medium, the end high, else low.
    static int GraphicsLevelFor(float barValue);
    // Starts the confirm-button check unless it already runs (one chain per menu).
    void StartCheckName();

private:
    void ShowBadge() const;
    void ShowAvatarHighlight() const;
    void ShowSwitchWords() const;
};

// The text a name label stands for: its input field's text when it belongs to one (the label follows
// the field a frame late), otherwise the label's own.
std::string NameIn(const engine::Text* label);
// Puts a name into the field a label belongs to (or the label).
void PutName(engine::Text* label, const std::string& name);
// The farm's process-wide values back to a fresh game's, with the wallet mirrors read from the store.
void ResetFarmForNewGame();

} // namespace farm
