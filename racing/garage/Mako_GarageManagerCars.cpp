// Mako_GarageManager: browsing and buying cars, the five colours and the five upgrades.
#include <array>

#include "platform/engine/NumberFormat.h"
#include "racing/garage/GarageShow.h"
#include "racing/garage/Mako_GarageManager.h"
#include "racing/garage/RacingKeys.h"

namespace racing {

using engine::NumberFormat;

// One colour kind's window, sliders, saved values, keys and price.
struct Mako_GarageManager::ColourParts {
    // Built afresh by Parts on each call for the car on show, so it should not be kept across a
    // change of vehicleNumber.
    engine::Ref<engine::GameObject> window, confirm;
    // Points at the manager's own member, so writing through it starts or stops the preview in
    // Update.
    bool* flag = nullptr;
    std::array<engine::Ref<engine::Slider>, 4> sliders; // red, green, blue, alpha (glass only)
    // A null slot means the kind does not have that part; the loops test this list before they
    // touch the slider or key in the same slot.
    std::array<std::vector<float>*, 4> saved{};
    // Each family, called with a car number, gives the key for that car.
    std::array<const KeyFamily<FloatKey>*, 4> keys{};
    int price = 0;
    engine::MaterialPtr material; // null for the glow
};

// Gathers what one colour kind needs so that opening, previewing and buying are written once for
// all five. Sliders, saved lists and keys must be in the same order, red, green, blue, alpha,
// because the loops pair them by slot; swapping two in one list would save a part under the wrong
// key.
Mako_GarageManager::ColourParts Mako_GarageManager::Parts(ColourKind kind) {
    PlayableVehicles& pv = *playableVehicles;
    VehicleColourData& c = *vehicleColourData;
    const auto v = static_cast<size_t>(vehicleNumber);
    // Gives null when the record has no material for this car, and PreviewColour then skips the
    // colouring.
    auto mat = [&](const std::vector<engine::MaterialPtr>& list) { return v < list.size() ? list[v] : nullptr; };
    switch (kind) {
    case ColourKind::Paint:
        return {uI.paintWindow, uI.paintConfirmWindow, &colorChange, {uI.redSlider, uI.greenSlider, uI.blueSlider, nullptr},
                {&c.redValues, &c.greenValues, &c.blueValues, nullptr}, {&keys::Red, &keys::Green, &keys::Blue, nullptr},
                pv.paintPrice, mat(pv.carMaterial)};
    case ColourKind::Brake:
        return {uI.brakeColorWindow, uI.brakeColorConfirmWindow, &brakeColorChange,
                {uI.redBrakeSlider, uI.greenBrakeSlider, uI.blueBrakeSlider, nullptr},
                {&c.redBrakeValues, &c.greenBrakeValues, &c.blueBrakeValues, nullptr},
                {&keys::RedBrake, &keys::GreenBrake, &keys::BlueBrake, nullptr}, pv.brakeColorPrice, mat(pv.brakeMaterial)};
    case ColourKind::Rim:
        return {uI.rimColorWindow, uI.rimColorConfirmWindow, &rimColorChange,
                {uI.redRimSlider, uI.greenRimSlider, uI.blueRimSlider, nullptr},
                {&c.redRimValues, &c.greenRimValues, &c.blueRimValues, nullptr},
                {&keys::RedRim, &keys::GreenRim, &keys::BlueRim, nullptr}, pv.rimColorPrice, mat(pv.rimMaterial)};
    // The only kind that fills the fourth slot, so its alpha is shown, previewed and saved with
    // the rest.
    case ColourKind::Glass:
        return {uI.glassColorWindow, uI.glassColorConfirmWindow, &glassColorChange,
                {uI.redGlassSlider, uI.greenGlassSlider, uI.blueGlassSlider, uI.alphaGlassSlider},
                {&c.redGlassValues, &c.greenGlassValues, &c.blueGlassValues, &c.alphaGlassValues},
                {&keys::RedGlass, &keys::GreenGlass, &keys::BlueGlass, &keys::AlphaGlass}, pv.glassColorPrice,
                mat(pv.glassMaterial)};
    // Has no material because its colour goes to particle systems, which PreviewColour and
    // AcceptColour handle separately.
    case ColourKind::Glow:
        return {uI.glowWindow, uI.glowConfirmWindow, &glowChange,
                {uI.redGlowSlider, uI.greenGlowSlider, uI.blueGlowSlider, nullptr},
                {&c.redGlowValues, &c.greenGlowValues, &c.blueGlowValues, nullptr},
                {&keys::RedGlow, &keys::GreenGlow, &keys::BlueGlow, nullptr}, pv.glowPrice, nullptr};
    }
    // Reached only with a value outside the enum; it gives the function a result on every path.
    return Parts(ColourKind::Paint);
}

// Opens the window when the kind's flag is down and closes it when it is up. The flag, not the
// window's visibility, decides, so whatever closes the window must lower the flag too, as
// AcceptColour does.
void Mako_GarageManager::ToggleColourWindow(ColourKind kind) {
    if (!playableVehicles || CarCount() == 0) return;
    ColourParts p = Parts(kind);
    if (!*p.flag) {
        Show(p.window, true);
        Show(uI.garageWindow, false);
        // With the browse buttons hidden, the player stays on the same car while its colour is
        // being edited, and the preview and the purchase apply to that car.
        Show(uI.previousCarButton, false);
        Show(uI.nextCarButton, false);
        AudioMenuSelect();
        *p.flag = true;
    } else {
        *p.flag = false;
        Show(p.window, false);
        Show(p.confirm, false);
        Show(uI.garageWindow, true);
        Show(uI.previousCarButton, true);
        Show(uI.nextCarButton, true);
    }
    // Opening starts from the saved colour; closing puts it back on the car.
    const auto v = static_cast<size_t>(vehicleNumber);
    // Has to run before PreviewColour, which reads the sliders. If the saved red is 0.2 and the
    // player drags it to 0.9 and closes without buying, the slider returns to 0.2 and the paint
    // follows.
    for (size_t k = 0; k < 4; ++k)
        if (p.saved[k]) SetValue(p.sliders[k], (*p.saved[k])[v]);
    // Needed on closing above all: the flag is down by then, so Update would no longer bring the
    // saved colour back.
    PreviewColour(kind);
}

// Shows the slider colours on the car without charging or saving. It runs each frame while a
// window is open and once more when the window opens or closes.
void Mako_GarageManager::PreviewColour(ColourKind kind) {
    if (!playableVehicles || CarCount() == 0) return;
    ColourParts p = Parts(kind);
    const float r = ValueOf(p.sliders[0]), g = ValueOf(p.sliders[1]), b = ValueOf(p.sliders[2]);
    if (kind == ColourKind::Glow) {
        // Restarting the particles every frame would show nothing but their first moment.
        if (carColor.r == r && carColor.g == g && carColor.b == b) return;
        carColor = {r, g, b, 0.1f};
        const auto v = static_cast<size_t>(vehicleNumber);
        // Only the glow in the scene changes during a preview; the record's own glow waits until
        // the colour is bought.
        if (v < sceneCarGlowLight.size() && sceneCarGlowLight[v]) {
            sceneCarGlowLight[v]->startColor = carColor;
            RestartGlow(sceneCarGlowLight[v]);
        }
        return;
    }
    carColor = {r, g, b, kind == ColourKind::Glass ? ValueOf(p.sliders[3]) : carAlpha};
    // This is the record's material itself, not a copy, so an abandoned preview stays on it until
    // ToggleColourWindow puts the saved colour back.
    if (p.material) p.material->color = carColor;
}

void Mako_GarageManager::SelectColour(ColourKind kind) {
    if (!playableVehicles || CarCount() == 0) return;
    ColourParts p = Parts(kind);
    AudioMenuSelect();
    // A balance equal to the price is enough: 500 covers 500. With less, the sound plays but no
    // confirmation opens.
    if (currency >= p.price) Show(p.confirm, true);
}

// Charges for the colour, then saves the slider values both in the store and in the record, and
// closes the window.
void Mako_GarageManager::AcceptColour(ColourKind kind) {
    if (!playableVehicles || CarCount() == 0) return;
    ColourParts p = Parts(kind);
    // Since the confirmation is hidden after a purchase, a second press finds it closed and is not
    // charged again.
    if (!Shown(p.confirm) || currency < p.price) { // nothing to accept, or no longer affordable
        Show(p.confirm, false);
        return;
    }
    AudioMenuSelect();
    currency -= p.price;
    keys::Currency.Set(currency);
    *p.flag = false;
    const auto v = static_cast<size_t>(vehicleNumber);
    // Saves what the sliders show now, for the car on show. The store keeps it for the next start,
    // and the record is what ToggleColourWindow reads when the window opens again.
    for (size_t k = 0; k < 4; ++k) {
        if (!p.saved[k]) continue;
        const float value = ValueOf(p.sliders[k]);
        (*p.keys[k])(vehicleNumber).Set(value);
        (*p.saved[k])[v] = value;
    }
    // The other kinds already have the new colour on their material from the preview; the record's
    // glow has not been touched yet, so it is set here.
    if (kind == ColourKind::Glow) {
        carColor = {ValueOf(p.sliders[0]), ValueOf(p.sliders[1]), ValueOf(p.sliders[2]), 0.1f};
        if (v < playableVehicles->carGlowLight.size() && playableVehicles->carGlowLight[v])
            playableVehicles->carGlowLight[v]->startColor = carColor;
    }
    // Closed directly and not through ToggleColourWindow, which would open the window again now
    // that the flag is down.
    Show(p.confirm, false);
    Show(p.window, false);
    ShowBalance();
    Show(uI.garageWindow, true);
    Show(uI.previousCarButton, true);
    Show(uI.nextCarButton, true);
}

// From here to AcceptPurchaseGlow, each method fixes the kind for one of the four shared steps, so
// a change in behaviour belongs in the shared method.
void Mako_GarageManager::Button_Paint() { ToggleColourWindow(ColourKind::Paint); }
void Mako_GarageManager::Button_BrakeColor() { ToggleColourWindow(ColourKind::Brake); }
void Mako_GarageManager::Button_RimColor() { ToggleColourWindow(ColourKind::Rim); }
void Mako_GarageManager::Button_GlassColor() { ToggleColourWindow(ColourKind::Glass); }
void Mako_GarageManager::Button_Glow() { ToggleColourWindow(ColourKind::Glow); }
void Mako_GarageManager::CarColor() { PreviewColour(ColourKind::Paint); }
void Mako_GarageManager::BrakeColor() { PreviewColour(ColourKind::Brake); }
void Mako_GarageManager::RimColor() { PreviewColour(ColourKind::Rim); }
void Mako_GarageManager::GlassColor() { PreviewColour(ColourKind::Glass); }
void Mako_GarageManager::GlowColor() { PreviewColour(ColourKind::Glow); }
void Mako_GarageManager::SelectPaint() { SelectColour(ColourKind::Paint); }
void Mako_GarageManager::SelectBrakeColor() { SelectColour(ColourKind::Brake); }
void Mako_GarageManager::SelectRimColor() { SelectColour(ColourKind::Rim); }
void Mako_GarageManager::SelectGlassColor() { SelectColour(ColourKind::Glass); }
void Mako_GarageManager::SelectGlow() { SelectColour(ColourKind::Glow); }
void Mako_GarageManager::AcceptPurchasePaint() { AcceptColour(ColourKind::Paint); }
void Mako_GarageManager::AcceptPurchaseBrakeColor() { AcceptColour(ColourKind::Brake); }
void Mako_GarageManager::AcceptPurchaseRimColor() { AcceptColour(ColourKind::Rim); }
void Mako_GarageManager::AcceptPurchaseGlassColor() { AcceptColour(ColourKind::Glass); }
void Mako_GarageManager::AcceptPurchaseGlow() { AcceptColour(ColourKind::Glow); }

// ------------------------------------------------------------------ upgrades

struct Mako_GarageManager::UpgradeParts {
    // The start of the confirmation text, with the price added behind it. It also identifies the
    // kind on accepting, so no two kinds may share it.
    const char* offer;
    int price;
    // Points into the record, so a raised level is seen at once by UpdateCar.
    std::vector<int>* levels;
    const KeyFamily<IntKey>* key;
};

// Gathers the text, price, levels and key of one upgrade. The level list and the key must belong
// to the same upgrade, or a purchase would raise one and store the other; acceleration goes by
// torque in both.
Mako_GarageManager::UpgradeParts Mako_GarageManager::Parts(UpgradeKind kind) {
    PlayableVehicles& pv = *playableVehicles;
    switch (kind) {
    case UpgradeKind::TopSpeed: return {"Upgrade Top Speed\nfor\n$", pv.upgradeSpeedPrice, &pv.topSpeedLevel, &keys::CarTopSpeedLevel};
    case UpgradeKind::Acceleration:
        return {"Upgrade Acceleration\nfor\n$", pv.upgradeAccelerationPrice, &pv.torqueLevel, &keys::CarTorqueLevel};
    case UpgradeKind::BrakePower: return {"Upgrade Brake Power\nfor\n$", pv.upgradeBrakesPrice, &pv.brakeTorqueLevel, &keys::CarBrakeLevel};
    case UpgradeKind::TireTraction:
        return {"Upgrade Tire Traction\nfor\n$", pv.upgradeTiresPrice, &pv.tireTractionLevel, &keys::CarTireTractionLevel};
    case UpgradeKind::SteerSensitivity:
        return {"Upgrade Steer Sensitivity\nfor\n$", pv.upgradeSteeringPrice, &pv.steerSensitivityLevel,
                &keys::CarSteerSensitivityLevel};
    }
    // As with the colours, only a value outside the enum gets here.
    return Parts(UpgradeKind::TopSpeed);
}

void Mako_GarageManager::Button_Upgrades() {
    // The same toggle pattern as the colour windows, with upgradeChange as the state. Browsing is
    // hidden meanwhile, so an offer stays with the car it was made for.
    if (!upgradeChange) {
        Show(uI.previousCarButton, false);
        Show(uI.nextCarButton, false);
        Show(uI.upgradesWindow, true);
        Show(uI.garageWindow, false);
        AudioMenuSelect();
        upgradeChange = true;
    } else {
        upgradeChange = false;
        Show(uI.upgradesWindow, false);
        // The confirmation closes with its window, so no offer is left open that could be accepted
        // later.
        Show(uI.upgradesConfirmWindow, false);
        Show(uI.garageWindow, true);
        Show(uI.previousCarButton, true);
        Show(uI.nextCarButton, true);
    }
}

// Writes the offer text and opens the confirmation only if the balance covers the price and the
// level can still rise. The text is written in either case, so the text alone does not mean that
// an offer is open.
void Mako_GarageManager::OfferUpgrade(UpgradeKind kind) {
    if (!playableVehicles || CarCount() == 0) return;
    UpgradeParts p = Parts(kind);
    AudioMenuSelect();
    // A new offer replaces the open one, so the confirmation never buys another kind than it shows.
    Show(uI.upgradesConfirmWindow, false);
    Say(uI.upgradeConfirmText, p.offer + NumberFormat::N0(p.price));
    const int level = (*p.levels)[static_cast<size_t>(vehicleNumber)];
    // At level 8 the last step to 9 is offered; at 9 nothing opens, however high the balance.
    if (currency >= p.price && level < PlayableVehicles::kTopLevel) Show(uI.upgradesConfirmWindow, true);
}

void Mako_GarageManager::Button_TopSpeed() { OfferUpgrade(UpgradeKind::TopSpeed); }
void Mako_GarageManager::Button_Acceleration() { OfferUpgrade(UpgradeKind::Acceleration); }
void Mako_GarageManager::Button_BrakePower() { OfferUpgrade(UpgradeKind::BrakePower); }
void Mako_GarageManager::Button_TireTraction() { OfferUpgrade(UpgradeKind::TireTraction); }
void Mako_GarageManager::Button_SteerSensitivity() { OfferUpgrade(UpgradeKind::SteerSensitivity); }

// Finds which upgrade is on offer by building each kind's text again and comparing it with the one
// on display. The purchase then needs an open confirmation, enough money and a level below the
// top.
void Mako_GarageManager::Button_AcceptUpgrade() {
    if (!playableVehicles || CarCount() == 0) return;
    const bool open = Shown(uI.upgradesConfirmWindow);
    const std::string shown = uI.upgradeConfirmText ? uI.upgradeConfirmText->text : "";
    const auto v = static_cast<size_t>(vehicleNumber);
    for (UpgradeKind kind : {UpgradeKind::TopSpeed, UpgradeKind::Acceleration, UpgradeKind::BrakePower,
                             UpgradeKind::TireTraction, UpgradeKind::SteerSensitivity}) {
        UpgradeParts p = Parts(kind);
        // Must build the text exactly as OfferUpgrade does. If the price has changed since the
        // offer, no kind matches and nothing is bought.
        if (p.offer + NumberFormat::N0(p.price) != shown) continue;
        // A reference into the record's list, so the increment below changes the record itself
        // before the level is stored.
        int& level = (*p.levels)[v];
        // Checked again: the balance may have changed and the top level is the top.
        if (open && currency >= p.price && level < PlayableVehicles::kTopLevel) {
            currency -= p.price;
            ++level;
            (*p.key)(vehicleNumber).Set(level);
        }
        break;
    }
    Show(uI.upgradesConfirmWindow, false);
    // Reached whether or not anything was bought; without a purchase the balance is written back
    // unchanged.
    keys::Currency.Set(currency);
    // Moves the slider to the new level, and hides the upgrade button if that level is the top
    // one.
    UpdateCar();
}

// ------------------------------------------------------------------ cars

void Mako_GarageManager::CloseConfirmations() {
    // Holds the purchase confirmations and not the quit question. A new purchase window has to be
    // added here, or it would stay open while the player browses to another car.
    for (auto* w : {&uI.carConfirmWindow, &uI.buyCarConfirmWindow, &uI.paintConfirmWindow, &uI.glowConfirmWindow,
                    &uI.glassColorConfirmWindow, &uI.brakeColorConfirmWindow, &uI.rimColorConfirmWindow,
                    &uI.unlockRaceConfirmWindow, &uI.upgradesConfirmWindow})
        Show(*w, false);
}

// Moves the selection by step, swaps the models and shows either the options of an owned car or
// the price of a locked one.
void Mako_GarageManager::BrowseCar(int step) {
    if (!playableVehicles || CarCount() == 0) return;
    PlayableVehicles& pv = *playableVehicles;
    // The buy confirmation belongs to the car it was opened for.
    CloseConfirmations();
    AudioMenuSelect();
    const int cars = CarCount();
    // Hides the old model while vehicleNumber still points at it.
    if (static_cast<size_t>(vehicleNumber) < sceneCarModel.size()) Show(sceneCarModel[static_cast<size_t>(vehicleNumber)], false);
    // In C++ the remainder keeps the sign of the left side, so cars is added before the second
    // remainder. With four cars, stepping back from 0 gives -1, then 3; stepping on from 3 gives
    // 0.
    vehicleNumber = ((vehicleNumber + step) % cars + cars) % cars;
    const auto v = static_cast<size_t>(vehicleNumber);
    if (v < sceneCarModel.size()) Show(sceneCarModel[v], true);
    Say(uI.carNameText, pv.vehicleNames[v]);
    if (pv.carUnlocked[v]) {
        Show(uI.buyCarButton, false);
        Show(uI.priceUI, false);
        Show(uI.unlockedVehicleOptions, true);
        // Stored only for owned cars, so looking at a locked one does not change the saved choice.
        keys::VehicleNumber.Set(vehicleNumber);
    } else {
        Show(uI.priceUI, true);
        Show(uI.buyCarButton, true);
        Show(uI.unlockedVehicleOptions, false);
        Say(uI.selectCarText, "$" + NumberFormat::N0(pv.price[v]));
    }
    pv.currentVehicleNumber = vehicleNumber;
    UpdateCar();
}

void Mako_GarageManager::NextCar() { BrowseCar(1); }
void Mako_GarageManager::PreviousCar() { BrowseCar(-1); }

void Mako_GarageManager::Button_BuyCar() {
    if (!playableVehicles || CarCount() == 0) return;
    const PlayableVehicles& pv = *playableVehicles;
    const auto v = static_cast<size_t>(vehicleNumber);
    // The text is set even when the car cannot be bought; price needs an entry for each counted
    // car, as it is indexed by the same number.
    Say(uI.buyCarText, "Buy " + pv.vehicleNames[v] + "\nfor\n$" + NumberFormat::N0(pv.price[v]));
    // Opens only for a car that is not owned and that the balance covers; in other cases the press
    // just makes the sound.
    if (currency >= pv.price[v] && !pv.carUnlocked[v]) Show(uI.carConfirmWindow, true);
    AudioMenuSelect();
}

void Mako_GarageManager::AcceptPurchase() {
    if (!playableVehicles || CarCount() == 0) return;
    PlayableVehicles& pv = *playableVehicles;
    const auto v = static_cast<size_t>(vehicleNumber);
    const bool open = Shown(uI.carConfirmWindow);
    // Closed before the checks, so a refused purchase does not leave its window open. The
    // visibility has to be read first, or it would always be false here.
    Show(uI.carConfirmWindow, false);
    // Checked again: a car already owned is never paid twice, nor one the balance no longer covers.
    if (!open || pv.carUnlocked[v] || currency < pv.price[v]) return;
    // Ownership is kept twice: the key is what Start reads next time, and the record is what
    // BrowseCar reads in this session.
    keys::CarUnlocked(vehicleNumber).Set(1);
    pv.carUnlocked[v] = true;
    currency -= pv.price[v];
    keys::Currency.Set(currency);
    // BrowseCar did not store this number while the car was locked, so the choice is saved now
    // that it is owned.
    keys::VehicleNumber.Set(vehicleNumber);
    ShowBalance();
    Show(uI.priceUI, false);
    Show(uI.buyCarButton, false);
    Show(uI.unlockedVehicleOptions, true);
}

void Mako_GarageManager::DeclinePurchase() {
    // Leaves the balance and the selected car as they are; only the open confirmations go.
    CloseConfirmations();
    AudioMenuBack();
}

} // namespace racing
