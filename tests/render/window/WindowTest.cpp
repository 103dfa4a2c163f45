// Runs inside Xvfb (see CMakeLists.txt): real OpenGL through Mesa.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

using namespace engine;

namespace {

// Pixels read back from a PNG, four bytes each. `At` needs a picture that has been loaded: with a
// width or height of zero there is no valid range to clamp to.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // bottom row first
    // Samples by fraction of the size, (0, 0) being the bottom left, so the same test point holds
    // at any resolution. In a 320 x 180 shot, At(0.5, 0.5) is x 160, y 90, byte (90 * 320 + 160) *
    // 4 = 115840. A u of 1 gives 320 and is clamped to 319. Alpha comes back as 1 whatever the
    // file holds.
    Color At(float u, float v) const {
        int x = std::clamp(static_cast<int>(u * static_cast<float>(width)), 0, width - 1);
        int y = std::clamp(static_cast<int>(v * static_cast<float>(height)), 0, height - 1);
        const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
    }
};

bool Load(const std::string& path, Picture& pic) {
    std::string error;
    bool ok = Screenshot::ReadPng(path, pic.width, pic.height, pic.rgba, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

std::string TempPng(const std::string& name) { return (std::filesystem::temp_directory_path() / ("tf_" + name + ".png")).string(); }

// The default tolerance is about 15 steps of 255, far less than the gap between the pure colours
// compared here. Alpha is not compared.
void ExpectColor(Color got, Color want, float eps = 0.06f) {
    EXPECT_NEAR(got.r, want.r, eps);
    EXPECT_NEAR(got.g, want.g, eps);
    EXPECT_NEAR(got.b, want.b, eps);
}

// Gives each test a fresh world shown in a real 320 x 180 window. The usual course is to build a
// scene, Step the world, take a Shot and check a few points in it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetQuiet(true);
        ResetProcessState();
        WindowOptions o;
        o.width = 320;
        o.height = 180;
        o.vsync = false;
        std::string error;
        window = Window::Open(world, o, error);
        // A fatal failure here makes gtest skip the test body, so tests can use `window` without a
        // null check; TearDown still runs.
        ASSERT_TRUE(window) << error;
    }
    void TearDown() override {
        // Closes the window while the world it was opened on is still alive, and before the next
        // SetUp opens another, as two cannot be open together.
        window.reset();
        Debug::SetQuiet(false);
    }
    // A camera looking straight down at the origin, seeing 10 x 10 world units.
    Camera* TopCamera() {
        GameObject* go = world.CreateGameObject("Top");
        go->transform()->SetPosition({0, 20, 0});
        go->transform()->SetEulerAngles({90, 0, 0});
        Camera* c = go->AddComponent<Camera>();
        c->orthographic = true;
        // This is half the height of the view, so v runs from z = -5 at the bottom of a picture to
        // z = 5 at the top: v = 0.1 is z = -4.
        c->orthographicSize = 5;
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = Color::black();
        return c;
    }
    GameObject* UnlitPlane(TexturePtr tex, float size = 40.f) {
        auto mat = MakeMaterial(Color::white(), std::move(tex));
        // Unlit, so the colour on screen is the texture's own and can be compared directly.
        mat->unlit = true;
        return Models::Spawn(world, "Plane", MeshFactory::Plane(size, size, 1, 1), mat);
    }
    Picture Shot(const std::string& name) {
        Picture pic;
        std::string path = TempPng(name), error;
        // This has to draw the scene as it is now: two tests change a texture or a light after the
        // last Step and expect the next shot to show it.
        EXPECT_TRUE(window->SaveScreenshot(path, error)) << error;
        Load(path, pic);
        std::filesystem::remove(path);
        return pic;
    }
    World world;
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, TextureEditsReachTheScreenAfterApply) {
    TopCamera();
    auto tex = std::make_shared<Texture2D>(4, 4, Color{0, 0, 1, 1});
    UnlitPlane(tex);
    world.Step(0.02f);
    ExpectColor(Shot("tex_blue").At(0.5f, 0.5f), {0, 0, 1});
    tex->Fill(Color{0, 1, 0, 1}); // Fill applies
    world.Step(0.02f);
    ExpectColor(Shot("tex_green").At(0.5f, 0.5f), {0, 1, 0});
    // Pixels set without Apply stay unseen until applied.
    tex->SetPixel(1, 1, Color::red());
    // The centre of a 4 x 4 texture is the corner shared by texels 1 and 2 on both axes, so these
    // four must all turn red for a filtered sample there to be pure red.
    tex->SetPixel(2, 2, Color::red());
    tex->SetPixel(1, 2, Color::red());
    tex->SetPixel(2, 1, Color::red());
    ExpectColor(Shot("tex_pending").At(0.5f, 0.5f), {0, 1, 0});
    tex->Apply();
    ExpectColor(Shot("tex_red").At(0.5f, 0.5f), {1, 0, 0});
}

TEST_F(WindowTest, SecondCameraRendersIntoATextureOthersCanShow) {
    // The map camera: clears its render texture to red and draws a yellow box in the middle.
    GameObject* mapGo = world.CreateGameObject("Map camera");
    // Far enough to the side that neither camera sees the other's objects; both views are centred
    // on their own camera and only a few units wide.
    mapGo->transform()->SetPosition({100, 20, 0});
    mapGo->transform()->SetEulerAngles({90, 0, 0});
    Camera* map = mapGo->AddComponent<Camera>();
    map->orthographic = true;
    map->orthographicSize = 5;
    // Puts this camera ahead of the main one, so the texture is filled before the plane showing it
    // is drawn.
    map->depth = -1;
    map->clearFlags = CameraClearFlags::SolidColor;
    map->backgroundColor = Color::red();
    map->targetTexture = std::make_shared<RenderTexture>(64, 64);
    auto yellow = MakeMaterial({1, 1, 0, 1});
    yellow->unlit = true;
    Models::Spawn(world, "Marker", MeshFactory::Box({2, 1, 2}), yellow)->transform()->SetPosition({100, 0, 0});

    TopCamera();
    UnlitPlane(map->targetTexture->texture(), 10.f);
    world.Step(0.02f);
    Picture pic = Shot("target");
    // The map view is 10 units across, so the 2-unit box covers 0.4 to 0.6 of it: the centre is
    // yellow, while v = 0.1 is red background.
    ExpectColor(pic.At(0.5f, 0.5f), {1, 1, 0});
    ExpectColor(pic.At(0.5f, 0.1f), {1, 0, 0});
}

TEST_F(WindowTest, SunCastsShadowsOnTheGround) {
    TopCamera();
    GameObject* sun = world.CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();
    light->shadowStrength = 1.f;
    sun->transform()->SetEulerAngles({60, 0, 0}); // shining down and towards +z
    RenderSettings::ambientSkyColor = RenderSettings::ambientGroundColor = {0.2f, 0.2f, 0.2f, 1};
    Models::Spawn(world, "Ground", MeshFactory::Plane(40, 40, 1, 1))->GetComponent<MeshRenderer>()->castShadows = false;
    // From above, the block's centre shows at v = 0.5 - 1.7 / 10 = 0.33, clear of the middle
    // sample, which therefore reads the ground and not the block itself.
    Models::Spawn(world, "Block", MeshFactory::Box({1, 1, 1}))->transform()->SetPosition({0, 3, -1.7f});
    world.Step(0.02f);
    Picture pic = Shot("shadow");
    // The block floats 3 up; its shadow falls 3 / tan(60) further along +z, at the centre.
    float shade = pic.At(0.5f, 0.5f).r, open = pic.At(0.5f, 0.9f).r;
    EXPECT_LT(shade, open * 0.6f) << shade << " vs " << open;
    light->shadows = LightShadows::None;
    // With shadows off the centre must match the open ground, which shows that the darkness came
    // from the shadow.
    EXPECT_NEAR(Shot("noshadow").At(0.5f, 0.5f).r, open, 0.03f);
}

TEST_F(WindowTest, InterfaceModelIsDrawnOverTheScene) {
    TopCamera();
    UnlitPlane(std::make_shared<Texture2D>(2, 2, Color{0, 0, 1, 1}));
    Canvas* canvas = CreateCanvas(world, "Canvas");
    RectTransform* panel = CreateUiObject(world, "Panel", canvas->transform());
    panel->Stretch();
    RectTransform* left = CreateUiObject(world, "Left", panel->transform());
    left->SetAnchors({0, 0}, {0.5f, 1});
    // Adds nothing to the anchored span, so the image is exactly the left half: x 0 to 160 of 320,
    // sampled below at 80 and 240.
    left->sizeDelta = {0, 0};
    left->gameObject()->AddComponent<Image>()->color = Color::red();
    world.Step(0.02f);
    Picture pic = Shot("ui");
    ExpectColor(pic.At(0.25f, 0.5f), {1, 0, 0});
    ExpectColor(pic.At(0.75f, 0.5f), {0, 0, 1});
}

TEST_F(WindowTest, ResizingUpdatesTheScreenAndTheFrame) {
    TopCamera();
    UnlitPlane(std::make_shared<Texture2D>(2, 2, Color{0, 1, 0, 1}));
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 300);
    // The window manager-less X server applies the size at once; give events a few pumps.
    for (int i = 0; i < 20 && world.services.screen.width != 400; ++i) {
        window->PumpEvents();
        SDL_Delay(10);
    }
    EXPECT_EQ(world.services.screen.width, 400);
    EXPECT_EQ(world.services.screen.height, 300);
    EXPECT_EQ(window->width(), 400);
    world.Step(0.02f);
    window->Present(); // the GL drawable takes its new size at a swap
    Picture pic = Shot("resized");
    EXPECT_EQ(pic.width, 400);
    EXPECT_EQ(pic.height, 300);
    // This point is x 360, y 270, outside the old 320 x 180 area, so it shows that the new part is
    // drawn too.
    ExpectColor(pic.At(0.9f, 0.9f), {0, 1, 0});
}

TEST_F(WindowTest, BrokenGeometryDrawsNothingHarmfulAndTheRestStillShows) {
    TopCamera();
    UnlitPlane(std::make_shared<Texture2D>(2, 2, Color{0, 1, 0, 1}));
    auto bad = std::make_shared<Mesh>();
    bad->vertices = {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}};
    bad->triangles = {0, 1, 2, 0, 7, 99, 1}; // indices past the end, a dangling one
    Models::Spawn(world, "Bad indices", bad);
    auto bare = std::make_shared<Mesh>();
    bare->vertices = {{2, 1, 2}, {3, 1, 2}, {2, 1, 3}}; // no normals, uvs or colours
    bare->triangles = {0, 2, 1};
    Models::Spawn(world, "Bare", bare);
    Models::Spawn(world, "Empty", std::make_shared<Mesh>());
    GameObject* field = world.CreateGameObject("Crops without a stand-in");
    auto* crops = field->AddComponent<InstancedMeshRenderer>();
    crops->mesh = Models::CropPlant(CropKind::Corn);
    // The camera is about 20 units away, so the plant is well past this distance and the far mesh
    // is wanted while `lodMesh` is null.
    crops->lodDistance = 1.f; // asks for a missing lodMesh
    crops->material = Models::CropMaterial();
    crops->Add(Matrix4x4::TRS({-3, 0, -3}, {}, Vector3::one()));
    world.StepFrames(3, 0.02f);
    Picture pic = Shot("broken");
    ExpectColor(pic.At(0.05f, 0.05f), {0, 1, 0});
}

TEST_F(WindowTest, OnlyOneWindowAtATime) {
    World other;
    std::string error;
    EXPECT_EQ(Window::Open(other, WindowOptions{}, error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
    // The first one still works.
    TopCamera();
    UnlitPlane(std::make_shared<Texture2D>(2, 2, Color{1, 0, 0, 1}));
    world.Step(0.02f);
    ExpectColor(Shot("first").At(0.5f, 0.5f), {1, 0, 0});
}

TEST(WindowDemoTest, ScreenshotIsFullSizeAndShowsAScene) {
    std::string path = TempPng("demo");
    std::string cmd = std::string(TF_BIN_DIR) + "/window_demo --frames 10 --screenshot " + path;
    // The demo returns 2 for bad options or no window and 1 for a failed screenshot, so zero means
    // it reported the picture as written.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Picture pic;
    ASSERT_TRUE(Load(path, pic));
    EXPECT_EQ(pic.width, 1280);
    EXPECT_EQ(pic.height, 720);
    std::set<std::uint32_t> colours;
    // Takes one pixel in 97, about 9500 of 921600. As 97 does not divide the width, the samples
    // shift columns from row to row instead of running down the same few.
    for (size_t i = 0; i + 3 < pic.rgba.size(); i += 4 * 97) {
        std::uint32_t c;
        std::memcpy(&c, &pic.rgba[i], 4);
        colours.insert(c);
    }
    EXPECT_GT(colours.size(), 200u);
    // Sky above (blue the strongest), ground below (not).
    Color sky = pic.At(0.6f, 0.97f), ground = pic.At(0.2f, 0.05f);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_LT(ground.b, ground.g);
    std::filesystem::remove(path);
}

} // namespace
