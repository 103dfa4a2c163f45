// The race cameras and the garage's orbit camera drawn in a real window under a virtual display: the
// garage dragged round to another angle, then a race seen from the chase view and from the driver's
// helmet, kept in the build folder as pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/WindowRun.h"

namespace fs = std::filesystem;

namespace {

// Share of sampled pixels in a box that differ between two pictures.
double Changed(const window_run::Shot& a, const window_run::Shot& b, int x0, int y0, int x1, int y1) {
    size_t n = 0, all = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4, ++all) n += a.At(x, y) != b.At(x, y);
    return all ? static_cast<double>(n) / static_cast<double>(all) : 0;
}

// Pixels of the driver's blue sleeves in the lower part of the picture, where the helmet view has the
// wheel and the hands on it.
size_t Sleeves(const window_run::Shot& s) {
    size_t n = 0;
    for (int y = 430; y < 720; y += 3)
        for (int x = 0; x < 1060; x += 3) {
            const int r = s.At(x, y) >> 16 & 0xff, g = s.At(x, y) >> 8 & 0xff, b = s.At(x, y) & 0xff;
            n += b > r + 60 && b > g + 40;
        }
    return n;
}

TEST(RaceCameraWindow, TheGarageOrbitedTheChaseViewAndTheHelmetView) {
    if (!window_run::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path dir = window_run::RunFolder("race_camera_window");
    const fs::path race = fs::path(TF_BIN_DIR).parent_path() / "race";
    const fs::path garage = fs::path(TF_BIN_DIR).parent_path() / "garage";
    fs::create_directories(race);
    fs::create_directories(garage);
    for (const fs::path& p : {race / "chase.png", race / "helmet.png", garage / "orbit.png", garage / "orbit-start.png"})
        fs::remove(p);
    std::ofstream script(dir / "shots.tfs");
    script << "pref set CURRENTVERSION text 1.04\n"
              "scene Garage\nframes 10\n"
              "screenshot " << (garage / "orbit-start.png").string() << "\n"
              // Dragged left and a little down across the empty showroom, right of the menu.
              "pointer 1000 300 down\nframes 1\n";
    for (int i = 1; i <= 8; ++i) script << "pointer " << 1000 - 30 * i << " " << 300 - 3 * i << "\nframes 1\n";
    script << "pointer 760 276 up\nframes 4\n"
              "screenshot " << (garage / "orbit.png").string() << "\n"
              "pref set \"Race 0 Laps\" int 2\n"
              "race autodrive on\n"
              "scene \"0City Circuit\"\nwait 7\n"
              "screenshot " << (race / "chase.png").string() << "\n"
              "key c down\nframes 2\nkey c up\nframes 3\n"
              "screenshot " << (race / "helmet.png").string() << "\nquit\n";
    script.close();
    // Fixed frames: on a loaded machine measured frame times would change where the race is at the shots.
    ASSERT_EQ(window_run::RunWindowed("--dt 0.0333333 --script " + (dir / "shots.tfs").string(), dir), 0)
        << game_process::Slurp(dir / "stderr");
    window_run::Shot start, orbit, chase, helmet;
    for (auto [file, shot] : {std::pair{garage / "orbit-start.png", &start}, {garage / "orbit.png", &orbit},
                              {race / "chase.png", &chase}, {race / "helmet.png", &helmet}}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(window_run::ReadShot(file, *shot)) << shot->error;
        EXPECT_EQ(shot->width, 1280);
        EXPECT_EQ(shot->height, 720);
        EXPECT_GT(shot->Colours(), 150u);
    }
    EXPECT_GT(Changed(start, orbit, 420, 150, 1100, 600), 0.3) << "the car is seen from another side";
    EXPECT_GT(Changed(chase, helmet, 0, 150, 1280, 720), 0.5) << "another view";
    EXPECT_GT(Sleeves(helmet), 4 * Sleeves(chase) + 300) << "the driver's arms reach for the wheel at the helmet view's foot";
    fs::remove(garage / "orbit-start.png");
    fs::remove_all(dir);
}

} // namespace
