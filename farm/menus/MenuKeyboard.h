#pragma once
// The menu for a player at a keyboard: Tab and the arrow keys move a highlight over the controls of the
// panel in front, Return or Space presses the highlighted one (and steps a switch), Escape backs out of
// the panel in front. A click with the mouse hides the highlight until the next key.
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

namespace farm {

class MenuKeyboard final : public engine::Component {
public:
    struct Layer {
        engine::Ref<engine::GameObject> panel;
        std::function<void()> back;                    // Escape; none: Escape does nothing here
        std::vector<engine::Ref<engine::Selectable>> first; // where the highlight starts, the first usable one
        bool anyKey = false;                           // every key backs out (intro, tap to start)
        std::function<void()> left, right;             // arrow keys do this instead of moving the highlight
    };
    // Front first: the first whose panel is shown is the panel in front.
    std::vector<Layer> Layers;
    engine::Color FocusColor{1.f, 0.84f, 0.2f, 1.f};
    float FocusWidth = 4.f;

    void Update() override;
    void LateUpdate() override;

    const Layer* Front() const;
    engine::Selectable* focused() const { return focused_.get(); }
    // The usable controls of a panel in reading order: rows from the top, left to right.
    static std::vector<engine::Selectable*> Controls(engine::GameObject* panel);

private:
    void Focus(engine::Selectable* s);
    void FocusStart(const Layer& layer);
    void Move(int by);
    void Activate();
    engine::Ref<engine::Selectable> focused_;
    engine::Ref<engine::Outline> outline_;
    engine::Ref<engine::GameObject> front_;
    bool keyboard_ = false; // the highlight shows while the keyboard is in use
    bool typedLastFrame_ = false;
};

} // namespace farm
