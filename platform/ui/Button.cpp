/*
 * Runs onClick for a press, but only while the button is usable.
 */
#include "platform/ui/Button.h"

namespace engine {

bool Button::Press() {
    if (!IsUsable()) return false;
    onClick.Invoke();
    return true;
}

} // namespace engine
