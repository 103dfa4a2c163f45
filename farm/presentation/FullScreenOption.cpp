/*
 * Polls F5 each frame and toggles once per press, not while held.
 */
#include "farm/presentation/FullScreenOption.h"

#include "platform/input/Input.h"

namespace farm {

void FullScreenOption::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::F5)) engine::ToggleFullScreen(gameObject()->world().services);
}

} // namespace farm
