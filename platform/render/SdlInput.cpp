/*
 * Translates SDL events into calls on Input, with the state kept here that single events don't
 * carry. BeginEvents ages the touches of the frame before, Handle applies one event at a time, and
 * EndEvents sends the touch list if it changed. Keys, mouse, wheel and text go straight through;
 * pad events update a stored state for that pad, and PadAxes then merges all pads into three axes.
 * Positions pass through ToPixels on the way.
 */
#include "platform/render/SdlInput.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SdlInput::Close() {
    // An entry may have no controller, because axis and button events create one through
    // pads_[id].
    for (auto& [id, pad] : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    for (bool& set : axisSet_) set = false;
}

KeyCode SdlInput::KeyFromScancode(SDL_Scancode sc) {
    // The three ranges are mapped by offset, which needs both enums to number them in the same
    // unbroken order: SDL_SCANCODE_C is two past A, so it becomes KeyCode::A + 2. SDL places 0
    // after 9, so the switch handles it.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_0: return KeyCode::Alpha0;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    case SDL_SCANCODE_TAB: return KeyCode::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE: return KeyCode::Delete;
    case SDL_SCANCODE_UP: return KeyCode::UpArrow;
    case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
    case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
    case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
    case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
    case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
    case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
    case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
    case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
    case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

Vector2 SdlInput::ToPixels(float x, float y, const Surface& s) const {
    // The lower limit of 1 keeps a window of zero size from dividing by zero.
    float sx = static_cast<float>(s.drawableWidth) / static_cast<float>(std::max(1, s.windowWidth));
    float sy = static_cast<float>(s.drawableHeight) / static_cast<float>(std::max(1, s.windowHeight));
    // SDL counts y from the top, so it is flipped. With an 800x600 window drawn at 1600x1200,
    // point (400, 0) becomes (800, 1199).
    return {x * sx, static_cast<float>(s.drawableHeight) - 1.f - y * sy};
}

void SdlInput::BeginEvents() {
    // Ended touches were reported last frame; the rest hold still until they move.
    for (auto it = touches_.begin(); it != touches_.end();) {
        if (it->second.phase == Touch::Phase::Ended) {
            // The number goes with the touch; if SDL uses the same id again, the new contact gets
            // a fresh number.
            fingerIds_.erase(it->first);
            it = touches_.erase(it);
            touchesChanged_ = true;
        } else {
            // Only a phase that really differs counts as a change, so fingers at rest don't cause
            // the list to be sent again.
            if (it->second.phase != Touch::Phase::Stationary) touchesChanged_ = true;
            it->second.phase = Touch::Phase::Stationary;
            ++it;
        }
    }
}

void SdlInput::EndEvents() {
    if (touchesChanged_) {
        std::vector<Touch> list;
        for (auto& [id, t] : touches_) list.push_back(t);
        // The map is ordered by SDL's ids; sorting by the numbers given out here puts the earliest
        // contact first.
        std::sort(list.begin(), list.end(), [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
        Input::SetTouches(std::move(list));
        touchesChanged_ = false;
    }
}

void SdlInput::PadAxes() {
    float h = 0, v = 0, brake = 0;
    for (auto& [id, p] : pads_) {
        // With several pads the strongest push wins, whichever its sign; the axes are not added
        // up.
        if (std::fabs(p.leftX) > std::fabs(h)) h = p.leftX;
        // Triggers drive and reverse; the stick also works for players who prefer it.
        float trig = p.rightTrigger - p.leftTrigger, stick = -p.leftY;
        // Right trigger 0.6 and left 0.1 give 0.5; a stick pushed forward to leftY = -0.8 gives
        // 0.8 and wins. The minus is there because SDL's stick y grows downwards.
        float pv = std::fabs(trig) >= std::fabs(stick) ? trig : stick;
        if (std::fabs(pv) > std::fabs(v)) v = pv;
        if (p.a || p.b) brake = 1;
    }
    const char* names[3] = {"Horizontal", "Vertical", "Brake"};
    float values[3] = {h, v, brake};
    for (int i = 0; i < 3; ++i) {
        // axisSet_ remembers which axes the pads hold. An axis is cleared once, when its push
        // falls into the dead zone, and then left alone so that the keyboard can have it.
        if (std::fabs(values[i]) > kDeadZone) {
            Input::SetAxis(names[i], std::clamp(values[i], -1.f, 1.f));
            axisSet_[i] = true;
        } else if (axisSet_[i]) {
            Input::ClearAxis(names[i]);
            axisSet_[i] = false;
        }
    }
}

void SdlInput::Handle(const SDL_Event& e, const Surface& s) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        KeyCode k = KeyFromScancode(e.key.keysym.scancode);
        // Held keys repeat in SDL; only the first press and the release change the key's state.
        if (k != KeyCode::None && !e.key.repeat) Input::SetKey(k, down);
        // Text fields read editing keys from the typed text, repeats included.
        if (down && k == KeyCode::Backspace) Input::AddText("\b");
        if (down && k == KeyCode::Return) Input::AddText("\n");
        break;
    }
    case SDL_TEXTINPUT: Input::AddText(e.text.text); break;
    case SDL_MOUSEMOTION:
        Input::SetMousePosition(ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), s));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        // The position is set before the button, so a press is seen where it happened even if no
        // motion event came first. Buttons other than these three only move the pointer.
        Input::SetMousePosition(ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), s));
        if (b >= 0) Input::SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its values negated, so negating them again gives the usual
        // direction.
        float dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -static_cast<float>(e.wheel.y) : static_cast<float>(e.wheel.y);
        Input::AddScroll(dy);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto id = e.tfinger.fingerId;
        // A finger seen first through a motion or release still gets a number.
        if (e.type == SDL_FINGERDOWN || !fingerIds_.count(id)) fingerIds_[id] = nextFinger_++;
        Touch& t = touches_[id];
        t.fingerId = fingerIds_[id];
        // SDL gives finger positions as 0..1 of the window, so they are scaled to window points
        // before ToPixels.
        t.position = ToPixels(e.tfinger.x * static_cast<float>(s.windowWidth), e.tfinger.y * static_cast<float>(s.windowHeight), s);
        // A finger that lands and moves within one frame stays Began, so its start isn't lost.
        if (e.type == SDL_FINGERDOWN) t.phase = Touch::Phase::Began;
        else if (e.type == SDL_FINGERUP) t.phase = Touch::Phase::Ended;
        else if (t.phase != Touch::Phase::Began) t.phase = Touch::Phase::Moved;
        touchesChanged_ = true;
        break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
        // Here which is a device index, but the other pad events carry an instance id, so the pad
        // is stored under the instance id taken from the opened controller.
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (c) pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))].controller = c;
        break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it != pads_.end()) {
            if (it->second.controller) SDL_GameControllerClose(it->second.controller);
            pads_.erase(it);
        }
        // Recomputed without the removed pad, so an axis it was holding is released.
        PadAxes();
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        PadState& p = pads_[e.caxis.which];
        // SDL's range is -32768..32767, so a full push to the negative side lands just below -1;
        // PadAxes clamps it.
        float v = static_cast<float>(e.caxis.value) / 32767.f;
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: p.leftX = v; break;
        case SDL_CONTROLLER_AXIS_LEFTY: p.leftY = v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: p.leftTrigger = v; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: p.rightTrigger = v; break;
        default: break;
        }
        PadAxes();
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        PadState& p = pads_[e.cbutton.which];
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) p.a = down;
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B) p.b = down;
        PadAxes();
        break;
    }
    default: break;
    }
}

} // namespace engine
