// Press, drag and release on plain interface rectangles.
#include <vector>

#include "UiFixture.h"

namespace uitest {
namespace {

struct Log {
    std::vector<PointerEventData> down, drag, up;
    void Attach(PointerHandler* h) {
        h->onPointerDown.AddListener([this](const PointerEventData& e) { down.push_back(e); });
        h->onDrag.AddListener([this](const PointerEventData& e) { drag.push_back(e); });
        h->onPointerUp.AddListener([this](const PointerEventData& e) { up.push_back(e); });
    }
};

TEST_F(UiTest, PointerHandlerFollowsPressDragAndReleaseOnAnyRectangle) {
    // A panel with only a picture: no button, nothing selectable.
    auto* panel = Node("Panel", nullptr, {0, 0}, {400, 400});
    panel->gameObject()->AddComponent<Image>();
    auto* handler = panel->gameObject()->AddComponent<PointerHandler>();
    Log log;
    log.Attach(handler);

    Mouse(At({0, 0}), true);
    ASSERT_EQ(log.down.size(), 1u);
    EXPECT_EQ(log.down[0].position, At({0, 0}));
    EXPECT_TRUE(handler->isPressed());
    Mouse(At({3, 0}), true); // inside the drag threshold
    EXPECT_TRUE(log.drag.empty());
    Mouse(At({20, -10}), true);
    Mouse(At({25, -10}), true);
    ASSERT_EQ(log.drag.size(), 2u);
    EXPECT_EQ(log.drag[0].delta, (Vector2{20, -10}));
    EXPECT_EQ(log.drag[1].delta, (Vector2{5, 0}));
    EXPECT_EQ(log.drag[1].pressPosition, At({0, 0}));
    EXPECT_TRUE(handler->isDragging());
    Mouse(At({900, 0}), false); // released far outside: the press's owner still hears it
    ASSERT_EQ(log.up.size(), 1u);
    EXPECT_EQ(log.up[0].position, At({900, 0}));
    EXPECT_FALSE(handler->isPressed());
    EXPECT_FALSE(handler->isDragging());

    Mouse(At({900, 0}), true); // a press outside reaches nobody
    Mouse(At({0, 0}), false);
    EXPECT_EQ(log.down.size(), 1u);
    EXPECT_EQ(log.up.size(), 1u);
}

TEST_F(UiTest, PointerHandlerAboveThePressedPictureTakesItAndTouchWorksTheSame) {
    auto* panel = Node("Panel", nullptr, {0, 0}, {600, 600});
    auto* handler = panel->gameObject()->AddComponent<PointerHandler>();
    Log log;
    log.Attach(handler);
    Add<Image>("Picture", panel->transform(), {100, 0}, {100, 100});

    Input::SetTouches({Touch{0, At({100, 0}), Touch::Phase::Began}});
    world.Step(0.016f);
    Input::SetTouches({Touch{0, At({100, 40}), Touch::Phase::Moved}});
    world.Step(0.016f);
    Input::SetTouches({Touch{0, At({100, 40}), Touch::Phase::Ended}});
    world.Step(0.016f);
    Input::SetTouches({});
    world.Step(0.016f);
    EXPECT_EQ(log.down.size(), 1u);
    ASSERT_EQ(log.drag.size(), 1u);
    EXPECT_EQ(log.drag[0].delta, (Vector2{0, 40}));
    EXPECT_EQ(log.up.size(), 1u);

    // Switched off, it hears nothing; the panel itself has no picture to press.
    handler->SetEnabled(false);
    Click(At({100, 0}));
    Click(At({-250, 0}));
    EXPECT_EQ(log.down.size(), 1u);
}

} // namespace
} // namespace uitest
