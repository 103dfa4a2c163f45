#pragma once
// Serves the game's advert requests. The game never calls it: it writes request flags into the
// preference store and this one instance, alive across scene changes, polls them every frame.
// There is no advert network on the desktop: an advert is a full-screen card of the game's own
// (a house advert for the garage and the races), shown over everything on unscaled time.
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ProcessState.h"

namespace ads {

class AdvertisingManager final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    // The card: its root (hidden while no advert runs), the texts and the two buttons.
    Ref<engine::GameObject> AdvertCard;
    Ref<engine::Text> AdvertTitle;
    Ref<engine::Text> AdvertMessage;
    Ref<engine::Text> AdvertCountdown;
    Ref<engine::Button> CloseButton; // full-screen adverts: usable after CloseDelay
    Ref<engine::Button> SkipButton;  // rewarded adverts: skipping forfeits the reward
    float CloseDelay = 3;            // seconds before a full-screen advert can be closed
    float RewardedLength = 5;        // seconds a rewarded advert runs
    // House adverts, one drawn per card: title and message.
    std::vector<std::pair<std::string, std::string>> HouseAdverts{{"", ""}};

    enum class Showing { None, FullScreen, Rewarded };

    // The one instance, or null before a scene made it.
    static AdvertisingManager* Instance() { return instance_.get(); }
    static void ResetStatics() { instance_ = nullptr; }
    static inline const bool registered_ = engine::ProcessState::Register("AdvertisingManager", &AdvertisingManager::ResetStatics);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Buttons of the card.
    void CloseAdvert();
    void SkipAdvert();

    Showing showing() const { return showing_; }
    float shownFor() const { return shownFor_; }
    // Full-screen adverts shown and rewarded ones watched to the end since the start.
    int fullScreenShown = 0;
    int rewardedWatched = 0;

private:
    bool Connected() const;
    void ServeFullScreen();
    void ServeReward();
    void ShowCard(Showing kind);
    void HideCard();
    void RefreshButtons();
    void OpenNoAdvertPopUp(const std::string& title, const std::string& mesg);
    void PayReward();

    static inline Ref<AdvertisingManager> instance_;
    Showing showing_ = Showing::None;
    float shownFor_ = 0;
    float timeScaleBefore_ = 1;
    int nextAdvert_ = 0;
};

} // namespace ads
