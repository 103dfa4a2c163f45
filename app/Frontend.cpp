/*
 * Connects the program to a desktop window: events come in, finished frames go out, and the time
 * between frames is measured. OpenWindow is the only way in and hands back the interface, so
 * callers never see the window class. It also gives the world a way to open links, but only once a
 * window exists.
 */
#include "app/Frontend.h"

#include <algorithm>
#include <chrono>

#include <SDL.h>

#include "platform/engine/Debug.h"
#include "platform/render/Window.h"

namespace app {
namespace {

class WindowFrontend final : public Frontend {
public:
    explicit WindowFrontend(std::unique_ptr<engine::Window> w) : window_(std::move(w)), last_(Clock::now()) {}

    bool PumpEvents() override { return window_->PumpEvents(); }
    void Present() override { window_->Present(); }

    double FrameTime(double fixed) override {
        auto now = Clock::now();
        double measured = std::chrono::duration<double>(now - last_).count();
        // Updated even when a fixed step is used, so a later measured frame does not count all the
        // time before it.
        last_ = now;
        if (fixed > 0) return fixed;
        // A stall (window dragged, debugger) must not become one huge step.
        return std::clamp(measured, 1.0 / 1000.0, 0.1);
    }

    bool Screenshot(const std::string& path, std::string& error) override { return window_->SaveScreenshot(path, error); }
    void ToggleFullscreen() override { window_->SetFullscreen(!window_->fullscreen()); }

private:
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<engine::Window> window_;
    Clock::time_point last_;
};

} // namespace

std::unique_ptr<Frontend> Frontend::OpenWindow(engine::World& world, int width, int height, std::string& error) {
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    auto window = engine::Window::Open(world, options, error);
    // Leaves early with the reason in `error`, before the world's openURL is touched.
    if (!window) return nullptr;
    // With a desktop, "open this address" goes to the browser.
    world.services.openURL = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) engine::Debug::LogWarning("cannot open " + engine::Debug::Echo(url) + ": " + SDL_GetError());
    };
    return std::make_unique<WindowFrontend>(std::move(window));
}

} // namespace app
