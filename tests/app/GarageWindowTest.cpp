// The garage drawn in a real window under a virtual display: its main screen, the paint window with
// a new colour on the car, and the race selection, kept in the build folder as pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

// Pixels on the stand whose red stands well above green and blue: the car in its new paint.
size_t Reddish(const window_run::Shot& s) {
    size_t n = 0;
    for (int y = 230; y < 460; y += 3)
        for (int x = 420; x < 880; x += 3) {
            const std::uint32_t c = s.At(x, y);
            n += (c >> 16 & 0xff) > 150 && (c >> 8 & 0xff) < 70 && (c & 0xff) < 70;
        }
    return n;
}

TEST(GarageWindow, TheMainScreenThePaintWindowAndTheRaceSelection) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = window_run::RunFolder("garage_window");
    const fs::path kept = fs::path(TF_BIN_DIR).parent_path() / "garage";
    fs::create_directories(kept);
    for (const char* name : {"main.png", "paint.png", "races.png", "races-locked.png"}) fs::remove(kept / name);
    // A returning player: a neon glow bought earlier shows under the car.
    std::ofstream(dir / "shots.tfs") << "pref set CURRENTVERSION text 1.04\n"
                                        "pref set RedGlow0 float 0.1\npref set GreenGlow0 float 0.8\npref set BlueGlow0 float 1\n"
                                        "scene Garage\nframes 20\n"
                                        "screenshot " << (kept / "main.png").string() << "\n"
                                        "press \"Play Button\"\npress \"Option Paint\"\n"
                                        "slider redSlider 0.9\nslider greenSlider 0.08\nslider blueSlider 0.06\nframes 20\n"
                                        "screenshot " << (kept / "paint.png").string() << "\n"
                                        "press \"paintWindow Close\"\npress \"Option Race\"\nframes 5\n"
                                        "screenshot " << (kept / "races.png").string() << "\n"
                                        "press \"Next Race\"\nframes 5\n"
                                        "screenshot " << (kept / "races-locked.png").string() << "\nquit\n";
    ASSERT_EQ(window_run::RunWindowed("--scene Garage --script " + (dir / "shots.tfs").string(), dir), 0)
        << game_process::Slurp(dir / "stderr");
    window_run::Shot main, paint, races, locked;
    for (auto [file, shot] : {std::pair{"main.png", &main}, {"paint.png", &paint}, {"races.png", &races},
                              {"races-locked.png", &locked}}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(window_run::ReadShot(kept / file, *shot)) << shot->error;
        EXPECT_EQ(shot->width, 1280);
        EXPECT_EQ(shot->height, 720);
        EXPECT_GT(shot->Colours(), 150u) << "the showroom, the car and the interface";
    }
    EXPECT_GT(Reddish(paint), 10 * Reddish(main) + 500) << "the car follows the paint sliders";
    fs::remove_all(dir);
}

} // namespace
