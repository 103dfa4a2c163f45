#pragma once
// The pause screen's contents: the chosen control layout highlighted (and another one chosen), the
// player's avatar and name, and either the running job's time and progress or one tip; resuming,
// and restarting the running job.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class GameManager;

class PauseScript final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    std::vector<Ref<engine::GameObject>> ControlsHightlighted; // one per control layout
    Ref<engine::Image> ProfileAvatar;
    std::vector<engine::SpritePtr> Avatars;
    std::vector<Ref<engine::Text>> Tips;
    Ref<engine::GameObject> TipsPanel;
    Ref<engine::GameObject> DoingTaskPanel;
    Ref<engine::Text> ProgressMade;
    Ref<engine::Text> TimeLeft;
    Ref<GameManager> GM;
    // The player's name ("PlayerName"), beside the avatar.
    Ref<engine::Text> ProfileName;
    // The group over the driving screen: locked while the pause screen is up, so that nothing
    // behind it (the price board, rescue, free cash) can be pressed or resume time.
    Ref<engine::CanvasGroup> Behind;

    // Each showing of the pause screen.
    void OnEnable() override;
    void OnDisable() override;

    void RefreshStats();
    void Resume();
    // Restarts the running job; with no job running it only resumes.
    void RestartTask();
    // Chooses on-screen control layout `controlID` (0 to one less than the highlights); others are ignored.
    void ControlSelection(int controlID);

private:
    void HighlightControls() const;
};

} // namespace farm
