// tractorfarm: the game in a window, or headless for tests and automation.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FarmCommands.h"
#include "app/Frontend.h"
#include "app/MatchmakerTool.h"
#include "app/NetCommands.h"
#include "app/RaceCommands.h"
#include "app/Options.h"
#include "app/PrefsTool.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/PrefStore.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "scenes/SceneRegistry.h"

namespace {

// Runs either a named tool or the game itself, from command line to exit status. Options are
// parsed first, then a world gets its scenes, an optional window, sound, a preference store and
// service overrides before the first scene loads. The frame loop then steps the world until a
// script, a frame or time limit, the window, the world or a signal ends it. Signal handlers only
// set this flag, and the loop reads it between frames, so an interrupted run still reaches the
// final screenshot and clean-up below.
volatile std::sig_atomic_t g_interrupted = 0;

// Returns the exit status as well as printing, so a caller can return it straight away or, once
// clean-up is needed, keep it in a variable.
int Fail(const std::string& line) {
    std::cerr << "tractorfarm: " << line << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Tools are picked before option parsing and receive the arguments without their own name, so
    // their words never meet ParseOptions.
    if (!args.empty() && args[0] == "prefs") return app::RunPrefsTool({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "matchmaker") return app::RunMatchmaker({args.begin() + 1, args.end()});

    std::string error;
    auto parsed = app::ParseOptions(args, error);
    if (!parsed) return Fail(error);
    app::Options opt = *parsed;
    if (opt.help) {
        std::vector<std::pair<int, std::string>> sceneList;
        try {
            // A throwaway world, used only to read the scene names. If registration throws, the
            // usage text is still printed, with an empty list.
            engine::World names;
            scenes::RegisterAllScenes(names);
            sceneList = names.SceneList();
        } catch (const std::exception& e) {
            std::cerr << "tractorfarm: the scene list is not readable: " << e.what() << "\n";
        }
        std::cout << app::UsageText(sceneList);
        return 0;
    }

    app::CommandTable commands;
    app::RegisterCoreCommands(commands);
    app::RegisterUiCommands(commands);
    app::RegisterFarmCommands(commands);
    app::RegisterNetCommands(commands); // after the core: its net keeps online and offline
    app::RegisterRaceCommands(commands);
    std::optional<app::ScriptRunner> script;
    if (!opt.script.empty()) {
        // Loaded before the world and the window exist, so a script that does not load ends the
        // run without opening either.
        script = app::ScriptRunner::Load(opt.script, commands, error);
        if (!script) return Fail(error);
    }

    engine::World world;
    world.GetOrAddSystem<engine::InputSystem>();
    scenes::RegisterAllScenes(world);
    int sceneIndex = 0;
    if (!opt.scene.empty()) {
        // A value that parses as an integer is taken as the scene index, and only otherwise looked
        // up as a name. HasScene then checks the result of both routes.
        if (!app::ParseInt(opt.scene, sceneIndex)) sceneIndex = world.SceneIndexOf(opt.scene);
        if (!world.HasScene(sceneIndex)) return Fail("no scene \"" + opt.scene + "\"");
    }

    std::unique_ptr<app::Frontend> frontend;
    if (!opt.headless) {
        frontend = app::Frontend::OpenWindow(world, opt.width, opt.height, error);
        if (!frontend) return Fail(error + " (run with --headless to play without a window)");
    }

    // Headless runs mix into nothing; a missing sound device is logged and the game stays silent.
    engine::AudioSystem::Attach(world, !opt.headless);

    // The store is owned here while PlayerPrefs gets a plain pointer, so it has to be withdrawn
    // before main returns.
    auto store = engine::PrefStore::OpenFile(opt.prefsPath.empty() ? engine::PrefStore::DefaultPath() : opt.prefsPath);
    engine::PlayerPrefs::Use(store.get());

    // The service overrides go in before LoadScene, so the first scene is already built under
    // them.
    if (!opt.now.empty()) {
        world.services.clock = std::make_unique<engine::SteppedWallClock>(*engine::DateTime::Parse(opt.now));
    }
    if (opt.seed) world.services.random.Seed(*opt.seed);
    if (opt.offline) world.services.network = engine::NetworkReachability::NotReachable;
    if (opt.noAds) world.services.advertsAvailable = false;
    // The graphics tier goes by the memory size: the machine's, or the one asked for.
    if (opt.memoryMB > 0) world.services.system.systemMemorySize = opt.memoryMB;
    else if (const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE); pages > 0 && page > 0)
        world.services.system.systemMemorySize = static_cast<int>(std::min<long long>(
            static_cast<long long>(pages) * page / (1024 * 1024), 1 << 30));

    std::signal(SIGINT, [](int) { g_interrupted = 1; });
    std::signal(SIGTERM, [](int) { g_interrupted = 1; });

    app::ScriptHost host;
    // std::endl flushes each line, so a process reading the output through a pipe gets it at once.
    host.out = [](const std::string& line) { std::cout << line << std::endl; };
    if (frontend) {
        host.screenshot = [&](const std::string& path, std::string& err) { return frontend->Screenshot(path, err); };
        host.toggleFullscreen = [&] { frontend->ToggleFullscreen(); };
    }

    world.LoadScene(sceneIndex);
    world.Step(0.f); // the boot frame: builds the first scene

    // The boot step is in neither count: a limit of 10 frames means 10 steps after it. Negative
    // limits mean no limit.
    long long frames = 0;
    double elapsed = 0;
    // --realtime: a headless frame of dt takes dt of wall-clock time, so network timeouts and peers
    // see the game at its real pace.
    const auto paceStart = std::chrono::steady_clock::now();
    int status = 0;
    while (!g_interrupted && !world.quitRequested) {
        if (script) {
            auto s = script->BeforeFrame(world, host);
            if (s == app::ScriptRunner::Status::Failed) {
                // Leaves the loop instead of returning, so the preference store is still detached
                // below.
                status = Fail(script->error());
                break;
            }
            if (s == app::ScriptRunner::Status::Quit) break;
            // A finished script ends the run only when no frame or time limit was given; otherwise
            // the game plays on to that limit.
            if (s == app::ScriptRunner::Status::Finished && opt.frames < 0 && opt.seconds < 0) break;
        }
        if (opt.frames >= 0 && frames >= opt.frames) break;
        // The small margin absorbs rounding: ten steps of 0.1 add up to just under 1.0 and would
        // otherwise let an eleventh frame run.
        if (opt.seconds >= 0 && elapsed + 1e-9 >= opt.seconds) break;
        double dt = opt.dt;
        if (frontend) {
            if (!frontend->PumpEvents()) break;
            dt = frontend->FrameTime(opt.dtGiven ? opt.dt : -1.0);
        }
        world.Step(static_cast<float>(dt));
        if (frontend) frontend->Present();
        ++frames;
        elapsed += dt;
        // Sleeps to a due time counted from the start, not for dt, so delays do not pile up: with
        // dt 0.02, frame 50 is due one second after paceStart.
        if (!frontend && opt.realtime)
            std::this_thread::sleep_until(paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(elapsed)));
        if (script) script->AfterFrame(dt, host);
    }

    if (status == 0 && !opt.screenshot.empty()) {
        if (!frontend) {
            std::cout << app::kScreenshotNeedsWindow << std::endl;
        } else if (!frontend->Screenshot(opt.screenshot, error)) {
            status = Fail(error);
        }
    }
    // Locals are destroyed in reverse order, so the store goes before the frontend and the world;
    // detaching it first keeps their destructors from reaching a dead store.
    engine::PlayerPrefs::Use(nullptr);
    return status;
}
