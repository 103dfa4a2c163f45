/*
 * Collects raw key, button, pointer, scroll, touch and text input and answers queries about it
 * frame by frame. The Set and Add calls may come several times between frames; for keys, buttons,
 * scroll and text they only fill pending fields, which BeginFrame turns into the state the queries
 * read. Down and up edges come from comparing that state with the previous frame's, so they hold
 * until the next BeginFrame. Axes, touches and the mouse position skip this step and show as soon
 * as they are set. Everything lives in one process-wide State, whichever world is current.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>

namespace engine {
namespace {
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
// "tapped" remembers a press since the last frame start, so a press released before the next
// frame still shows as down for one frame.
struct State {
    // `fed` is the held level and lasts until the next SetKey, while `tapped` is emptied every
    // frame.
    std::array<bool, kKeys> fed{}, tapped{}, now{}, prev{};
    std::map<std::string, float> axes;
    std::map<std::string, bool> buttonsFed, buttonsTapped, buttonsNow, buttonsPrev;
    std::array<bool, 3> mouseFed{}, mouseTapped{}, mouseNow{}, mousePrev{};
    // `mouse` is live; `mouseAtFrame` is where it stood at the last BeginFrame, the base for the
    // next delta.
    Vector2 mouse, mouseAtFrame, mouseDelta;
    bool mouseSeen = false; // the first position fed is no travel
    float scrollFed = 0, scroll = 0;
    std::vector<Touch> touches;
    std::string textFed, text;
};
// Built on first use, so input can be fed or read during static initialization too.
State& S() {
    static State s;
    return s;
}
// Guards every array index taken from a caller's key; value 0 and anything from Count up are
// refused.
bool Known(KeyCode k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < static_cast<int>(KeyCode::Count); }
size_t K(KeyCode k) { return static_cast<size_t>(k); }

float KeyAxis(const std::string& name) {
    auto& s = S();
    auto key = [&](KeyCode k) { return s.now[K(k)] ? 1.f : 0.f; };
    // Opposite keys cancel out, and the clamp keeps doubled keys in range: D and RightArrow sum to
    // 2 and give 1, D and A give 0.
    if (name == "Horizontal")
        return std::clamp(key(KeyCode::D) + key(KeyCode::RightArrow) - key(KeyCode::A) - key(KeyCode::LeftArrow), -1.f, 1.f);
    if (name == "Vertical")
        return std::clamp(key(KeyCode::W) + key(KeyCode::UpArrow) - key(KeyCode::S) - key(KeyCode::DownArrow), -1.f, 1.f);
    if (name == "Brake" || name == "Jump") return key(KeyCode::Space);
    if (name == "Mouse ScrollWheel") return s.scroll;
    // Pointer travel and scroll are not clamped to -1..1, unlike the key axes and values given to
    // SetAxis.
    if (name == "Mouse X") return s.mouseDelta.x * Input::kMouseAxisPerPixel;
    if (name == "Mouse Y") return s.mouseDelta.y * Input::kMouseAxisPerPixel;
    return 0.f;
}

// The keys behind the named buttons, read from `keys` (this frame's or the last one's).
bool KeyButton(const std::string& name, const std::array<bool, kKeys>& keys) {
    if (name == "Jump" || name == "Brake") return keys[K(KeyCode::Space)];
    if (name == "Submit") return keys[K(KeyCode::Return)];
    if (name == "Cancel") return keys[K(KeyCode::Escape)];
    return false;
}
bool Lookup(const std::map<std::string, bool>& m, const std::string& k) {
    auto it = m.find(k);
    return it != m.end() && it->second;
}
bool ButtonWasDown(const std::string& name) { return Lookup(S().buttonsPrev, name) || KeyButton(name, S().prev); }
} // namespace

bool Input::GetKey(KeyCode k) { return Known(k) && S().now[K(k)]; }
bool Input::GetKeyDown(KeyCode k) { return Known(k) && S().now[K(k)] && !S().prev[K(k)]; }
bool Input::GetKeyUp(KeyCode k) { return Known(k) && !S().now[K(k)] && S().prev[K(k)]; }

// A fed axis wins over the keys even when its value is 0, until ClearAxis removes it.
float Input::GetAxis(const std::string& name) {
    auto it = S().axes.find(name);
    if (it != S().axes.end()) return it->second;
    return KeyAxis(name);
}
// There is no dead zone: 0.01 already reads as 1.
float Input::GetAxisRaw(const std::string& name) {
    float v = GetAxis(name);
    return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f);
}

bool Input::GetButton(const std::string& name) { return Lookup(S().buttonsNow, name) || KeyButton(name, S().now); }
// Fed button and key count as one: pressing Space while a fed "Jump" is held gives no second down.
bool Input::GetButtonDown(const std::string& name) { return GetButton(name) && !ButtonWasDown(name); }
bool Input::GetButtonUp(const std::string& name) { return !GetButton(name) && ButtonWasDown(name); }

bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouseNow[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) {
    return b >= 0 && b < 3 && S().mouseNow[static_cast<size_t>(b)] && !S().mousePrev[static_cast<size_t>(b)];
}
bool Input::GetMouseButtonUp(int b) {
    return b >= 0 && b < 3 && !S().mouseNow[static_cast<size_t>(b)] && S().mousePrev[static_cast<size_t>(b)];
}
Vector2 Input::mousePosition() { return S().mouse; }
float Input::mouseScrollDelta() { return S().scroll; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int i) {
    if (i < 0 || i >= touchCount()) return {};
    return S().touches[static_cast<size_t>(i)];
}
const std::string& Input::inputString() { return S().text; }

void Input::SetKey(KeyCode k, bool down) {
    if (!Known(k)) return;
    S().fed[K(k)] = down;
    if (down) S().tapped[K(k)] = true;
}
void Input::SetAxis(const std::string& name, float value) {
    // NaN needs its own test because std::clamp would pass it through.
    S().axes[name] = std::isnan(value) ? 0.f : std::clamp(value, -1.f, 1.f);
}
void Input::ClearAxis(const std::string& name) { S().axes.erase(name); }
void Input::SetButton(const std::string& name, bool down) {
    S().buttonsFed[name] = down;
    if (down) S().buttonsTapped[name] = true;
}
void Input::SetMousePosition(Vector2 p) {
    auto& s = S();
    if (!s.mouseSeen) s.mouseAtFrame = p;
    s.mouseSeen = true;
    s.mouse = p;
}
void Input::SetMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    S().mouseFed[static_cast<size_t>(b)] = down;
    if (down) S().mouseTapped[static_cast<size_t>(b)] = true;
}
void Input::AddScroll(float d) { S().scrollFed += d; }
void Input::SetTouches(std::vector<Touch> t) { S().touches = std::move(t); }
void Input::AddText(const std::string& t) { S().textFed += t; }

// Each previous state must be copied before the current one is overwritten, or no edge would ever
// show. A key pressed and released between two calls has `fed` false but `tapped` true: it reads
// down this frame and up the next.
void Input::BeginFrame() {
    auto& s = S();
    s.prev = s.now;
    for (size_t i = 0; i < kKeys; ++i) s.now[i] = s.fed[i] || s.tapped[i];
    s.tapped = {};
    s.buttonsPrev = s.buttonsNow;
    // Start from the held levels, then lay the taps over them, so a button already released still
    // counts for this frame.
    s.buttonsNow = s.buttonsFed;
    for (auto& [name, on] : s.buttonsTapped)
        if (on) s.buttonsNow[name] = true;
    s.buttonsTapped.clear();
    s.mousePrev = s.mouseNow;
    for (size_t i = 0; i < 3; ++i) s.mouseNow[i] = s.mouseFed[i] || s.mouseTapped[i];
    s.mouseTapped = {};
    s.scroll = s.scrollFed;
    // The delta must be taken before the base moves to the current position, or it would be zero.
    s.mouseDelta = s.mouse - s.mouseAtFrame;
    s.mouseAtFrame = s.mouse;
    s.scrollFed = 0;
    s.text = std::move(s.textFed);
    // A moved-from string has unspecified content, so it is emptied explicitly before more text is
    // appended.
    s.textFed.clear();
}

// Held keys vanish without an up edge, since the previous state is cleared too.
void Input::Reset() { S() = State{}; }

KeyCode Input::KeyFromName(const std::string& raw) {
    std::string n;
    // The unsigned char cast matters: std::tolower is undefined for negative char values.
    for (char c : raw) n.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (n[0] - 'a'));
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (n[0] - '0'));
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The length and digit checks keep std::stoi from throwing. "f5" and "f05" both give F5, while
    // "f13" falls through to the table and ends as None.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), digit)) {
        int f = std::stoi(n.substr(1));
        if (f >= 1 && f <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + f - 1);
    }
    // Keys must be lower case to match the lowered input. Modifier names without a side mean the
    // left key.
    static const std::map<std::string, KeyCode> names = {
        {"space", KeyCode::Space}, {"return", KeyCode::Return}, {"enter", KeyCode::Return},
        {"escape", KeyCode::Escape}, {"esc", KeyCode::Escape}, {"tab", KeyCode::Tab},
        {"backspace", KeyCode::Backspace}, {"delete", KeyCode::Delete}, {"up", KeyCode::UpArrow},
        {"down", KeyCode::DownArrow}, {"left", KeyCode::LeftArrow}, {"right", KeyCode::RightArrow},
        {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift}, {"shift", KeyCode::LeftShift},
        {"left ctrl", KeyCode::LeftControl}, {"right ctrl", KeyCode::RightControl}, {"ctrl", KeyCode::LeftControl},
        {"left alt", KeyCode::LeftAlt}, {"right alt", KeyCode::RightAlt}, {"alt", KeyCode::LeftAlt},
    };
    auto it = names.find(n);
    return it == names.end() ? KeyCode::None : it->second;
}

} // namespace engine
