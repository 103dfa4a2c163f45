#pragma once
// Keyboard, mouse, touch and named axes as game code reads them. The platform (SDL window, the
// automation runner, on-screen controls) feeds changes in; they take effect at the next frame start,
// so "down this frame" and "up this frame" are exact. A press released before that frame start still
// counts as down for one frame. Keys outside KeyCode's range are ignored.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/World.h"
#include "platform/engine/ProcessState.h"

namespace engine {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Tab, Backspace, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

struct Touch {
    int fingerId = 0;
    Vector2 position;
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
public:
    static constexpr float kMouseAxisPerPixel = 0.1f;

    static bool GetKey(KeyCode k);
    static bool GetKeyDown(KeyCode k);
    static bool GetKeyUp(KeyCode k);

    // "Horizontal" (A/D, arrows), "Vertical" (W/S, arrows), "Brake" (space), "Mouse ScrollWheel",
    // "Mouse X"/"Mouse Y" (the pointer's travel between the last two frame starts, kMouseAxisPerPixel a
    // pixel, right and up positive), plus any axis set by name. A set value wins while it is set.
    static float GetAxis(const std::string& name);
    static float GetAxisRaw(const std::string& name);
    // Named buttons: "Jump"/"Brake" (space), "Submit" (return), "Cancel" (escape), or set by name.
    static bool GetButton(const std::string& name);
    static bool GetButtonDown(const std::string& name);
    static bool GetButtonUp(const std::string& name);

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition(); // pixels, origin bottom-left
    static float mouseScrollDelta();
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::string& inputString(); // text typed this frame

    // --- fed by the platform
    static void SetKey(KeyCode k, bool down);
    static void SetAxis(const std::string& name, float value);
    static void ClearAxis(const std::string& name);
    static void SetButton(const std::string& name, bool down);
    static void SetMousePosition(Vector2 p);
    static void SetMouseButton(int button, bool down);
    static void AddScroll(float delta);
    static void SetTouches(std::vector<Touch> touches);
    static void AddText(const std::string& text);

    // Applies what was fed since the last frame start.
    static void BeginFrame();
    static void Reset();
    static inline const bool registered_ = ProcessState::Register("Input", &Input::Reset);

    // "a", "space", "up", "left shift", "f11", "escape", "return"...; KeyCode::None when unknown.
    static KeyCode KeyFromName(const std::string& name);
};

// Starts each frame's input; add one to a world that takes input.
class InputSystem final : public WorldSystem {
public:
    void OnFrameBegin() override { Input::BeginFrame(); }
};

} // namespace engine
