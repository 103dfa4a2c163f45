#pragma once
// The on-screen driving controls: four layouts, one shown, chosen by "ControlID" when they start.
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {

class GameObject;
class TouchControl;

class TouchControls : public Component {
public:
    enum Layout { Buttons = 0, ButtonsAndWheel = 1, Pedals = 2, PedalsAndWheel = 3 };
    // Root object of each layout, by layout number.
    std::array<Ref<GameObject>, 4> layouts;
    int controlID = Buttons; // the layout shown

    // Shows layout `id` and hides the others; any other value keeps the current layout.
    void ApplyLayout(int id);
    // Clears every pressed flag and plays every release animation (shown layouts and hidden ones).
    void ReleaseAll();

    // What the shown controls ask for: throttle (+) or brake/reverse (-), steering, handbrake, horn.
    float vertical() const;
    float horizontal() const;
    float handbrake() const;
    bool horn() const;

    void Start() override;

private:
    std::vector<TouchControl*> Shown() const;
};

} // namespace engine
