#pragma once
#include <memory>
#include <string>

#include "platform/engine/World.h"

namespace app {

// The windowed side of the program: events in, frames out, screenshots.
class Frontend {
public:
    virtual ~Frontend() = default;
    // Null with a one-line reason when no window can be had.
    static std::unique_ptr<Frontend> OpenWindow(engine::World& world, int width, int height, std::string& error);

    virtual bool PumpEvents() = 0; // false when the player closed the window
    virtual void Present() = 0;
    // Seconds the next frame should step: `fixed` when above 0, else measured wall time.
    virtual double FrameTime(double fixed) = 0;
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
    // F11: full screen on and off.
    virtual void ToggleFullscreen() = 0;
};

} // namespace app
