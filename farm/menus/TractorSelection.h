#pragma once
// Looking through the tractors before the farm loads: each one has its own view, stepping to the next
// or previous plays a short fade and switches views half way through it. Tractors not owned show a lock
// and their cash price and can be bought; an owned one can be chosen ("VehicleId"), and only then the
// farm can be started, with a loading bar.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class TractorSelection final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    // One view per tractor of the farm; a tractor's index is its place here (and in the farm's list).
    std::vector<GameObjectRef> Cameras;
    std::vector<int> TractorsPrices; // cash, same order
    int TractorId = 0;                // the tractor shown
    Ref<engine::Text> TotalCash;
    Ref<engine::Text> TotalSC;
    Ref<engine::Text> TotalGC;
    GameObjectRef TractorPrice; // its first child holds the price label
    GameObjectRef Owned;        // its first child is the tick; it has a sound
    engine::SpritePtr BlackTick;
    engine::SpritePtr GreenTick;
    GameObjectRef Locked;
    GameObjectRef SelectButton;
    GameObjectRef BuyButton;
    GameObjectRef NextButton;
    GameObjectRef NotEnoughCashPopUp;
    GameObjectRef FadeInOut;
    GameObjectRef LoadingImage;
    Ref<engine::Slider> LoadingSlider;
    // The shown tractor's name, and what the loading screen says while the farm loads.
    Ref<engine::Text> TractorName;
    std::vector<std::string> TractorNames;
    Ref<engine::Text> LoadingText;
    std::string LoadingCaption = "LOADING THE FARM";
    // Experience for each tractor bought.
    int XpPerTractor = 12;

    static constexpr int FarmSceneIndex = 1;

    void Awake() override;

    void ShowTractorSelection(engine::GameObject* panel);
    void NextTractor();
    void PreviousTractor();
    void DelayNextTractor();
    void DelayPreviousTractor();
    void DisableFade();
    void BuyingTractor(engine::Text* CurrentTractorPrice);
    void SelectTractor();
    void NextScene();
    void BackToMenu();
    engine::Routine LoadAsync(int sceneIndex);

    // Refreshes the three wallet labels from the store.
    void ShowWallet() const;
    int tractorCount() const { return static_cast<int>(Cameras.size()); }
    static bool IsOwned(int tractor);
    // The stored choice, or 0 when it names no tractor of this list.
    int ChosenTractor() const;
    bool loading() const { return loading_; }

private:
    void ShowOnly(int tractor);
    // Badges and buttons for the shown tractor: owned (chosen or not) or for sale.
    void ShowState();
    void Step(int by);
    bool loading_ = false;
};

} // namespace farm
