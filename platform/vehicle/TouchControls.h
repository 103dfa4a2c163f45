#pragma once
// The on-screen driving controls: four layouts, one shown, chosen by "ControlID" when they start.
#include <array>
#include <cstdint>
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
    // The controls of the shown layouts, found again only when the scene's tree or a layout changed.
    const std::vector<TouchControl*>& Shown() const;
    mutable std::vector<TouchControl*> shown_;
    mutable std::uint64_t shownVersion_ = ~std::uint64_t{0};
    mutable std::array<const GameObject*, 4> shownLayouts_{};
};

} // namespace engine
