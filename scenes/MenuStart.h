#pragma once
// The small menu in front of the farm: one button that takes the player to the farm with a
// progress bar, and the menu's no-advert pop-up.
#include "platform/ads/AdvertListener.h"
#include "platform/ui/Ui.h"
#include "platform/engine/Engine.h"

namespace farm {

class MenuStart final : public engine::Component, public ads::AdvertListener {
public:
    engine::Ref<engine::GameObject> NoInternetPanel;
    engine::Ref<engine::GameObject> LoadingImage;
    engine::Ref<engine::Slider> LoadingSlider;

    // The play button.
    void Play();
    engine::Routine LoadAsync(int sceneIndex);

    engine::GameObject* NoAdvertPopUp() const override { return NoInternetPanel.get(); }

private:
    bool loadingScene_ = false;
};

} // namespace farm
