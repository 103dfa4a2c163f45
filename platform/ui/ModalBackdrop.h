#pragma once
// A pop-up's screen: while its object is shown, it shades the whole screen behind the object and takes
// every pointer hit that the object's own elements do not take, so nothing behind the pop-up can be
// pressed. It is drawn and hit in its object's place in the tree, underneath the object's other
// graphics; a hit on it goes to its object, as a hit on the pop-up's box would.
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class ModalBackdrop final : public Graphic {
public:
    ModalBackdrop() { color = {0.f, 0.f, 0.f, 0.55f}; }

    // What it covers: the whole screen, in screen pixels.
    Rect ScreenRect() const;
};

} // namespace engine
