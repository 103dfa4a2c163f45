// Frames per second in a real window (run under xvfb-run for Mesa's software renderer): an
// empty clear-only frame, the farm scene (12 fields of 2,000 crop plants, 7 vehicles, an
// interface) seen while driving and from above, and the game's own farm with every field planted,
// at 1280x720. LP_NUM_THREADS sets the software rasteriser's threads (scripts/bench.sh uses 4).
//   render_window_bench [--frames N] [--width W] [--height H] [--plants N] [--no-ui] [--no-shadows]
//                       [--shadow-map SIZE] [--screenshot PREFIX] [--game-only]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "RenderFarmScene.h"
#include "farm/gameplay/Keys.h"
#include "platform/engine/ProcessState.h"
#include "scenes/FarmScene.h"
#include "scenes/SceneRegistry.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

using namespace engine;

namespace {

std::string g_shot;
int g_shadowMap = 0;
void Empty(World& w);
void Overview(World& w);
void GameFarm(World& w);
void GameFarmDriving(World& w);

// Processor time of every thread of the process (the rasteriser's too): steadier than frame times
// on a busy machine.
double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Result {
    double fps, msPerFrame;
};

bool Run(const char* label, void (*build)(World&), const WindowOptions& options, int frames, Result& out) {
    World world;
    world.services.random.Seed(1);
    std::string error;
    auto window = Window::Open(world, options, error);
    if (!window) {
        std::fprintf(stderr, "render_window_bench: %s\n", error.c_str());
        return false;
    }
    build(world);
    if (g_shadowMap > 0) RenderSystem::Attach(world).shadowMapSize = g_shadowMap;
    const float dt = 1.f / 60.f;
    for (int i = 0; i < 20; ++i) { // uploads and shader warm-up stay out of the numbers
        window->PumpEvents();
        world.Step(dt);
        window->Present();
    }
    auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds(), mainStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    double stepSeconds = 0, presentSeconds = 0;
    for (int i = 0; i < frames; ++i) {
        window->PumpEvents();
        auto t0 = std::chrono::steady_clock::now();
        world.Step(dt);
        auto t1 = std::chrono::steady_clock::now();
        stepSeconds += std::chrono::duration<double>(t1 - t0).count();
        window->Present();
        presentSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart, mainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart;
    if (!g_shot.empty() && build != Empty) {
        std::string path = g_shot + (build == Overview ? "-overview.png" : build == GameFarm ? "-game.png" : build == GameFarmDriving ? "-game-driving.png" : "-driving.png");
        if (!window->SaveScreenshot(path, error)) std::fprintf(stderr, "render_window_bench: %s\n", error.c_str());
    }
    out = {static_cast<double>(frames) / seconds, seconds * 1000.0 / static_cast<double>(frames)};
    std::printf("%-32s %4dx%-4d %7.1f fps %7.2f ms/frame (world step and GL calls %.2f ms; swap %.2f ms; CPU of all threads %.2f ms, of this one %.2f ms)\n",
                label, window->width(), window->height(), out.fps, out.msPerFrame, stepSeconds * 1000.0 / frames,
                presentSeconds * 1000.0 / frames, cpu * 1000.0 / frames, mainCpu * 1000.0 / frames);
    return true;
}

benchscene::Options g_farm;
void Farm(World& w) { benchscene::BuildFarm(w, g_farm); }
void Overview(World& w) {
    benchscene::Options o = g_farm;
    o.view = benchscene::Options::View::Overview;
    benchscene::BuildFarm(w, o);
}
void Empty(World& w) { benchscene::BuildEmpty(w); }
// The game's farm with every field's crops growing: as it opens for the first time (the flight
// over the farm), or later seen from the tractor.
void OpenGameFarm(World& w, bool firstStart) {
    ResetProcessState();
    w.services.network = NetworkReachability::NotReachable;
    for (int i = 1; i <= 10; ++i) farm::keys::CurrentStatus("Field" + std::to_string(i)).Set("sprayed");
    if (!firstStart) farm::keys::TutorialID.Set(1);
    scenes::RegisterAllScenes(w);
    w.LoadScene(farm::kFarmSceneIndex);
    w.Step(0.f);
}
void GameFarm(World& w) { OpenGameFarm(w, true); }
void GameFarmDriving(World& w) { OpenGameFarm(w, false); }

} // namespace

int main(int argc, char** argv) {
    int frames = 300;
    bool gameOnly = false;
    WindowOptions options;
    options.vsync = false;
    options.title = "Render benchmark";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 < argc && a == "--frames") frames = std::max(1, std::atoi(argv[++i]));
        else if (i + 1 < argc && a == "--width") options.width = std::atoi(argv[++i]);
        else if (i + 1 < argc && a == "--height") options.height = std::atoi(argv[++i]);
        else if (i + 1 < argc && a == "--plants") g_farm.plantsPerField = std::max(0, std::atoi(argv[++i]));
        else if (a == "--no-ui") g_farm.interface = false;
        else if (a == "--no-shadows") g_farm.shadows = false;
        else if (i + 1 < argc && a == "--shadow-map") g_shadowMap = std::atoi(argv[++i]);
        else if (i + 1 < argc && a == "--screenshot") g_shot = argv[++i];
        else if (a == "--game-only") gameOnly = true;
        else {
            std::fprintf(stderr, "render_window_bench: unknown or incomplete option '%s'\n", a.c_str());
            return 2;
        }
    }
    Debug::SetQuiet(true);
    Result empty{}, farm{};
    if (!gameOnly) {
        if (!Run("empty frame (clear only)", Empty, options, frames, empty)) return 2;
        if (!Run("farm, driving view", Farm, options, frames, farm)) return 2;
        if (!Run("farm, overview (all 12 fields)", Overview, options, frames, farm)) return 2;
    }
    if (!Run("game farm, every field planted", GameFarm, options, frames, farm)) return 2;
    if (!Run("  the same, from the tractor", GameFarmDriving, options, frames, farm)) return 2;
    return 0;
}
