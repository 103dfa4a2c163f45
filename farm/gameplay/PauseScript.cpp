/*
 * Refills the pause panel each time it is enabled, from the stored keys and the GameManager's
 * current figures, and keeps the group behind it locked until it is disabled. The stored job timer
 * decides between the job panel and one randomly picked tip. Resuming and restarting both go
 * through ResumeTime, which puts the time scale and the listener volume back to 1 together.
 */
#include "farm/gameplay/PauseScript.h"

#include <cmath>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/GameOverPanel.h"
#include "farm/gameplay/Keys.h"
#include "farm/gameplay/ShowObjects.h"
#include "platform/audio/AudioListener.h"
#include "platform/vehicle/TouchControls.h"

namespace farm {

namespace {

// Minutes and seconds without leading zeros: 125 s reads "2:5".
std::string ClockText(int seconds) {
    // Without the clamp both parts would carry a minus sign: -65 would read "-1:-5" instead of
    // "0:0".
    if (seconds < 0) seconds = 0;
    return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60); }

void ResumeTime() {
    engine::Time::SetTimeScale(1.f);
    engine::AudioListener::volume = 1.f;
}

} // namespace

void PauseScript::HighlightControls() const {
    const int chosen = keys::ControlID.Get();
    // A stored id that matches no index simply turns every highlight off.
    for (size_t i = 0; i < ControlsHightlighted.size(); ++i) Show(ControlsHightlighted[i].get(), static_cast<int>(i) == chosen);
}

void PauseScript::OnEnable() {
    if (!GM) GM = gameObject()->world().FindObjectOfType<GameManager>();
    if (Behind) Behind->interactable = false;
    // Drawn over whatever panel was open when the game was paused (the price board).
    transform()->SetAsLastSibling();
    HighlightControls();
    RefreshStats();
    if (keys::TimerStarts.Get() != 0) {
        Show(TipsPanel, false);
        // Copied once as text, so it shows the clock as it stood when the screen opened.
        if (TimeLeft) TimeLeft->text = GM && GM->TimeLeftText ? GM->TimeLeftText->text : "";
        if (ProgressMade) {
            const double done = GM ? GM->JobDonePer : 0;
            // NaN and infinity show as 0%, because llround gives no usable result for them; 49.5
            // shows as 50%.
            ProgressMade->text = std::to_string(std::isfinite(done) ? std::llround(done) : 0LL) + "%";
        }
        Show(DoingTaskPanel, true);
    } else {
        Show(DoingTaskPanel, false);
        Show(TipsPanel, true);
        // Hiding them all first clears the tip an earlier showing left on.
        for (auto& tip : Tips) Show(tip ? tip->gameObject() : nullptr, false);
        if (!Tips.empty()) {
            const int pick = gameObject()->world().services.random.Range(0, static_cast<int>(Tips.size()));
            if (engine::Text* tip = Tips[static_cast<size_t>(pick)].get()) Show(tip->gameObject(), true);
        }
    }
}

void PauseScript::OnDisable() {
    if (Behind) Behind->interactable = true;
}

void PauseScript::RefreshStats() {
    ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    if (ProfileName) ProfileName->text = keys::PlayerName.Get();
}

void PauseScript::Resume() { ResumeTime(); }

void PauseScript::RestartTask() {
    ResumeTime();
    // Only a running job restarts: otherwise the last job's field would be laid out again.
    if (keys::TimerStarts.Get() != 1 || !GM) return;
    if (GM->TimeLeftText) GM->TimeLeftText->text = ClockText(keys::TimeforJob.Get());
    GM->RestartTask();
}

void PauseScript::ControlSelection(int controlID) {
    if (controlID < 0 || controlID >= static_cast<int>(ControlsHightlighted.size())) return;
    keys::ControlID.Set(controlID);
    HighlightControls();
    // The on-screen controls change at once, not only at the next start.
    if (GM && GM->TractorControls)
        if (auto* controls = GM->TractorControls->GetComponent<engine::TouchControls>()) controls->ApplyLayout(controlID);
}

} // namespace farm
