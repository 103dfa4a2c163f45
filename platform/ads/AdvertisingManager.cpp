/*
 * Serves advert requests that arrive as stored flags, polled in Update, and shows one card at a
 * time. A single instance survives scene changes and does the serving. ShowCard freezes game time
 * and HideCard gives it back, so both must go together with showing_. Full-screen adverts end
 * through CloseAdvert after a delay; rewarded ones end by running their full length, which pays
 * the scene's listeners, or through SkipAdvert, which pays nothing. A reward request that cannot
 * be met opens the scene's pop-up instead.
 */
#include "platform/ads/AdvertisingManager.h"

#include <cmath>

#include "platform/ads/AdvertKeys.h"
#include "platform/ads/AdvertListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace ads {


namespace {

// A pop-up panel holds its frame first, then its texts.
constexpr int kPanelTexts = 1;

engine::Text* LabelUnder(engine::GameObject* panel, const std::string& name) {
    // The texts sit under the second child, so a panel with fewer than two children has no label
    // to give.
    if (!panel || panel->transform()->childCount() <= kPanelTexts) return nullptr;
    engine::Transform* holder = panel->transform()->GetChild(kPanelTexts);
    engine::Transform* label = holder->Find(name);
    return label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
}

} // namespace

void AdvertisingManager::Awake() {
    if (instance_ && instance_.get() != this) {
        // A scene built a second one: the first keeps serving.
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
    HideCard();
}

void AdvertisingManager::Start() {
    // Without this check, a second manager could clear requests meant for the one that serves.
    if (instance_.get() != this) return;
    // Requests left in the store from before would otherwise open a card straight away.
    keys::LoadAdCallDB.Set(0);
    keys::PauseAdCallDB.Set(0);
    keys::LvlCompleteAdCallDB.Set(0);
    keys::LvlFailedAdCallDB.Set(0);
    keys::RewardAdCallDB.Set(0);
    keys::RewardWacthed.Set(0);
}

void AdvertisingManager::OnDestroy() {
    if (instance_.get() == this) instance_ = nullptr;
}

bool AdvertisingManager::Connected() const {
    return gameObject()->world().services.network != engine::NetworkReachability::NotReachable;
}

void AdvertisingManager::Update() {
    if (instance_.get() != this) return;
    if (showing_ != Showing::None) {
        // Adverts run on unscaled time: the pause advert comes while the game stands still.
        shownFor_ += engine::Time::unscaledDeltaTime();
        if (showing_ == Showing::Rewarded && shownFor_ >= RewardedLength) {
            // The card goes first, so listeners are paid with the game's time already restored and
            // a time scale they set is not overwritten.
            HideCard();
            PayReward();
        } else {
            RefreshButtons();
        }
        return; // requests wait until the card is gone
    }
    ServeFullScreen();
    // Full-screen requests go first; a reward request keeps its flag until no card is up.
    if (showing_ == Showing::None) ServeReward();
}

void AdvertisingManager::ServeFullScreen() {
    if (!Connected()) return; // the flags stay set until a connection returns
    // The list order is the priority. At most one flag is taken per call, and the others wait for
    // a later frame.
    for (const engine::IntKey* flag :
         {&keys::LoadAdCallDB, &keys::PauseAdCallDB, &keys::LvlCompleteAdCallDB, &keys::LvlFailedAdCallDB}) {
        if (flag->Get() != 1) continue;
        // Cleared before availability is checked, so a request made while no adverts are available
        // is dropped, not kept.
        flag->Set(0);
        if (gameObject()->world().services.advertsAvailable) ShowCard(Showing::FullScreen);
        return;
    }
}

void AdvertisingManager::ServeReward() {
    if (keys::RewardAdCallDB.Get() != 1) return;
    // Cleared even without a connection, unlike the full-screen flags: the player gets an answer
    // at once from the pop-up.
    keys::RewardAdCallDB.Set(0);
    if (!Connected()) {
        OpenNoAdvertPopUp("No Internet Connection",
                          "YOUR INTERENT CONNECTION APPEARS TO BE DOWN. PLEASE CHECK IT AND TRY AGAIN.");
    } else if (!gameObject()->world().services.advertsAvailable) {
        OpenNoAdvertPopUp("No ad available now", "Ads are not available right now. Please try later");
    } else {
        ShowCard(Showing::Rewarded);
    }
}

void AdvertisingManager::ShowCard(Showing kind) {
    showing_ = kind;
    shownFor_ = 0;
    if (kind == Showing::FullScreen) ++fullScreenShown;
    if (!HouseAdverts.empty()) {
        // The remainder wraps the running count round the list: with three adverts, count 3 shows
        // the first again.
        const auto& [title, message] = HouseAdverts[nextAdvert_ % HouseAdverts.size()];
        ++nextAdvert_;
        if (AdvertTitle) AdvertTitle->text = title;
        if (AdvertMessage) AdvertMessage->text = message;
    }
    // The game stands still behind the card.
    timeScaleBefore_ = engine::Time::timeScale();
    // The old scale is saved just before this, so a game that was already paused at 0 stays paused
    // after the card.
    engine::Time::SetTimeScale(0.f);
    if (AdvertCard) AdvertCard->SetActive(true);
    RefreshButtons();
}

void AdvertisingManager::HideCard() {
    // Give the game its time back unless something behind the card set it meanwhile.
    if (showing_ != Showing::None && engine::Time::timeScale() == 0.f) engine::Time::SetTimeScale(timeScaleBefore_);
    showing_ = Showing::None;
    if (AdvertCard) AdvertCard->SetActive(false);
}

void AdvertisingManager::RefreshButtons() {
    const bool fullScreen = showing_ == Showing::FullScreen;
    const bool rewarded = showing_ == Showing::Rewarded;
    if (CloseButton) {
        CloseButton->gameObject()->SetActive(fullScreen);
        // The button is visible from the start but cannot be pressed until CloseDelay has passed.
        CloseButton->interactable = fullScreen && shownFor_ >= CloseDelay;
    }
    if (SkipButton) SkipButton->gameObject()->SetActive(rewarded);
    if (AdvertCountdown) {
        const float left = (fullScreen ? CloseDelay : RewardedLength) - shownFor_;
        // Rounded up, so 2.1 seconds left reads 3 and the text goes empty only when the time is
        // over.
        AdvertCountdown->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "";
    }
}

void AdvertisingManager::CloseAdvert() {
    // Checks the delay again itself, so a call that does not come through the button cannot close
    // the card early.
    if (showing_ != Showing::FullScreen || shownFor_ < CloseDelay) return;
    HideCard();
}

void AdvertisingManager::SkipAdvert() {
    if (showing_ != Showing::Rewarded) return;
    HideCard();
    keys::RewardWacthed.Set(2);
}

void AdvertisingManager::PayReward() {
    ++rewardedWatched;
    keys::RewardWacthed.Set(1);
    // The stored purpose is read once, so all listeners get the same code even if one of them
    // changes it while paying.
    const int code = keys::Rescue.Get();
    for (AdvertListener* listener : gameObject()->world().FindObjectsOfType<AdvertListener>())
        listener->RewardedAdvertWatched(code);
}

void AdvertisingManager::OpenNoAdvertPopUp(const std::string& title, const std::string& mesg) {
    engine::GameObject* panel = nullptr;
    for (AdvertListener* listener : gameObject()->world().FindObjectsOfType<AdvertListener>())
        if ((panel = listener->NoAdvertPopUp())) break;
    if (!panel) {
        // Not found among active objects: look at every listener, the pop-up may wait hidden.
        for (engine::GameObject* obj : gameObject()->world().AllObjects())
            for (auto& c : obj->components())
                if (auto* listener = dynamic_cast<AdvertListener*>(c.get()); listener && !panel)
                    panel = listener->NoAdvertPopUp();
    }
    if (!panel) {
        engine::Debug::LogWarning("adverts: no pop-up in this scene for \"" + title + "\"");
        return;
    }
    panel->SetActive(true);
    if (engine::VehicleKeys::SoundEffectsOn())
        if (auto* sound = panel->GetComponent<engine::AudioSource>()) sound->Play();
    if (auto* label = LabelUnder(panel, "title")) label->text = title;
    if (auto* label = LabelUnder(panel, "mesg")) label->text = mesg;
}

} // namespace ads
