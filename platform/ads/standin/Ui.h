/*
 * Holds the state of interface elements as plain fields; nothing here lays out or draws. Text and
 * images share their tint through Graphic, buttons and sliders their usable flag through
 * Selectable. A tap enters at Button::Press, which runs the click listeners if the button can take
 * it.
 */
#pragma once
// Stand-in for platform/ui (names as the interface model will have them). Delete on merging it.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"

namespace engine {

class RectTransform final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
};

class Canvas final : public Component {
public:
    int sortingOrder = 0;
};

class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class Graphic : public Component {
public:
    Color color = Color::white();
};

class Text final : public Graphic {
public:
    std::string text;
    int fontSize = 14;
};

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    SpritePtr sprite;
    Type type = Type::Simple;
    float fillAmount = 1;
};

class Selectable : public Component {
public:
    // Separate from the component's enabled flag: Button::Press needs both.
    bool interactable = true;
};

class Button final : public Selectable {
public:
    struct ClickEvent {
        std::vector<std::function<void()>> listeners;
        void AddListener(std::function<void()> fn) { listeners.push_back(std::move(fn)); }
        void RemoveAllListeners() { listeners.clear(); }
        void Invoke() const {
            auto copy = listeners; // a listener may change the list
            // Runs in the order added. A listener added during the run waits for the next Invoke,
            // and one removed during it still runs this time.
            for (auto& fn : copy) fn();
        }
    } onClick;
    // A tap: only while the button can be used and is shown.
    bool Press() {
        if (!interactable || !isActiveAndEnabled()) return false;
        onClick.Invoke();
        return true;
    }
};

class Slider final : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    // Keeps the value in range: 1.5 with the default limits is stored as 1. Writing to value
    // directly skips this.
    void SetValue(float v) { value = Mathf::Clamp(v, minValue, maxValue); }
};

} // namespace engine
