#pragma once
// The first farm start's two hints: an intro camera with music, then a typed hint to hitch the
// plough; hitching it types the second, which sends the player to a fresh field. Later starts show
// nothing ("TutorialID" remembers how far the player got).
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace engine {
class AudioSource;
class VehicleController;
} // namespace engine

namespace farm {

class GameManager;

class TutorialScript final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    Ref<engine::GameObject> TutorialPanel;
    Ref<engine::GameObject> VehicleCam;
    Ref<engine::GameObject> AnimationCam;
    Ref<engine::GameObject> DriveCanvas;
    Ref<GameManager> GM;
    Ref<engine::AudioSource> tick_sound_source;
    engine::AudioClipPtr tick_sound_clip;
    Ref<engine::GameObject> uiText;
    std::string textEntered;
    std::vector<char> textEnteredSplit;
    std::vector<char> textToPrintSplit;
    float charPrintDelay = 0.04f;
    Ref<engine::Image> TutorialAvatar;
    std::vector<engine::SpritePtr> Avatars;
    // How long the intro camera runs before the first hint.
    float IntroSeconds = 15;

    void Start() override;

    // The hint of the current "TutorialID"; a hint still typing or waiting to close gives way.
    void ShowTutorial();
    engine::Routine PrintText();
    void DisablePanel();
    // Stops every sound under the driven vehicle.
    void MuteTractor();

    bool typing() const { return static_cast<bool>(typing_); }

private:
    void EndIntro();
    engine::Text* HintText() const;

    engine::Coroutine typing_;
    Ref<engine::VehicleController> heldStill_; // the driven vehicle, kept from driving during the intro
};

} // namespace farm
