#pragma once
// Turns SDL events into engine::Input changes: keys, mouse (origin bottom-left, in drawable
// pixels), wheel, typed text, touches and game pads. Pads drive the "Horizontal", "Vertical" and
// "Brake" axes while they are pushed; at rest the keyboard keeps those axes.
#include <SDL.h>

#include <map>
#include <vector>

#include "platform/input/Input.h"

namespace engine {

class SdlInput {
public:
    // Window size in points and in drawable pixels (they differ on high-density screens).
    struct Surface {
        int windowWidth = 1, windowHeight = 1, drawableWidth = 1, drawableHeight = 1;
    };

    ~SdlInput() { Close(); }
    // Lets go of every game pad (before SDL's controller support shuts down).
    void Close();

    // Call once per frame before handling that frame's events, and once after.
    void BeginEvents();
    void Handle(const SDL_Event& e, const Surface& s);
    void EndEvents();

    static KeyCode KeyFromScancode(SDL_Scancode sc);
    // Below this a stick or trigger counts as untouched.
    static constexpr float kDeadZone = 0.15f;
    int padCount() const { return static_cast<int>(pads_.size()); }

private:
    Vector2 ToPixels(float x, float y, const Surface& s) const;
    void PadAxes();

    struct PadState {
        SDL_GameController* controller = nullptr;
        float leftX = 0, leftY = 0, leftTrigger = 0, rightTrigger = 0;
        bool a = false, b = false;
    };
    std::map<SDL_JoystickID, PadState> pads_;
    std::map<SDL_FingerID, Touch> touches_;
    bool touchesChanged_ = false;
    int nextFinger_ = 0;
    std::map<SDL_FingerID, int> fingerIds_;
    bool axisSet_[3] = {false, false, false};
};

} // namespace engine
