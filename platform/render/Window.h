#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, the renderer and Dear ImGui (the
// interface draws into ImGui's foreground list). The app's loop:
//   Open -> while (PumpEvents()) { world.Step(dt); Present(); }
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Texture2D.h"

struct ImDrawList;

namespace engine {

class World;

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Tractor Farm";
    // Hold the game still while the window is in the background.
    bool pauseOnFocusLoss = false;
};

class Window {
public:
    // Null with a one-line `error` when there is no display or no OpenGL 3.3. Also attaches the
    // world's RenderSystem (OpenGL backend) and InputSystem.
    static std::unique_ptr<Window> Open(World& world, const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Feeds this frame's events to engine::Input; false once the user closed the window.
    bool PumpEvents();
    void Present();
    // Draws the world as it is now and writes it as a PNG.
    bool SaveScreenshot(const std::string& path, std::string& error);

    int width() const;   // drawable pixels
    int height() const;
    bool focused() const;
    bool fullscreen() const;
    void SetFullscreen(bool on);

    // By default the world's interface model is drawn after every camera; a drawer set here
    // draws instead (tools, demos). An empty one restores the interface model.
    using InterfaceDrawer = std::function<void(ImDrawList*)>;
    void SetInterfaceDrawer(InterfaceDrawer drawer);

    // A texture id ImGui can draw (0 when the texture cannot be shown).
    void* ImGuiTexture(const TexturePtr& texture);

    struct Impl;

private:
    Window();
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
