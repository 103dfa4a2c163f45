/*
 * Shows one of several driver models according to the stored avatar number, or opens the profile
 * objects when that number is 0 at start. Start and ShowDriver both go through ShowModel, which
 * hides everything before activating one entry. The index it records tells Update whether the
 * animation clock should run.
 */
#include "platform/vehicle/DriverFigure.h"

#include <exception>
#include <string>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehiclePrefs.h"

namespace engine {

void DriverFigure::Start() {
    int avatar = VehicleKeys::AvatarID.Get();
    if (avatar == 0) {
        if (GameObject* card = profileStats.get()) card->SetActive(true);
        if (checkName) {
            try {
                // A std::exception from the bound check is logged and goes no further, so the
                // selection panel below still opens.
                checkName();
            } catch (const std::exception& e) {
                Debug::LogError(std::string("driver figure: the name check failed: ") + e.what());
            }
        }
        if (GameObject* panel = profileSelectionPanel.get()) panel->SetActive(true);
        return;
    }
    ShowModel(avatar > 0 ? avatar - 1 : -1); // below 1 shows none (and INT_MIN - 1 would overflow)
}

void DriverFigure::HideAll() {
    for (auto& m : driverModels)
        if (GameObject* go = m.get()) go->SetActive(false);
    shownModel = -1;
}

void DriverFigure::ShowModel(int index) {
    HideAll();
    if (index < 0 || index >= static_cast<int>(driverModels.size())) return;
    if (GameObject* go = driverModels[static_cast<size_t>(index)].get()) {
        go->SetActive(true);
        // Recorded only once the model is known to exist: an empty reference in the list leaves
        // the -1 set by HideAll, and the clock stays stopped.
        shownModel = index;
        animationTime = 0;
    }
}

void DriverFigure::ShowDriver() {
    const int avatar = VehicleKeys::AvatarID.Get();
    ShowModel(avatar > 0 ? avatar - 1 : -1);
}

bool DriverFigure::animating() const {
    if (shownModel < 0 || shownModel >= static_cast<int>(driverModels.size())) return false;
    GameObject* go = driverModels[static_cast<size_t>(shownModel)].get();
    return go && go->activeInHierarchy();
}

void DriverFigure::Update() {
    if (animating()) animationTime += Time::deltaTime();
}

} // namespace engine
