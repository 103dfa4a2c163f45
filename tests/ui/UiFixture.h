/*
 * Shared ground for the interface tests: UiTest builds a fresh world with a screen, event system
 * and canvas, and offers helpers to create elements and feed mouse input. Elements go under the
 * canvas unless given a parent, and input takes effect when the world steps. ExpectRect compares
 * the resulting rectangles.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace uitest {
using namespace engine;

// A world with a 1920x1080 screen, an event system and one reference-sized canvas.
class UiTest : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it first, since events and canvas are null
    // until it has run.
    void SetUp() override {
        ResetProcessState();
        Debug::SetQuiet(true);
        world.services.screen.width = 1920;
        world.services.screen.height = 1080;
        events = &world.GetOrAddSystem<EventSystem>();
        canvas = CreateCanvas(world, "Canvas");
    }
    void TearDown() override {
        ResetProcessState();
        Debug::SetQuiet(false);
    }

    void SetScreen(int w, int h) {
        world.services.screen.width = w;
        world.services.screen.height = h;
    }
    Transform* root() const { return canvas->transform(); }
    RectTransform* Node(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        // A null parent means the canvas itself.
        return CreateUiObject(world, name, parent ? parent : root(), pos, size);
    }
    template <class G>
    G* Add(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        return Node(name, parent, pos, size)->gameObject()->template AddComponent<G>();
    }
    // A button with its background image, counting its clicks.
    Button* MakeButton(const std::string& name, Transform* parent, Vector2 pos, Vector2 size, int* clicks) {
        auto* rt = Node(name, parent, pos, size);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        // The listener keeps the pointer, so the counter must outlive later presses. Null adds no
        // listener.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Screen point of a reference-pixel position from the canvas centre (screen 1920x1080).
    static Vector2 At(Vector2 fromCentre) { return Vector2{960.f, 540.f} + fromCentre; }

    // Position and button are set before the step, so one frame sees both. Repeating down = true
    // at a new point makes a drag.
    void Mouse(Vector2 p, bool down) {
        Input::SetMousePosition(p);
        Input::SetMouseButton(0, down);
        world.Step(1.f / 60.f);
    }
    void Click(Vector2 p) {
        // Press and release take a frame each, and the pointer stays at p afterwards.
        Mouse(p, true);
        Mouse(p, false);
    }

    World world;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

// The tolerance is absolute and applies to each of the four values separately.
inline void ExpectRect(const Rect& r, float x, float y, float w, float h, float tol = 0.01f) {
    EXPECT_NEAR(r.x, x, tol);
    EXPECT_NEAR(r.y, y, tol);
    EXPECT_NEAR(r.width, w, tol);
    EXPECT_NEAR(r.height, h, tol);
}

} // namespace uitest
