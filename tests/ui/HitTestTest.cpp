#include "UiFixture.h"

namespace uitest {
namespace {

TEST_F(UiTest, LaterSiblingsAndChildrenAreHitBeforeWhatTheyCover) {
    auto* back = Add<Image>("back", nullptr, {0, 0}, {400, 400});
    auto* child = Add<Image>("child", back->transform(), {0, 0}, {100, 100});
    auto* front = Add<Image>("front", nullptr, {150, 0}, {200, 200});
    EXPECT_EQ(events->RaycastUI(At({0, 0})), child->gameObject());
    EXPECT_EQ(events->RaycastUI(At({100, 0})), front->gameObject());
    EXPECT_EQ(events->RaycastUI(At({-150, 0})), back->gameObject());
    EXPECT_EQ(events->RaycastUI(At({600, 0})), nullptr);
    // Reordering siblings changes what is on top.
    front->transform()->SetAsFirstSibling();
    EXPECT_EQ(events->RaycastUI(At({100, 0})), back->gameObject());
}

TEST_F(UiTest, HigherSortingOrderCanvasIsHitFirstWhateverTheCreationOrder) {
    Canvas* popup = CreateCanvas(world, "Popup", 5);
    auto* low = Add<Image>("low", nullptr, {0, 0}, {100, 100});
    auto* high = CreateUiObject(world, "high", popup->transform(), {0, 0}, {100, 100})->gameObject();
    high->AddComponent<Image>();
    EXPECT_EQ(events->RaycastUI(At({0, 0})), high);
    popup->sortingOrder = -1;
    EXPECT_EQ(events->RaycastUI(At({0, 0})), low->gameObject());
}

// Each case hides the top image one way; the one below must be hit instead.
struct SkipCase {
    const char* name;
    void (*hide)(Image* top);
};

class SkippedTargets : public UiTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkippedTargets, HitFallsThroughToTheImageBelow) {
    auto* below = Add<Image>("below", nullptr, {0, 0}, {300, 300});
    auto* top = Add<Image>("top", nullptr, {0, 0}, {100, 100});
    ASSERT_EQ(events->RaycastUI(At({0, 0})), top->gameObject());
    GetParam().hide(top);
    EXPECT_EQ(events->RaycastUI(At({0, 0})), below->gameObject());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkippedTargets,
    ::testing::Values(SkipCase{"Inactive", [](Image* i) { i->gameObject()->SetActive(false); }},
                      SkipCase{"NotRaycastTarget", [](Image* i) { i->raycastTarget = false; }},
                      SkipCase{"GraphicDisabled", [](Image* i) { i->SetEnabled(false); }},
                      SkipCase{"GroupLetsRaysThrough",
                               [](Image* i) { i->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, InactiveOrDisabledCanvasIsNeverHit) {
    Add<Image>("img", nullptr, {0, 0}, {100, 100});
    canvas->SetEnabled(false);
    EXPECT_EQ(events->RaycastUI(At({0, 0})), nullptr);
    canvas->SetEnabled(true);
    canvas->gameObject()->SetActive(false);
    EXPECT_EQ(events->RaycastUI(At({0, 0})), nullptr);
}

TEST_F(UiTest, GroupThatBlocksNothingHidesItsWholeBranchFromThePointer) {
    auto* panel = Add<Image>("panel", nullptr, {0, 0}, {400, 400});
    int clicks = 0;
    MakeButton("btn", panel->transform(), {0, 0}, {100, 100}, &clicks);
    panel->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(events->RaycastUI(At({0, 0})), nullptr);
    EXPECT_FALSE(events->Tap(At({0, 0})));
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, MaskClipsHitsOutsideItsRectangle) {
    auto* view = Node("view", nullptr, {0, 0}, {200, 200});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* big = Add<Image>("big", view->transform(), {0, 0}, {1000, 1000});
    EXPECT_EQ(events->RaycastUI(At({50, 50})), big->gameObject());
    EXPECT_EQ(events->RaycastUI(At({300, 0})), nullptr);
}

TEST_F(UiTest, TapOnAButtonLabelClicksTheButton) {
    int clicks = 0;
    Button* b = MakeButton("btn", nullptr, {0, 0}, {200, 80}, &clicks);
    Add<Text>("label", b->transform(), {0, 0}, {200, 80})->text = "OK";
    EXPECT_TRUE(events->Tap(At({0, 0})));
    EXPECT_EQ(clicks, 1);
}

// The frame reuses the last hit while the pointer stands still; a change to the tree must still
// reach the hover state on the next frame.
TEST_F(UiTest, StillPointerSeesTreeChangesOnTheNextFrame) {
    Button* under = MakeButton("under", nullptr, {0, 0}, {200, 200}, nullptr);
    Mouse(At({0, 0}), false);
    ASSERT_TRUE(under->isPointerInside());

    auto* cover = Add<Image>("cover", nullptr, {0, 0}, {300, 300}); // added on top
    world.Step(1.f / 60.f);
    EXPECT_FALSE(under->isPointerInside());

    cover->gameObject()->SetActive(false);
    world.Step(1.f / 60.f);
    EXPECT_TRUE(under->isPointerInside());

    Button* beside = MakeButton("beside", nullptr, {0, 0}, {100, 100}, nullptr);
    beside->transform()->SetAsFirstSibling(); // below `under`: still not hit
    world.Step(1.f / 60.f);
    EXPECT_TRUE(under->isPointerInside());
    under->SetEnabled(false); // its image still takes the hit, but nothing handles it
    world.Step(1.f / 60.f);
    EXPECT_FALSE(under->isPointerInside());
    under->gameObject()->SetActive(false);
    world.Step(1.f / 60.f);
    EXPECT_TRUE(beside->isPointerInside());
}

// A pop-up with a backdrop: clicks anywhere outside its own controls stop at it; hidden, it lets them
// through again. Clicks go through the frame's pointer handling, as a player's would.
TEST_F(UiTest, APopUpsBackdropSwallowsEveryClickButItsOwn) {
    int behind = 0, corner = 0, ok = 0;
    MakeButton("behind", nullptr, {0, 0}, {600, 400}, &behind); // partly under the box
    MakeButton("corner", nullptr, {-900, -500}, {100, 60}, &corner); // far from it
    auto* box = Add<Image>("popUp", nullptr, {0, 0}, {300, 200});
    box->gameObject()->AddComponent<ModalBackdrop>();
    MakeButton("ok", box->transform(), {0, -60}, {120, 50}, &ok);

    for (Vector2 p : {At({250, 150}), At({-900, -500}), At({0, 40})}) Click(p); // beside, corner, box
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(corner, 0);
    EXPECT_EQ(events->RaycastUI(At({-900, -500})), box->gameObject()) << "the backdrop covers the screen";
    EXPECT_TRUE(EventSystem::IsPointerOverUI()) << "the world behind hears nothing either";
    Click(At({0, -60}));
    EXPECT_EQ(ok, 1);

    box->gameObject()->SetActive(false);
    Click(At({250, 150}));
    Click(At({-900, -500}));
    EXPECT_EQ(behind, 1);
    EXPECT_EQ(corner, 1);
    // A later sibling is above the pop-up: the backdrop only covers what lies under it.
    box->gameObject()->SetActive(true);
    MakeButton("above", nullptr, {700, 0}, {100, 100}, &corner);
    Click(At({700, 0}));
    EXPECT_EQ(corner, 2);
}

TEST_F(UiTest, PointerOverUiFollowsTheMouseAndTouch) {
    Add<Image>("panel", nullptr, {0, 0}, {200, 200});
    Input::SetMousePosition(At({0, 0}));
    world.Step(0.016f);
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
    Input::SetMousePosition({5, 5});
    world.Step(0.016f);
    EXPECT_FALSE(EventSystem::IsPointerOverUI());
    Input::SetTouches({Touch{0, At({10, 10}), Touch::Phase::Stationary}});
    EXPECT_TRUE(EventSystem::IsPointerOverUI());
}

} // namespace
} // namespace uitest
