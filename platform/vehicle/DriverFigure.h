#pragma once
// The driver seated in a vehicle: one model per avatar, the chosen one ("AvatarID" - 1) shown. With
// no avatar chosen yet, the vehicle's start opens the profile card and the profile selection panel.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class GameObject;

class DriverFigure : public Component {
public:
    // One per avatar, in avatar order (model i is avatar i + 1).
    std::vector<Ref<GameObject>> driverModels;
    // The farm's profile card and profile selection panel (scene references).
    Ref<GameObject> profileStats;
    Ref<GameObject> profileSelectionPanel;
    // The profile card's name check, bound by the scene.
    std::function<void()> checkName;

    // --- state, read
    int shownModel = -1;      // index into driverModels, -1 when none
    float animationTime = 0;  // seconds the shown driver has been animated

    // Hides every model and shows the one of "AvatarID" (none when it is 0 or past the list).
    void ShowDriver();
    void HideAll();
    // Shows model `index` only; out-of-range indices hide all.
    void ShowModel(int index);
    // The shown model animates while its parent (the seat) is active.
    bool animating() const;

    void Start() override;
    void Update() override;
};

} // namespace engine
