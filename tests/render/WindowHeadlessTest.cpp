/*
 * Checks the failure path of opening a window without a display, and the writing and reading of
 * PNG pictures. Both interfaces report trouble through a returned result and fill an error string
 * with the reason, so the tests look at both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

using namespace engine;

namespace {

TEST(WindowHeadlessTest, NoDisplayGivesOneLineSuggestingHeadless) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Left to itself, and forced onto X11: neither may fall back to an invisible window.
    for (const char* driver : {"", "x11"}) {
        SCOPED_TRACE(driver);
        // The empty entry removes the variable so that SDL picks a driver itself. The final 1 lets
        // setenv replace a value that is already set.
        if (*driver) setenv("SDL_VIDEODRIVER", driver, 1);
        else unsetenv("SDL_VIDEODRIVER");
        World world;
        std::string error;
        auto w = Window::Open(world, WindowOptions{}, error);
        EXPECT_EQ(w, nullptr);
        EXPECT_NE(error.find("--headless"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // Nothing was attached: the world still steps headless.
        EXPECT_EQ(world.GetSystem<RenderSystem>(), nullptr);
        world.Step(0.02f);
    }
}

TEST(ScreenshotTest, PngRoundTripKeepsRowsBottomUp) {
    const auto path = (std::filesystem::temp_directory_path() / "tf_render_roundtrip.png").string();
    Texture2D tex(3, 2, Color::black());
    tex.SetPixel(0, 0, Color::red());   // bottom-left
    tex.SetPixel(2, 1, Color::green()); // top-right
    std::string error;
    ASSERT_TRUE(Screenshot::WritePng(path, tex, error)) << error;
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(Screenshot::ReadPng(path, w, h, px, error)) << error;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[0], 255);                 // red at the bottom-left
    // Four bytes per pixel, rows from the bottom: row 1, column 2 of a picture 3 wide is pixel 5,
    // and its green byte is 5 * 4 + 1 = 21.
    EXPECT_EQ(px[(1 * 3 + 2) * 4 + 1], 255); // green at the top-right
    std::filesystem::remove(path);
}

TEST(ScreenshotTest, BadPathsAndPicturesFailWithAReason) {
    std::string error;
    // Sixteen bytes fit a 2 by 2 RGBA picture exactly, so those calls can fail on the path alone,
    // while 4 by 4 would need 64.
    std::vector<std::uint8_t> px(4 * 4, 0);
    EXPECT_FALSE(Screenshot::WritePng("/nonexistent-dir/x.png", 2, 2, px, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(Screenshot::WritePng("/tmp/x.png", 4, 4, px, error)); // too few pixels
    EXPECT_FALSE(Screenshot::WritePng("", 2, 2, px, error));
    int w, h;
    EXPECT_FALSE(Screenshot::ReadPng("/nonexistent-dir/x.png", w, h, px, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
