#include "scenes/MenuScene.h"

#include "scenes/FarmAdvertising.h"
#include "scenes/FarmUiKit.h"
#include "scenes/MenuStart.h"

namespace farm {

void BuildMenuScene(engine::World& world) {
    const DataFile file("menu.json");
    const DataEntry ui = file.root()["interface"];
    const UiSheet sheet = ReadUiSheet(ui,
                                      {"Title", "PlayButton", "LoadingImage", "LoadingSlider", "NoInternetPanel",
                                       "CloseNoInternetButton", "PopUpTitle", "PopUpMessage"},
                                      {"Title", "PlayButton", "LoadingImage", "CloseNoInternetButton"});
    EnsureAdvertising(world);
    world.Build([&] {
        engine::GameObject* canvas = engine::CreateCanvas(world, "Canvas", 0, sheet.referenceResolution)->gameObject();
        auto* menu = canvas->AddComponent<MenuStart>();

        UiObject(world, sheet, "Title", canvas->transform());
        engine::Button* play = UiButton(world, sheet, "PlayButton", canvas->transform());
        play->onClick.AddListener([m = engine::Ref<MenuStart>(menu)] {
            if (m) m->Play();
        });
        engine::GameObject* loading = UiObject(world, sheet, "LoadingImage", canvas->transform());
        loading->AddComponent<engine::Image>();
        menu->LoadingSlider =
            UiObject(world, sheet, "LoadingSlider", loading->transform())->AddComponent<engine::Slider>();
        loading->SetActive(false);
        menu->LoadingImage = loading;
        menu->NoInternetPanel = UiPopUp(world, sheet, "NoInternetPanel", "CloseNoInternetButton", canvas->transform());
    });
}

} // namespace farm
