/*
 * Tests buttons, toggles, sliders, scrollbars and scroll views, both by direct calls and by
 * simulated mouse and touch input. Pointer tests go through the fixture's helpers, which step the
 * world so the event system can react; listeners count or record what was reported. The press
 * rules run from a table, and SliderTest adds a slider with a fill to the common fixture. Expected
 * positions follow from the 1920x1080 canvas, whose centre is at 960, 540.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

struct PressCase {
    const char* name;
    // A plain function pointer, so the table's lambdas can't capture; what a case changes must be
    // reached through the button or its parent.
    void (*setup)(Button* b, GameObject* parent);
    bool fires;
};

class PressRules : public UiTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressRules, PressClicksOnlyWhenUsable) {
    auto* parent = Node("parent", nullptr, {0, 0}, {400, 400})->gameObject();
    int clicks = 0;
    // The button shares its centre with the parent and the canvas, so the pointer click at the
    // centre below lands on it.
    Button* b = MakeButton("btn", parent->transform(), {0, 0}, {100, 100}, &clicks);
    GetParam().setup(b, parent);
    EXPECT_EQ(b->Press(), GetParam().fires);
    EXPECT_EQ(clicks, GetParam().fires ? 1 : 0);
    // A real pointer click obeys the same rules.
    clicks = 0;
    // The counter was reset, so this checks the pointer route separately from Press().
    Click(At({0, 0}));
    EXPECT_EQ(clicks, GetParam().fires ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PressRules,
    ::testing::Values(
        PressCase{"Usable", [](Button*, GameObject*) {}, true},
        PressCase{"Inactive", [](Button* b, GameObject*) { b->gameObject()->SetActive(false); }, false},
        PressCase{"ParentInactive", [](Button*, GameObject* p) { p->SetActive(false); }, false},
        PressCase{"NotInteractable", [](Button* b, GameObject*) { b->interactable = false; }, false},
        PressCase{"GroupNotInteractable", [](Button*, GameObject* p) { p->AddComponent<CanvasGroup>()->interactable = false; }, false},
        PressCase{"DisabledGroupHasNoSay",
                  [](Button*, GameObject* p) {
                      // Once disabled, the group's interactable = false no longer locks the button
                      // beneath it.
                      auto* g = p->AddComponent<CanvasGroup>();
                      g->interactable = false;
                      g->SetEnabled(false);
                  },
                  true},
        PressCase{"InnerGroupIgnoresLockedParent",
                  [](Button* b, GameObject* p) {
                      p->AddComponent<CanvasGroup>()->interactable = false;
                      // The inner group keeps its default interactable value and cuts off the
                      // parent's lock, so the button stays usable.
                      b->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
                  },
                  true},
        PressCase{"ComponentDisabled", [](Button* b, GameObject*) { b->SetEnabled(false); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ClickNeedsPressAndReleaseOverTheSameButton) {
    int a = 0, b = 0;
    MakeButton("a", nullptr, {-200, 0}, {100, 100}, &a);
    MakeButton("b", nullptr, {200, 0}, {100, 100}, &b);
    Mouse(At({-200, 0}), true);
    EXPECT_EQ(a, 0) << "a press alone does not click";
    Mouse(At({200, 0}), false);
    EXPECT_EQ(a + b, 0);
    // The centre is empty: a covers x from -250 to -150 and b from 150 to 250.
    Mouse(At({0, 0}), true);
    Mouse(At({200, 0}), false);
    EXPECT_EQ(b, 0) << "released over b after pressing on nothing";
    Click(At({200, 0}));
    EXPECT_EQ(b, 1);
}

TEST_F(UiTest, TouchTapClicksLikeTheMouse) {
    int clicks = 0;
    MakeButton("btn", nullptr, {0, 0}, {100, 100}, &clicks);
    // One step per phase, so the press and the release are seen in separate frames. The empty list
    // then takes the finished touch away.
    Input::SetTouches({Touch{0, At({10, 0}), Touch::Phase::Began}});
    world.Step(0.016f);
    Input::SetTouches({Touch{0, At({10, 0}), Touch::Phase::Ended}});
    world.Step(0.016f);
    Input::SetTouches({});
    world.Step(0.016f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, FailingHandlerDoesNotStopTheOthers) {
    int clicks = 0;
    Button* b = MakeButton("btn", nullptr, {0, 0}, {100, 100}, nullptr);
    b->onClick.AddListener([] { throw std::runtime_error("bad handler"); });
    b->onClick.AddListener([&] { ++clicks; });
    // The throwing listener was added first, so a count of 1 shows that the exception neither
    // escapes Press() nor skips the next listener.
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(clicks, 1);
    b->onClick.RemoveAllListeners();
    // The result says the button accepted the press, not that someone was listening.
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PressByNameFindsActiveButtonsOnly) {
    int clicks = 0;
    Button* b = MakeButton("PauseBtn", nullptr, {0, 0}, {100, 100}, &clicks);
    EXPECT_TRUE(events->PressByName("PauseBtn"));
    EXPECT_FALSE(events->PressByName("Missing"));
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(events->PressByName("PauseBtn"));
    // One successful press out of three calls; the missing name and the inactive button add
    // nothing.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TintShowsDisabledAndPressedStates) {
    Button* b = MakeButton("btn", nullptr, {0, 0}, {100, 100}, nullptr);
    EXPECT_EQ(b->CurrentTint(), b->colors.normalColor);
    Mouse(At({0, 0}), true);
    EXPECT_EQ(b->CurrentTint(), b->colors.pressedColor);
    Mouse(At({0, 0}), false);
    // The pointer still rests on the button after release, so the tint is the highlight rather
    // than the normal colour.
    EXPECT_EQ(b->CurrentTint(), b->colors.highlightedColor);
    // Disabled wins over the highlight, and the tint follows without another step.
    b->interactable = false;
    EXPECT_EQ(b->CurrentTint(), b->colors.disabledColor);
}

TEST_F(UiTest, ToggleGroupKeepsExactlyOneOn) {
    auto* group = Node("group", nullptr, {0, 0}, {10, 10})->gameObject()->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<int> changes(3, 0);
    for (int i = 0; i < 3; ++i) {
        t.push_back(Add<Toggle>("t" + std::to_string(i), nullptr, {static_cast<float>(i) * 200.f, 0}, {100, 100}));
        t[static_cast<size_t>(i)]->group = group;
        t[static_cast<size_t>(i)]->onValueChanged.AddListener([&changes, i](bool) { ++changes[static_cast<size_t>(i)]; });
    }
    // Writing the field raises no event, so the single change counted for t[0] below is its being
    // switched off by t[1].
    t[0]->isOn = true;
    EXPECT_TRUE(t[1]->Press());
    EXPECT_FALSE(t[0]->isOn);
    EXPECT_TRUE(t[1]->isOn);
    EXPECT_EQ(changes, (std::vector<int>{1, 1, 0}));
    EXPECT_FALSE(t[1]->Press()) << "the last one on stays on";
    EXPECT_TRUE(t[1]->isOn);
    group->allowSwitchOff = true;
    // With switching off allowed, the same press that was refused above now succeeds and leaves
    // the group empty.
    EXPECT_TRUE(t[1]->Press());
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, ToggleShowsItsCheckMarkOnlyWhileOn) {
    auto* toggle = Add<Toggle>("t", nullptr, {0, 0}, {100, 100});
    auto* check = Add<Image>("check", toggle->transform(), {0, 0}, {50, 50});
    toggle->graphic = check;
    // The step lets the toggle bring the mark in line with its off state; SetIsOn below updates it
    // at once.
    world.Step(0.016f);
    EXPECT_FALSE(check->enabled());
    toggle->SetIsOn(true);
    EXPECT_TRUE(check->enabled());
}

// The track is 400x40 at the canvas centre, so it spans x 760 to 1160 on screen. Values sent to
// listeners collect in seen, in order.
class SliderTest : public UiTest {
protected:
    void SetUp() override {
        // The base set-up must come first, as it makes the canvas the slider is placed under.
        UiTest::SetUp();
        slider = Add<Slider>("slider", nullptr, {0, 0}, {400, 40});
        // The picture gives the pointer something to hit across the whole track.
        slider->gameObject()->AddComponent<Image>();
        auto* area = Node("fillArea", slider->transform(), {0, 0}, {0, 0});
        // Stretched over the slider, so the fill's share is measured against the full 400 pixels.
        area->Stretch();
        fill = Node("fill", area->transform(), {0, 0}, {0, 0});
        fill->gameObject()->AddComponent<Image>();
        slider->fillRect = fill;
        slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    std::vector<float> seen;
};

TEST_F(SliderTest, ValueIsClampedRoundedAndReportedOncePerChange) {
    slider->minValue = 0;
    slider->maxValue = 9;
    slider->wholeNumbers = true;
    slider->SetValue(3.6f);
    slider->SetValue(4.2f);  // rounds to the same 4
    slider->SetValue(42.f);  // clamps to 9
    slider->SetValue(-1.f);  // clamps to 0
    slider->SetValue(NAN);   // ignored
    slider->SetValueWithoutNotify(5);
    // 3.6 rounds to 4 and is reported, 4.2 gives the same 4 and is not, then come 9 and 0. NAN and
    // the silent 5 leave no entry.
    EXPECT_EQ(seen, (std::vector<float>{4, 9, 0}));
    EXPECT_FLOAT_EQ(slider->value(), 5.f);
    slider->maxValue = 2; // a narrower range is honoured on read
    EXPECT_FLOAT_EQ(slider->value(), 2.f);
}

TEST_F(SliderTest, FillFollowsTheValue) {
    slider->SetValue(0.25f);
    // A quarter of 400 is 100 pixels, growing from the left edge at 760.
    ExpectRect(fill->GetScreenRect(), 760, 520, 100, 40);
    fill->GetComponent<Image>()->type = Image::Type::Filled;
    slider->SetValue(0.75f);
    EXPECT_FLOAT_EQ(fill->GetComponent<Image>()->fillAmount, 0.75f);
    // A Filled image spans the whole track and shows the value through fillAmount instead of its
    // width.
    ExpectRect(fill->GetScreenRect(), 760, 520, 400, 40);
}

TEST_F(SliderTest, DraggingMovesTheValueAlongTheTrack) {
    // Screen x is 860, and (860-760)/400 = 0.25. The button stays down through the next two moves,
    // making them one drag.
    Mouse(At({-100, 0}), true); // a quarter along
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    Mouse(At({500, 0}), true);  // past the end
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
    slider->direction = Slider::Direction::RightToLeft;
    // This point is 300 of 400 pixels from the left, so 0.25 measured from the right.
    Mouse(At({100, 0}), true);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    Mouse(At({100, 0}), false);
    slider->interactable = false;
    // At the left end, this press would give 1 in the reversed direction if the slider still took
    // input.
    Mouse(At({-200, 0}), true);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
}

TEST_F(UiTest, ScrollbarSnapsToItsSteps) {
    auto* bar = Add<Scrollbar>("SoundBar", nullptr, {0, 0}, {200, 50});
    bar->gameObject()->AddComponent<Image>();
    bar->numberOfSteps = 3;
    std::vector<float> seen;
    bar->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    bar->SetValue(0.4f);
    bar->SetValue(0.6f);
    bar->SetValue(0.9f);
    // Three steps put the stops at 0, 0.5 and 1. 0.4 and 0.6 both snap to 0.5, so the second is
    // not reported; 0.9 snaps to 1.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.f}));
    EXPECT_TRUE(events->Tap(At({-100, 0})));
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
}

TEST_F(UiTest, ScrollRectStaysInsideItsContentAndDragDoesNotClick) {
    auto* view = Node("view", nullptr, {0, 0}, {400, 300});
    view->gameObject()->AddComponent<Image>();
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    auto* content = Node("content", view->transform(), {0, 0}, {400, 900});
    // Anchored and pivoted at the top, 900 high content in a 300 high view starts at position 1
    // and has 600 pixels to travel.
    content->SetAnchors({0.5f, 1}, {0.5f, 1});
    content->pivot = {0.5f, 1};
    scroll->content = content;
    scroll->horizontal = false;
    int clicks = 0;
    MakeButton("item", content->transform(), {0, 400}, {300, 80}, &clicks);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-4f);
    scroll->SetVerticalNormalizedPosition(0.f);
    // Position 0 lines up the bottom edges.
    EXPECT_NEAR(content->GetScreenRect().yMin(), view->GetScreenRect().yMin(), 0.01f);
    scroll->SetVerticalNormalizedPosition(1.f);

    // Read after scrolling back to the top, because the button moves with the content and the
    // press must start on it.
    Vector2 item = content->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>()->GetScreenRect().center();
    Mouse(item, true);
    Mouse(item + Vector2{0, 200}, true);
    Mouse(item + Vector2{0, 200}, false);
    EXPECT_EQ(clicks, 0);
    // Dragging up by 200 of the 600 pixels lowers the position from 1 to about 0.667.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f - 200.f / 600.f, 1e-3f);
    // Far more than the distance left, so it must stop at the bottom.
    scroll->ScrollBy({0, 5000});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.f, 1e-4f);
}

} // namespace
} // namespace uitest
