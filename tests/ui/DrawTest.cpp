/*
 * Draws retained interface trees through DrawInterface into a real ImGui draw list and checks the
 * vertices, colours, textures and clip rectangles that come out, with no window or GPU. A test
 * builds its objects in the fixture's world, calls Draw(), then reads the measurements Draw() took
 * from the list. Those measurements describe the latest frame, so a test that changes the tree has
 * to draw again before checking. Expected positions are ImGui pixels with y down, while the
 * objects are placed from the screen centre with y up. The parameterised suites derive from the
 * same fixture and vary one rule at a time: fill shape, mask cutting, covering and hiding.
 */
#include <imgui.h>

#include <cstdint>
#include <map>

#include "UiFixture.h"
#include "platform/ui/UiDrawer.h"

namespace uitest {
namespace {

// Bounds that start inside out, so the first point added sets all four edges through min and max.
// With no points added, x1 stays below x0 and empty() is true; a single point gives x1 == x0,
// which does not count as empty.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool empty() const { return x1 < x0; }
};

// One ImGui context for the suite, as the window code would make it, without a window.
class DrawTest : public UiTest {
protected:
    // GoogleTest runs this once for each suite, and the derived parameterised fixtures are suites
    // of their own, so each gets a fresh context and loads its fonts again. The atlas belongs to
    // the context, so font pointers must not be carried over from a destroyed one.
    static void SetUpTestSuite() {
        context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr; // no settings file from tests
        fonts = LoadUiFonts();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels makes ImGui build the atlas, which has to happen after the fonts
        // are added and before the first NewFrame. The pixels themselves are not used, as nothing
        // is uploaded.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // Text commands carry this id. Picture ids start at 100, so the two cannot be confused in
        // the textures list.
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t{1}));
    }
    static void TearDownTestSuite() { ImGui::DestroyContext(context); }

    void SetUp() override {
        UiTest::SetUp();
        ImGui::SetCurrentContext(context);
        ids.clear();
        // Set again for each test because the lambda captures this fixture object and its ids map,
        // while fonts is static and outlives both. The first request for a texture gives it the
        // next number, 100, 101 and so on; a repeated request finds the existing entry and returns
        // the same id.
        fonts.textureId = [this](const Texture2D& t) -> void* {
            auto [it, added] = ids.emplace(&t, static_cast<std::intptr_t>(100 + ids.size()));
            return reinterpret_cast<void*>(it->second);
        };
    }

    // Draws one frame and returns the foreground list with what the interface added.
    ImDrawList* Draw(const UiFonts& f) {
        // The display size follows the world's screen, so a test that calls SetScreen sees the new
        // size on its next Draw. The measurements are taken before ImGui::Render, and Render must
        // still run to close the frame, or the next NewFrame would assert. The returned list can
        // be read until the next frame starts.
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = {static_cast<float>(world.services.screen.width), static_cast<float>(world.services.screen.height)};
        io.DeltaTime = 1.f / 60.f;
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        DrawInterface(world, list, f);
        vertices = list->VtxBuffer.Size;
        textures.clear();
        clips.clear();
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            if (cmd.ElemCount > 0) {
                textures.push_back(reinterpret_cast<std::intptr_t>(cmd.TextureId));
                clips.push_back(cmd.ClipRect);
            }
        visible = Box{};
        for (const ImDrawVert& v : list->VtxBuffer) {
            // Anti-aliased shapes put fully transparent vertices about a pixel outside their edge.
            // Counting them would widen the measured box beyond what is seen.
            if ((v.col >> IM_COL32_A_SHIFT & 0xFF) == 0) continue; // anti-aliasing fringe
            visible.x0 = std::min(visible.x0, v.pos.x);
            visible.y0 = std::min(visible.y0, v.pos.y);
            visible.x1 = std::max(visible.x1, v.pos.x);
            visible.y1 = std::max(visible.y1, v.pos.y);
        }
        // Vertices are appended in drawing order, so the first one belongs to whatever lies at the
        // very bottom. Tests use this to check what was drawn first; an empty list gives 0.
        firstColour = list->VtxBuffer.Size > 0 ? list->VtxBuffer[0].col : 0;
        ImGui::Render();
        return list;
    }
    ImDrawList* Draw() { return Draw(fonts); }

    // True only if the last Draw had a command with elements using this texture. ids keeps its
    // entries across the frames of a test but textures is refilled each time, so a texture drawn
    // earlier and now hidden gives false. A texture whose id was never requested gives false as
    // well.
    bool UsesTexture(const Texture2D& t) const {
        auto it = ids.find(&t);
        return it != ids.end() && std::find(textures.begin(), textures.end(), it->second) != textures.end();
    }

    static inline ImGuiContext* context = nullptr;
    static inline UiFonts fonts;
    // Keyed by address, so a texture has to stay alive for as long as a test looks it up here.
    std::map<const Texture2D*, std::intptr_t> ids;
    std::vector<std::intptr_t> textures;
    std::vector<ImVec4> clips;
    // Counts transparent vertices too, so 0 means that nothing at all was submitted, which is
    // stricter than visible being empty.
    int vertices = 0;
    Box visible;
    ImU32 firstColour = 0;
};

// The default tolerance allows for edges moved by about a pixel for anti-aliasing. The ASSERT
// leaves only this helper when the box is empty, so the calling test carries on after the failure.
void ExpectBox(const Box& b, float x0, float y0, float x1, float y1, float tol = 1.01f) {
    ASSERT_FALSE(b.empty());
    EXPECT_NEAR(b.x0, x0, tol);
    EXPECT_NEAR(b.y0, y0, tol);
    EXPECT_NEAR(b.x1, x1, tol);
    EXPECT_NEAR(b.y1, y1, tol);
}

TEST_F(DrawTest, FontsAreLoadedFromDejaVu) {
    ASSERT_NE(fonts.regular, nullptr);
    ASSERT_NE(fonts.boldLarge, nullptr);
    EXPECT_NE(fonts.regular, fonts.bold);
    EXPECT_FLOAT_EQ(fonts.regularLarge->FontSize, fonts.largeSize);
}

// Puts sliced, radially filled, raw and rotated pictures, a rounded button and bold text on one
// screen, so that the different drawing paths run together in one list. The vertex count is only a
// rough floor; the texture checks show that the separate pictures reached the list.
TEST_F(DrawTest, SampleScreenProducesShapesSpritesAndText) {
    auto* panel = Add<Image>("panel", nullptr, {0, 0}, {900, 600});
    panel->sprite = SpriteLibrary::Get("panel");
    panel->type = Image::Type::Sliced;
    Button* ok = MakeButton("ok", panel->transform(), {0, -200}, {300, 90}, nullptr);
    ok->GetComponent<Image>()->cornerRadius = 20;
    auto* label = Add<Text>("label", ok->transform(), {0, 0}, {300, 90});
    label->text = "START";
    label->fontSize = 40;
    label->alignment = TextAnchor::MiddleCenter;
    label->fontStyle = FontStyle::Bold;
    auto* timer = Add<Image>("timer", panel->transform(), {-300, 150}, {120, 120});
    timer->sprite = SpriteLibrary::Get("circle");
    timer->type = Image::Type::Filled;
    timer->fillMethod = Image::FillMethod::Radial360;
    timer->fillAmount = 0.6f;
    auto map = std::make_shared<Texture2D>(64, 64, Color::green());
    Add<RawImage>("map", panel->transform(), {200, 100}, {256, 256})->texture = map;
    auto* arrow = Add<Image>("arrow", panel->transform(), {0, 100}, {60, 60});
    arrow->sprite = SpriteLibrary::Get("arrow");
    arrow->transform()->localRotation = Quaternion::Euler(0, 0, 30);

    Draw();
    EXPECT_GT(vertices, 100);
    EXPECT_TRUE(UsesTexture(*panel->sprite->texture));
    EXPECT_TRUE(UsesTexture(*timer->sprite->texture));
    EXPECT_TRUE(UsesTexture(*map));
    EXPECT_TRUE(UsesTexture(*arrow->sprite->texture));
    EXPECT_NE(std::find(textures.begin(), textures.end(), 1), textures.end()) << "text uses the font atlas";
}

struct FillCase {
    // Becomes part of the test's name through the lambda in the INSTANTIATE call, so it must be
    // unique in its suite and hold only letters, digits and underscores.
    const char* name;
    Image::FillMethod method;
    // Its meaning depends on the method. In the cases below, 0 is left and 1 is right for
    // Horizontal, 0 is bottom and 1 is top for Vertical, and Radial360 starts at the bottom for 0
    // and at the top for 2.
    int origin;
    float amount;
    Box expected; // ImGui pixels (y down) for a 200x100 image centred on a 1920x1080 screen
};

class FillShapes : public DrawTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillShapes, FilledImagesCoverOnlyTheirShare) {
    const FillCase& c = GetParam();
    auto* img = Add<Image>("fill", nullptr, {0, 0}, {200, 100});
    img->type = Image::Type::Filled;
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    Draw();
    ExpectBox(visible, c.expected.x0, c.expected.y0, c.expected.x1, c.expected.y1);
}

// The whole image spans 860..1060 by 490..590. A quarter from the left keeps 0.25 * 200 = 50
// pixels, so x ends at 910; 0.3 from the bottom keeps 30 pixels, so y starts at 560. Half a
// clockwise turn from the bottom sweeps up the left side, which leaves x 860..960 at full height.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillShapes,
    ::testing::Values(
        FillCase{"HorizontalFromLeft", Image::FillMethod::Horizontal, 0, 0.25f, {860, 490, 910, 590}},
        FillCase{"HorizontalFromRight", Image::FillMethod::Horizontal, 1, 0.25f, {1010, 490, 1060, 590}},
        FillCase{"VerticalFromBottom", Image::FillMethod::Vertical, 0, 0.3f, {860, 560, 1060, 590}},
        FillCase{"VerticalFromTop", Image::FillMethod::Vertical, 1, 0.3f, {860, 490, 1060, 520}},
        // A quarter turn clockwise from the top covers the top-right quarter.
        FillCase{"RadialQuarterFromTop", Image::FillMethod::Radial360, 2, 0.25f, {960, 490, 1060, 540}},
        FillCase{"RadialHalfFromBottom", Image::FillMethod::Radial360, 0, 0.5f, {860, 490, 960, 590}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 300x400 rect spans 810..1110 by 340..740 on screen. The horizontal checks allow 4 pixels and
// the vertical ones 12, because glyph shapes do not fill their line up to its top and bottom.
// Changing the alignment and drawing again must move the same text to the opposite corner.
TEST_F(DrawTest, TextWrapsInsideItsRectAndFollowsAlignment) {
    auto* t = Add<Text>("msg", nullptr, {0, 0}, {300, 400});
    t->text = "Harvest the field before the timer runs out to earn silver coins";
    t->fontSize = 30;
    t->alignment = TextAnchor::UpperRight;
    Draw();
    EXPECT_LE(visible.x1, 1110.f + 1.f);
    EXPECT_GE(visible.x0, 810.f - 1.f);
    EXPECT_GT(visible.y1 - visible.y0, 2 * 30.f) << "wrapped onto more than two lines";
    EXPECT_NEAR(visible.x1, 1110.f, 4.f) << "right aligned";
    EXPECT_NEAR(visible.y0, 340.f, 12.f) << "starts at the top";
    t->alignment = TextAnchor::LowerLeft;
    Draw();
    EXPECT_NEAR(visible.x0, 810.f, 4.f);
    EXPECT_NEAR(visible.y1, 740.f, 12.f);
}

// Going from 1920x1080 to 960x540 halves both sides of the screen, so the same font size must come
// out half as wide. The 5% allowance covers glyph sizes and positions that do not scale exactly,
// and the 1000 unit rect leaves the four letters room on one line.
TEST_F(DrawTest, TextSizeFollowsTheCanvasScale) {
    auto* t = Add<Text>("msg", nullptr, {0, 0}, {1000, 200});
    t->text = "MMMM";
    t->fontSize = 60;
    Draw();
    float wide = visible.x1 - visible.x0;
    SetScreen(960, 540);
    Draw();
    EXPECT_NEAR(visible.x1 - visible.x0, wide * 0.5f, wide * 0.05f);
}

// An arrow turned half-way points the other way: its picture is drawn upside down, not as it was.
TEST_F(DrawTest, AHalfTurnDrawsThePictureUpsideDown) {
    auto* arrow = Add<Image>("arrow", nullptr, {0, 0}, {100, 100});
    arrow->sprite = SpriteLibrary::Get("arrow");
    // Draws a frame and returns the texture coordinate at the vertex with the smallest x + y,
    // which is the top left corner when y points down. The outline of a square is the same after a
    // half turn, so only the texture coordinates can show that the picture turned.
    auto topLeftUv = [&] {
        ImDrawList* list = Draw();
        ImVec2 uv{-1, -1};
        float best = 1e9f;
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.pos.x + v.pos.y < best) best = v.pos.x + v.pos.y, uv = v.uv;
        return uv;
    };
    const ImVec2 upright = topLeftUv();
    // Both directions must give the same picture. If the upright corner samples (0, 0), the turned
    // one must sample (1, 1), as 1 - u and 1 - v swap opposite corners.
    for (float degrees : {180.f, -180.f}) {
        arrow->transform()->localRotation = Quaternion::Euler(0, 0, degrees);
        const ImVec2 turned = topLeftUv();
        EXPECT_NEAR(turned.x, 1 - upright.x, 1e-4) << degrees;
        EXPECT_NEAR(turned.y, 1 - upright.y, 1e-4) << degrees;
    }
}

// The image covers 910..1010 by 490..590. Moved by 6 to the right and 6 down, its copy ends at
// 1016 and 596, so the box around both keeps the image's left and top edges and takes the copy's
// right and bottom ones.
TEST_F(DrawTest, ShadowDrawsAnOffsetCopyUnderneath) {
    auto* img = Add<Image>("img", nullptr, {0, 0}, {100, 100});
    auto* shadow = img->gameObject()->AddComponent<Shadow>();
    shadow->effectColor = Color::black();
    shadow->effectDistance = {6, -6}; // right and down on screen
    Draw();
    EXPECT_EQ(firstColour, IM_COL32(0, 0, 0, 255)) << "the copy comes first";
    ExpectBox(visible, 910, 490, 1016, 596);
}

TEST_F(DrawTest, APopUpsBackdropShadesTheWholeScreenUnderItsBox) {
    auto* box = Add<Image>("popUp", nullptr, {0, 0}, {300, 200});
    box->color = Color::white();
    auto* backdrop = box->gameObject()->AddComponent<ModalBackdrop>();
    backdrop->color = {0, 0, 0, 0.5f};
    box->gameObject()->AddComponent<Shadow>()->effectColor = Color::red();
    Draw();
    // Half alpha is 0.5 * 255 = 127.5, which is expected to round up to 128. The red shadow would
    // show up here if it were drawn before the shade.
    EXPECT_EQ(firstColour, IM_COL32(0, 0, 0, 128)) << "the shade first, under the box and its shadow";
    ExpectBox(visible, 0, 0, 1920, 1080);
    // The backdrop sits on the box's own object, so hiding the box must take the shade away too
    // and leave no vertices.
    box->gameObject()->SetActive(false);
    Draw();
    EXPECT_EQ(vertices, 0);
}

// The blue image is added before the red one, yet red must come first: its canvas has the lower
// order, and that decides rather than the order in which the images were added.
TEST_F(DrawTest, CanvasesDrawLowestSortingOrderFirst) {
    Canvas* top = CreateCanvas(world, "Top", 10);
    CreateUiObject(world, "blue", top->transform(), {0, 0}, {100, 100})->gameObject()->AddComponent<Image>()->color = Color::blue();
    Add<Image>("red", nullptr, {0, 0}, {100, 100})->color = Color::red();
    Draw();
    EXPECT_EQ(firstColour, IM_COL32(255, 0, 0, 255));
}

TEST_F(DrawTest, MaskClipsWhatOverhangsIt) {
    auto* view = Node("view", nullptr, {600, 0}, {50, 50});
    view->gameObject()->AddComponent<RectMask2D>();
    Add<Image>("overhang", view->transform(), {20, 0}, {100, 100});
    Draw();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FLOAT_EQ(clips[0].x, 1535.f);
    EXPECT_FLOAT_EQ(clips[0].y, 515.f);
    EXPECT_FLOAT_EQ(clips[0].z, 1585.f);
    EXPECT_FLOAT_EQ(clips[0].w, 565.f);
}

// What overhangs a mask is cut off before drawing, the texture following the cut, unless a rounded
// corner shows inside the mask (the scissor cuts that one, keeping its shape).
struct CutCase {
    const char* name;
    Vector2 pos, size;
    float cornerRadius;
    bool sprite;
    // The 100 wide pieces span 1530..1630 and are cut at the mask's edge, 1585. The 40 wide one
    // spans 1550..1590 and has its left corners inside the mask, so its geometry keeps the full
    // width, to 1590, and leaves the cutting to the clip rectangle.
    float x1; // right edge of what reaches the rasteriser
};

class MaskCuts : public DrawTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(MaskCuts, OverhangIsCutBeforeDrawing) {
    const CutCase& c = GetParam();
    auto* view = Node("view", nullptr, {600, 0}, {50, 50});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* img = Add<Image>("overhang", view->transform(), c.pos, c.size);
    img->cornerRadius = c.cornerRadius;
    if (c.sprite) img->sprite = SpriteLibrary::Get("panel");
    ImDrawList* list = Draw();
    EXPECT_NEAR(visible.x1, c.x1, 1.01f);
    // Only the picture case has texture coordinates to follow. On screen the picture spans
    // 1530..1630 and the cut keeps 1535..1585, so u runs from 5 / 100 to 55 / 100.
    if (!c.sprite) return;
    // The piece spans -30..70 across and -50..50 down of a mask of -25..25: a twentieth to
    // eleven twentieths of the picture across, the middle half down.
    float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    for (const ImDrawVert& v : list->VtxBuffer) {
        u0 = std::min(u0, v.uv.x), u1 = std::max(u1, v.uv.x);
        v0 = std::min(v0, v.uv.y), v1 = std::max(v1, v.uv.y);
    }
    EXPECT_NEAR(u0, 0.05f, 1e-3f);
    EXPECT_NEAR(u1, 0.55f, 1e-3f);
    EXPECT_NEAR(v0, 0.25f, 1e-3f);
    EXPECT_NEAR(v1, 0.75f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaskCuts,
                         ::testing::Values(CutCase{"Block", {20, 0}, {100, 100}, 0, false, 1585},
                                           CutCase{"Picture", {20, 0}, {100, 100}, 0, true, 1585},
                                           CutCase{"RoundedCornersOutside", {20, 0}, {100, 100}, 10, false, 1585},
                                           CutCase{"RoundedCornerInside", {10, 0}, {40, 40}, 10, false, 1590}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pictures drawn at or above their size sample without mip levels (the same pixels, cheaper on a
// software rasteriser); smaller ones keep their own filtering, and the list ends as it began.
TEST_F(DrawTest, OnlyPicturesAtOrAboveTheirSizeSamplePlain) {
    auto* big = Add<Image>("big", nullptr, {-300, 0}, {200, 200});
    big->sprite = SpriteLibrary::Get("circle");
    auto* small = Add<Image>("small", nullptr, {300, 0}, {16, 16});
    small->sprite = SpriteLibrary::Get("star");
    // Works on a copy, so the hook set here does not stay in the static fonts that later tests
    // share.
    UiFonts f = fonts;
    // The body is empty because nothing renders the list and so nothing calls it. The test only
    // looks at where the callback entries stand among the draw commands.
    f.sampling = [](const ImDrawList*, const ImDrawCmd*) {};
    ImDrawList* list = Draw(f);
    std::string order;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
        // The callback's data tells the two kinds apart: non-null switches to plain sampling, null
        // goes back to the picture's own. The expected order wraps just the big picture, so the
        // small one after it is already back on its own filtering.
        if (cmd.UserCallback) order += cmd.UserCallbackData ? "plain " : "own ";
        else if (cmd.ElemCount > 0) order += reinterpret_cast<std::intptr_t>(cmd.TextureId) == ids[big->sprite->texture.get()] ? "big " : "small ";
    }
    EXPECT_EQ(order, "plain big own small ");
}

// A picture an opaque square block drawn later paints over completely is left out; anything that
// would still show is drawn.
struct CoverCase {
    const char* name;
    Vector2 coverPos, coverSize;
    float coverAlpha, coverRadius;
    bool coverFirst;
    bool pictureDrawn;
};

class Covers : public DrawTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(Covers, WhatAnOpaqueBlockHidesIsNotDrawn) {
    const CoverCase& c = GetParam();
    // Siblings draw in the order they are added, so calling this before or after the picture is
    // made decides whether the block lies under it or over it.
    auto addCover = [&] {
        auto* cover = Add<Image>("cover", nullptr, c.coverPos, c.coverSize);
        cover->color = {0.2f, 0.5f, 0.3f, c.coverAlpha};
        cover->cornerRadius = c.coverRadius;
    };
    if (c.coverFirst) addCover();
    auto* picture = Add<Image>("picture", nullptr, {0, 0}, {80, 80});
    picture->sprite = SpriteLibrary::Get("panel");
    if (!c.coverFirst) addCover();
    Draw();
    EXPECT_EQ(UsesTexture(*picture->sprite->texture), c.pictureDrawn);
}

// The picture spans 920..1000 both ways. A block of exactly that size still hides it, but one
// moved 30 to the right starts at 940 and leaves a 20 pixel strip showing. At 0.9 alpha the
// picture shows through, and rounded corners leave its own corners open, so those cases keep it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Covers,
    ::testing::Values(CoverCase{"OpaqueOver", {0, 0}, {100, 100}, 1.f, 0.f, false, false},
                      CoverCase{"ExactlyOver", {0, 0}, {80, 80}, 1.f, 0.f, false, false},
                      CoverCase{"Translucent", {0, 0}, {100, 100}, 0.9f, 0.f, false, true},
                      CoverCase{"PartlyOver", {30, 0}, {100, 100}, 1.f, 0.f, false, true},
                      CoverCase{"RoundedCorners", {0, 0}, {80, 80}, 1.f, 10.f, false, true},
                      CoverCase{"Underneath", {0, 0}, {100, 100}, 1.f, 0.f, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A block cut by a mask covers only what the mask lets through.
TEST_F(DrawTest, AMaskedBlockCoversOnlyInsideItsMask) {
    auto* frame = Add<Image>("frame", nullptr, {600, 0}, {50, 50});
    auto* outside = Add<Image>("outside", nullptr, {600, 0}, {60, 60});
    frame->sprite = SpriteLibrary::Get("panel");
    outside->sprite = SpriteLibrary::Get("circle");
    auto* view = Node("view", nullptr, {600, 0}, {50, 50});
    view->gameObject()->AddComponent<RectMask2D>();
    Add<Image>("ground", view->transform(), {0, 0}, {400, 400});
    Draw();
    EXPECT_FALSE(UsesTexture(*frame->sprite->texture));
    EXPECT_TRUE(UsesTexture(*outside->sprite->texture));
}

struct HiddenCase {
    const char* name;
    // A plain function pointer, so the lambdas in the cases cannot capture anything and get what
    // they change as arguments.
    void (*hide)(Image* img, Canvas* canvas);
};

class HiddenDraws : public DrawTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenDraws, NothingIsDrawn) {
    auto* img = Add<Image>("img", nullptr, {0, 0}, {100, 100});
    Draw();
    // Shows that the image draws before it is hidden; otherwise the zero below could pass for some
    // other reason.
    ASSERT_GT(vertices, 0);
    GetParam().hide(img, canvas);
    Draw();
    EXPECT_EQ(vertices, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenDraws,
    ::testing::Values(HiddenCase{"Inactive", [](Image* i, Canvas*) { i->gameObject()->SetActive(false); }},
                      HiddenCase{"GraphicDisabled", [](Image* i, Canvas*) { i->SetEnabled(false); }},
                      HiddenCase{"CanvasDisabled", [](Image*, Canvas* c) { c->SetEnabled(false); }},
                      HiddenCase{"GroupFadedOut", [](Image* i, Canvas*) { i->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; }},
                      HiddenCase{"ZeroFill",
                                 [](Image* i, Canvas*) {
                                     i->type = Image::Type::Filled;
                                     i->fillAmount = 0;
                                 }},
                      HiddenCase{"MaskedAway",
                                 [](Image* i, Canvas* c) {
                                     auto* mask = CreateUiObject(c->gameObject()->world(), "mask", c->transform(), {600, 0}, {50, 50});
                                     mask->gameObject()->AddComponent<RectMask2D>();
                                     i->transform()->SetParent(mask->transform(), false);
                                     // The image's centre is 300 from the mask's and it reaches 50
                                     // to each side, while the mask reaches only 25, so the two do
                                     // not overlap at all.
                                     i->GetComponent<RectTransform>()->anchoredPosition = {300, 0};
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds in NaN and infinite sizes, an unknown fill origin, a negative width, a sprite without a
// texture, invalid UTF-8, a huge font size and a word that cannot fit its box. Nothing is asserted
// about the picture; the test passes by reaching its end. The same tree is then drawn without
// fonts, on a zero-sized screen and with a null draw list.
TEST_F(DrawTest, BadValuesAndMissingPiecesNeverCrash) {
    auto* nan = Add<Image>("nan", nullptr, {0, 0}, {100, 100});
    nan->type = Image::Type::Filled;
    nan->fillAmount = NAN;
    nan->fillMethod = Image::FillMethod::Radial360;
    nan->fillOrigin = 99;
    auto* noTexture = Add<Image>("noTexture", nullptr, {0, 0}, {-50, 100});
    noTexture->sprite = std::make_shared<Sprite>();
    noTexture->type = Image::Type::Sliced;
    auto* huge = Add<Text>("huge", nullptr, {0, 0}, {0, 0});
    huge->text = "x\n\n\xff\xfe broken";
    huge->fontSize = 1 << 20;
    auto* fit = Add<Text>("fit", nullptr, {0, 0}, {1, 1});
    fit->text = "Unbreakablewordthatcannotfit";
    fit->resizeTextForBestFit = true;
    Add<RawImage>("raw", nullptr, {0, 0}, {10, 10});
    auto* lost = Add<Image>("lost", nullptr, {NAN, 0}, {100, INFINITY});
    lost->cornerRadius = NAN;
    lost->transform()->localRotation = Quaternion::Euler(0, 0, 10);
    Add<Text>("lostText", lost->transform(), {0, 0}, {NAN, 10})->text = "where";
    auto* field = Add<InputField>("field", nullptr, {0, 0}, {100, 30});
    field->textComponent = Add<Text>("fieldText", field->transform(), {0, 0}, {100, 30});
    // Focused so that the field is drawn in its editing state as well.
    field->ActivateInputField();

    Draw();
    UiFonts none; // no fonts, no texture hook: ImGui's own font and plain blocks
    Draw(none);
    SetScreen(0, 0);
    Draw();
    DrawInterface(world, nullptr, fonts);
    SUCCEED();
}

} // namespace
} // namespace uitest
