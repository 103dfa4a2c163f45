/*
 * Checks where interface elements land on screen, and how group alpha combines, through the UiTest
 * fixture. A table of cases sets screen size, scaler match and anchors, then compares
 * GetScreenRect with pixels worked out by hand; single tests cover pivots, scale, rotation, plain
 * parents and bad scaler settings. Expected rectangles give the lower-left corner with y growing
 * upward, and fields are written directly, so a later read must reflect them.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

struct LayoutCase {
    const char* name;
    int screenW, screenH;
    float match;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    Rect expected; // screen pixels
};

class LayoutCases : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCases, ScreenRectFollowsAnchorsPivotAndCanvasScale) {
    const LayoutCase& c = GetParam();
    SetScreen(c.screenW, c.screenH);
    // The match matters when the screen's shape differs from the reference: 2560x1080 gives 1.33
    // by width but 1 by height, while 1280x720 gives 2/3 either way.
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    auto* rt = Node("e", nullptr, c.pos, c.size);
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    ExpectRect(rt->GetScreenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
}

// Both ratios agree, 1280/1920 = 720/1080, so one factor scales positions and sizes alike.
constexpr float k = 2.f / 3.f; // 1280x720 against the 1920x1080 reference

// CentreRef: the pivot lands at 960+100, 540+50, and half the size back gives 960, 540. With
// stretched anchors the size is added to the parent's, so -20 leaves 1900x1060, inset 10 a side.
// BottomRightWide: 2560-20-300 = 2240.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutCases,
    ::testing::Values(
        LayoutCase{"CentreRef", 1920, 1080, 0, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {200, 100}, {960, 540, 200, 100}},
        LayoutCase{"CentreSmall", 1280, 720, 0, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 50}, {200, 100}, {960 * k, 540 * k, 200 * k, 100 * k}},
        LayoutCase{"StretchInsetRef", 1920, 1080, 0, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {10, 10, 1900, 1060}},
        LayoutCase{"StretchInsetSmall", 1280, 720, 0, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {10 * k, 10 * k, 1900 * k, 1060 * k}},
        LayoutCase{"BottomRightRef", 1920, 1080, 0, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {300, 80}, {1600, 20, 300, 80}},
        LayoutCase{"BottomRightSmall", 1280, 720, 0, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {300, 80}, {1600 * k, 20 * k, 300 * k, 80 * k}},
        // Matching height on a wide screen keeps scale 1 and widens the layout instead.
        LayoutCase{"BottomRightWideMatchHeight", 2560, 1080, 1, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {300, 80}, {2240, 20, 300, 80}},
        LayoutCase{"TopStripWideMatchHeight", 2560, 1080, 1, {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 120}, {0, 960, 2560, 120}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, LocalRectIsRelativeToPivot) {
    auto* rt = Node("e", nullptr, {100, 50}, {200, 100});
    rt->pivot = {0.25f, 1.f};
    // The corner is minus pivot times size: -0.25*200 = -50 and -1*100 = -100. The position {100,
    // 50} plays no part.
    ExpectRect(rt->rect(), -50, -100, 200, 100);
}

TEST_F(UiTest, ChildOfScaledParentShrinksAboutTheParentPivot) {
    auto* parent = Node("parent", nullptr, {0, 0}, {400, 400});
    parent->transform()->localScale = {0.5f, 0.5f, 1};
    auto* child = Node("child", parent->transform(), {10, -10}, {100, 50});
    child->SetAnchors({0, 1}, {0, 1});
    child->pivot = {0, 1};
    ExpectRect(parent->GetScreenRect(), 860, 440, 200, 200);
    // The parent's top-left corner is at 860, 640. The offset is halved to 5, -5 and the size to
    // 50x25, so the child's top is at 635 and its bottom at 610.
    ExpectRect(child->GetScreenRect(), 865, 610, 50, 25);
    SetScreen(1280, 720);
    ExpectRect(child->GetScreenRect(), 865 * k, 610 * k, 50 * k, 25 * k);
}

TEST_F(UiTest, TransformOffsetAndRotationMoveTheElement) {
    auto* rt = Node("e", nullptr, {0, 0}, {200, 100});
    // The transform's offset adds to the anchored position: 960+30-100 = 890 and 540-20-50 = 470.
    // The pivot is then at 990, 520, which the rotation below turns about.
    rt->transform()->localPosition = {30, -20, 0};
    ExpectRect(rt->GetScreenRect(), 890, 470, 200, 100);
    rt->transform()->localRotation = Quaternion::Euler(0, 0, 90);
    // A quarter turn swaps the bounds' width and height about the pivot.
    ExpectRect(rt->GetScreenRect(), 940, 420, 100, 200, 0.05f);
}

TEST_F(UiTest, PlainObjectsBetweenElementsPassTheirParentRectThrough) {
    auto* panel = Node("panel", nullptr, {0, 0}, {400, 200});
    GameObject* group = world.CreateGameObject("group");
    group->transform()->SetParent(panel->transform(), false);
    auto* fill = Node("fill", group->transform(), {0, 0}, {0, 0});
    // The stretch has to resolve against the panel's 400x200, two levels up, since the group
    // between has no rectangle of its own.
    fill->Stretch();
    ExpectRect(fill->GetScreenRect(), 760, 440, 400, 200);
}

TEST_F(UiTest, ScalerWithoutUsableReferenceFallsBackToUnitScale) {
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->referenceResolution = {0, 0};
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
    // Settings build up from here: the zero reference stays while the mode changes, so this second
    // fallback is due to the negative factor.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = -3.f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
    SetScreen(0, 0);
    auto* rt = Node("e", nullptr, {0, 0}, {10, 10});
    Rect r = rt->GetScreenRect();
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y));
}

// Slide-ins and fades change these every frame; the next frame's layout and alpha must follow.
TEST_F(UiTest, PerFrameAnchoredPositionAndGroupAlphaAreHonoured) {
    auto* panel = Node("panel", nullptr, {-1920, 0}, {400, 200});
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    auto* img = Add<Image>("img", panel->transform(), {0, 0}, {10, 10});
    for (int i = 1; i <= 4; ++i) {
        panel->anchoredPosition.x = -1920.f + 480.f * static_cast<float>(i);
        group->alpha = 0.25f * static_cast<float>(i);
        world.Step(1.f / 60.f);
        // The centre is 960 plus the anchored x: at i = 1, 960-1440 = -480, and at i = 4 the panel
        // is centred at 960.
        EXPECT_NEAR(panel->GetScreenRect().center().x, 480.f * static_cast<float>(i) - 960.f, 0.01f);
        EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(img->gameObject()), 0.25f * static_cast<float>(i));
    }
}

TEST_F(UiTest, GroupAlphaMultipliesDownAndStopsAtIgnoreParentGroups) {
    auto* outer = Node("outer", nullptr, {0, 0}, {10, 10});
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* mid = Node("mid", outer->transform(), {0, 0}, {10, 10});
    auto* midGroup = mid->gameObject()->AddComponent<CanvasGroup>();
    midGroup->alpha = 0.5f;
    auto* leaf = Node("leaf", mid->transform(), {0, 0}, {10, 10});
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.25f);
    midGroup->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.5f);
    // Still 0.5, but for another reason: a disabled group loses both its alpha and its ignore
    // flag, so the outer group's 0.5 now applies.
    midGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf->gameObject()), 0.5f);
}

} // namespace
} // namespace uitest
