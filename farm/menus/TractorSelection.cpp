/*
 * Runs a showroom that shows one tractor at a time with its view, name and badges. TractorId is
 * the tractor being looked at, while the stored keys::VehicleId is the one chosen; browsing
 * changes the first and SelectTractor copies it to the second. Next and previous go through a
 * delayed call to Step, so the view changes under the fade. Whatever changes TractorId calls both
 * ShowOnly and ShowState, which keeps view and badges in agreement. NextScene raises the advert
 * request flag and hands over to the LoadAsync coroutine, which holds the new scene back until the
 * bar is full.
 */
#include "farm/menus/TractorSelection.h"

#include <string>

#include "farm/gameplay/Keys.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/ShopKeys.h"
#include "farm/gameplay/ShowObjects.h"
#include "farm/gameplay/Sounds.h"
#include "platform/engine/WholeNumbers.h"
#include "farm/market/ShopsManager.h"
#include "farm/menus/MenuWindow.h"
#include "farm/menus/ScreenFade.h"
#include "platform/audio/AudioSource.h"

namespace farm {

using engine::GameObject;

namespace {

engine::Text* PriceText(GameObject* price) {
    GameObject* label = layout::PriceLabelOf(price);
    return label ? label->GetComponentInChildren<engine::Text>(true) : nullptr;
}

// A whole decimal number and nothing else, as the price labels hold.
bool ReadPrice(const std::string& text, int& out) {
    // Ten digits fit easily in a long long, so the sum cannot overflow before the int check:
    // 2147483647 passes, 2147483648 is refused. On failure out keeps its old value.
    if (text.empty() || text.size() > 10) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > 2147483647LL) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// Tractor 0 counts as owned without a stored purchase, which makes it a usable fallback for
// ChosenTractor.
bool TractorSelection::IsOwned(int tractor) { return tractor == 0 || keys::IsTractorBought(tractor).Get() == 1; }

int TractorSelection::ChosenTractor() const {
    const int id = keys::VehicleId.Get();
    return id >= 0 && id < tractorCount() ? id : 0;
}

void TractorSelection::Awake() {
    ShowWallet();
    TractorId = ChosenTractor();
    ShowState();
    ShowOnly(TractorId);
}

void TractorSelection::ShowWallet() const {
    if (TotalCash) TotalCash->text = std::to_string(ShopKeys::TotalCash().Get());
    if (TotalSC) TotalSC->text = std::to_string(ShopKeys::TotalSC().Get());
    if (TotalGC) TotalGC->text = std::to_string(ShopKeys::TotalGC().Get());
}

void TractorSelection::ShowOnly(int tractor) {
    for (size_t i = 0; i < Cameras.size(); ++i) Show(Cameras[i].get(), static_cast<int>(i) == tractor);
    if (TractorName && tractor >= 0 && tractor < static_cast<int>(TractorNames.size()))
        TractorName->text = TractorNames[static_cast<size_t>(tractor)];
}

void TractorSelection::ShowState() {
    const bool owned = IsOwned(TractorId);
    // Compares with the stored id itself, not with ChosenTractor: if the store names no tractor of
    // the list, tractor 0 is shown as owned but still offers the select button.
    const bool chosen = owned && TractorId == keys::VehicleId.Get();
    // A tractor without a price (a list shorter than the views) is not for sale.
    const bool priced = TractorId >= 0 && TractorId < static_cast<int>(TractorsPrices.size());
    if (GameObject* tick = layout::OwnedTickOf(Owned.get()))
        if (auto* image = tick->GetComponent<engine::Image>()) image->sprite = chosen ? GreenTick : BlackTick;
    Show(Owned.get(), owned);
    Show(Locked.get(), !owned);
    Show(TractorPrice.get(), !owned && priced);
    if (!owned && priced)
        if (engine::Text* price = PriceText(TractorPrice.get()))
            price->text = std::to_string(TractorsPrices[static_cast<size_t>(TractorId)]);
    Show(BuyButton.get(), !owned && priced);
    Show(SelectButton.get(), owned && !chosen);
    Show(NextButton.get(), chosen);
}

void TractorSelection::ShowTractorSelection(GameObject* panel) {
    ShowWallet();
    // Asking again while the panel is open refreshes the wallet but keeps the tractor being looked
    // at; only a fresh opening returns to the chosen one.
    if (panel && panel->activeSelf()) return;
    Show(panel, true);
    TractorId = ChosenTractor();
    ShowState();
    ShowOnly(TractorId);
    SetMenuWindowTitle(gameObject()->world(), MenuWindow::Tractors);
}

void TractorSelection::NextTractor() {
    // A step still waiting in either direction swallows the press, so at most one is pending.
    if (IsInvoking(&TractorSelection::DelayNextTractor) || IsInvoking(&TractorSelection::DelayPreviousTractor)) return;
    Show(FadeInOut.get(), true);
    if (auto* fade = FadeInOut ? FadeInOut->GetComponent<ScreenFade>() : nullptr) fade->Play();
    Invoke(&TractorSelection::DisableFade, 1.f);
    Invoke(&TractorSelection::DelayNextTractor, 0.5f);
}

void TractorSelection::PreviousTractor() {
    if (IsInvoking(&TractorSelection::DelayNextTractor) || IsInvoking(&TractorSelection::DelayPreviousTractor)) return;
    Show(FadeInOut.get(), true);
    if (auto* fade = FadeInOut ? FadeInOut->GetComponent<ScreenFade>() : nullptr) fade->Play();
    Invoke(&TractorSelection::DisableFade, 1.f);
    Invoke(&TractorSelection::DelayPreviousTractor, 0.5f);
}

void TractorSelection::DisableFade() {
    if (auto* fade = FadeInOut ? FadeInOut->GetComponent<ScreenFade>() : nullptr) fade->Stop();
    Show(FadeInOut.get(), false);
}

void TractorSelection::Step(int by) {
    const int n = tractorCount();
    if (n == 0) return;
    // In C++ the remainder keeps the sign, so n is added before taking it again: with 3 tractors,
    // stepping back from 0 gives -1, then 2; stepping on from 2 gives 0.
    TractorId = ((TractorId + by) % n + n) % n;
    ShowOnly(TractorId);
    ShowState();
}

void TractorSelection::DelayNextTractor() { Step(1); }
void TractorSelection::DelayPreviousTractor() { Step(-1); }

void TractorSelection::BuyingTractor(engine::Text* CurrentTractorPrice) {
    // The buy button only shows on a tractor for sale; a stale press on an owned one charges nothing.
    if (TractorId < 0 || TractorId >= tractorCount() || IsOwned(TractorId)) {
        ShowState();
        return;
    }
    int price = 0;
    // The amount charged is parsed from the label's text, so an empty label or one with a
    // separator in it ends the purchase before any money moves.
    if (!CurrentTractorPrice || !ReadPrice(CurrentTractorPrice->text, price)) {
        engine::Debug::LogWarning("tractor selection: the price label holds no whole number");
        return;
    }
    // Payment comes first: when Spend refuses, neither experience nor ownership is stored.
    if (!ShopsManager::Spend(Currency::Cash, price, NotEnoughCashPopUp.get())) return;
    keys::TotalXP.Set(engine::AddSaturated(keys::TotalXP.Get(), XpPerTractor));
    keys::IsTractorBought(TractorId).Set(1);
    PlaySoundOf(Owned.get());
    ShowState();
    ShowWallet();
}

void TractorSelection::SelectTractor() {
    if (TractorId < 0 || TractorId >= tractorCount() || !IsOwned(TractorId)) return;
    keys::VehicleId.Set(TractorId);
    ShowState();
}

void TractorSelection::NextScene() {
    if (loading_) return; // one load at a time
    // Only an owned, chosen tractor starts the farm.
    if (!IsOwned(keys::VehicleId.Get()) || keys::VehicleId.Get() >= tractorCount()) keys::VehicleId.Set(ChosenTractor());
    loading_ = true;
    Show(LoadingImage.get(), true);
    keys::LoadAdCallDB.Set(1);
    StartCoroutine(LoadAsync(FarmSceneIndex));
}

engine::Routine TractorSelection::LoadAsync(int sceneIndex) {
    engine::World& world = gameObject()->world();
    engine::AsyncOperation* load = world.LoadSceneAsync(sceneIndex);
    if (!load) {
        loading_ = false;
        co_return;
    }
    // The farm opens once the bar has been drawn full.
    load->allowSceneActivation = false;
    bool drawnFull = false;
    while (!load->isDone) {
        // A load progress of 0.9 counts as a full bar, so 0.45 is drawn as 50 %.
        const float progress = engine::Mathf::Clamp01(load->progress / 0.9f);
        if (LoadingSlider) LoadingSlider->SetValue(progress);
        const std::string percent = std::to_string(static_cast<int>(progress * 100 + 0.5f)) + " %";
        if (LoadingText) LoadingText->text = LoadingCaption + "...  " + percent;
        SetMenuWindowTitle(world, MenuWindow::Loading, percent);
        // Tests what the previous pass left: the pass that first draws 100 % only sets drawnFull,
        // and the next one lets the scene open, so a frame with the full bar comes in between.
        if (drawnFull) load->allowSceneActivation = true;
        drawnFull = progress >= 1.f;
        co_await engine::NextFrame{};
    }
}

void TractorSelection::BackToMenu() {
    // Leaving drops the tractor being looked at and shows the stored choice again, without storing
    // anything.
    TractorId = ChosenTractor();
    ShowOnly(TractorId);
    ShowState();
    SetMenuWindowTitle(gameObject()->world(), MenuWindow::Menu);
}

} // namespace farm
