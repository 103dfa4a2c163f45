#include "platform/render/Window.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cstdlib>

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "platform/engine/Debug.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screenshot.h"
#include "platform/render/SdlInput.h"
#include "platform/ui/UiDrawer.h"

namespace engine {
namespace {
// ImGui and the GL state are process-wide: one window at a time.
bool g_windowOpen = false;
// Plain linear filtering with the wrapping every uploaded picture has, for interface draws that
// never reach a smaller mip level (the interface draws no render targets as pictures).
GLuint g_plainSampler = 0;

void InterfaceSampling(const ImDrawList*, const ImDrawCmd* cmd) {
    glBindSampler(0, cmd->UserCallbackData ? g_plainSampler : 0);
}
} // namespace

struct Window::Impl {
    World* world = nullptr;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlBackend* backend = nullptr; // owned by the world's RenderSystem
    RenderSystem* system = nullptr;
    bool imgui = false;
    bool gamepads = false;
    bool owner = false; // this is the open window (not one that failed half way)
    bool focused = true;
    bool fullscreen = false;
    // On a software rasteriser the swap waits for its threads to finish the frame. Present hands
    // the frame over and the swap happens when the next frame starts drawing, so the game's update
    // runs while the rasteriser finishes the last frame.
    bool deferSwap = false, swapPending = false;
    void SwapPending() {
        if (!swapPending) return;
        swapPending = false;
        SDL_GL_SwapWindow(window);
    }
    SdlInput input;
    UiFonts fonts;
    InterfaceDrawer drawer; // replaces the interface model when set
    std::string shownTitle;

    SdlInput::Surface Surface() const {
        SdlInput::Surface s;
        SDL_GetWindowSize(window, &s.windowWidth, &s.windowHeight);
        SDL_GL_GetDrawableSize(window, &s.drawableWidth, &s.drawableHeight);
        return s;
    }

    void SyncScreen() {
        int w = 1, h = 1;
        SDL_GL_GetDrawableSize(window, &w, &h);
        if (world) {
            world->services.screen.width = std::max(1, w);
            world->services.screen.height = std::max(1, h);
            world->services.screen.fullScreen = fullscreen;
        }
        if (backend) backend->SetFramebufferSize(w, h);
    }

    // The game sets the title through its screen info; the window only follows changes.
    void SyncTitle() {
        if (!world || world->services.screen.title.empty() || world->services.screen.title == shownTitle) return;
        shownTitle = world->services.screen.title;
        SDL_SetWindowTitle(window, shownTitle.c_str());
    }

    void InterfaceFrame() {
        if (!imgui) return;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        if (drawer) drawer(ImGui::GetForegroundDrawList());
        else if (world) DrawInterface(*world, ImGui::GetForegroundDrawList(), fonts);
        ImGui::Render();
        int w = 1, h = 1;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    std::string CreateSurface(const WindowOptions& options);
    void StartInterface();
    void AttachTo(World& world, std::unique_ptr<GlBackend> backend);

    void SetMode(bool on, int width, int height) {
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Debug::LogWarning(std::string("window: full screen could not be changed: ") + SDL_GetError());
            return;
        }
        if (!on && width > 0 && height > 0) SDL_SetWindowSize(window, width, height);
        fullscreen = on;
        SyncScreen();
    }

    void Detach() {
        // The world's render system is going away (or the window is): stop using each other.
        if (world) world->services.setScreenMode = nullptr;
        if (system) {
            system->beforeFrame = nullptr;
            system->interfacePass = nullptr;
            system->onDestroy = nullptr;
        }
        system = nullptr;
        backend = nullptr;
        world = nullptr;
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

namespace {

// Every failure to open reads "cannot open a window: WHY", most with the way out.
std::unique_ptr<Window> Refused(std::string& error, const std::string& why, bool suggestHeadless = true) {
    error = "cannot open a window: " + why + (suggestHeadless ? "; run with --headless" : "");
    return nullptr;
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Starts SDL's video on a driver someone can see; the driver's name, or empty with `reason`.
std::string StartVideo(std::string& reason) {
    // SDL would otherwise catch Ctrl-C for itself and the app could not stop.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool explicitDriver = EnvSet("SDL_VIDEODRIVER");
    // Without a desktop session only the console can show a window; asking SDL to probe the
    // rest prints unrelated errors.
    const bool desktop = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
    if (!explicitDriver && !desktop) SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
    // An X session alone: a moment's failure to connect must not send SDL off to other drivers.
    if (!explicitDriver && EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Connecting to an X server can fail for a moment when clients come and go quickly; try a
    // few times before calling the display missing.
    std::string driver;
    for (int attempt = 0; attempt < (desktop ? 4 : 1); ++attempt) {
        if (attempt > 0) SDL_Delay(50);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            reason = SDL_GetError();
            continue;
        }
        driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        // SDL falls back to drivers nobody can see; only use them when asked to by name.
        if (explicitDriver || (driver != "offscreen" && driver != "dummy")) break;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        reason.clear();
        driver.clear();
    }
    return driver;
}

// Loads the OpenGL functions of the current context and checks it is 3.3 or later; "" when fine.
std::string LoadOpenGL() {
    glewExperimental = GL_TRUE;
    GLenum glew = glewInit();
    // GLEW may report a missing GLX display under EGL while the functions still load.
    if (glew != GLEW_OK && !glCreateShader)
        return std::string("OpenGL functions could not be loaded (") + reinterpret_cast<const char*>(glewGetErrorString(glew)) + ")";
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33)
        return "OpenGL 3.3 is not available (the driver offers " + std::to_string(major) + "." + std::to_string(minor) + ")";
    return "";
}

} // namespace

// The SDL window and its OpenGL 3.3 core context; "" when both are up.
std::string Window::Impl::CreateSurface(const WindowOptions& o) {
    options = o;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    fullscreen = o.fullscreen;
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(64, o.width),
                              std::max(64, o.height), flags);
    if (!window) return SDL_GetError();
    context = SDL_GL_CreateContext(window);
    if (!context) return std::string("OpenGL 3.3 is not available (") + SDL_GetError() + ")";
    SDL_GL_MakeCurrent(window, context);
    return "";
}

// Dear ImGui on this window, drawing the interface through the backend's textures.
void Window::Impl::StartInterface() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    fonts = LoadUiFonts();
    Impl* self = this;
    fonts.textureId = [self](const Texture2D& t) {
        return self->backend ? reinterpret_cast<void*>(self->backend->TextureHandle(t)) : nullptr;
    };
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    glGenSamplers(1, &g_plainSampler);
    glSamplerParameteri(g_plainSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(g_plainSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(g_plainSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(g_plainSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    fonts.sampling = &InterfaceSampling;
    imgui = true;
}

// The world draws through this window from now on: its render system gets the backend.
void Window::Impl::AttachTo(World& w, std::unique_ptr<GlBackend> owned) {
    backend = owned.get();
    world = &w;
    w.GetOrAddSystem<InputSystem>();
    system = &RenderSystem::Attach(w);
    system->SetBackend(std::move(owned));
    Impl* impl = this;
    system->beforeFrame = [impl] { impl->SwapPending(); };
    system->interfacePass = [impl] { impl->InterfaceFrame(); };
    system->onDestroy = [impl] { impl->Detach(); };
    // The game's full-screen key and the window's F11 both come here.
    w.services.setScreenMode = [impl](bool on, int width, int height) { impl->SetMode(on, width, height); };
    SyncScreen();
    std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A software rasteriser spends a fifth of its frame on a 2048 shadow map; 1024 looks nearly
    // the same at the default shadow distance.
    if (renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos) {
        system->shadowMapSize = 1024;
        backend->shadowInterval = 2;
        deferSwap = true;
    }
}

std::unique_ptr<Window> Window::Open(World& world, const WindowOptions& options, std::string& error) {
    if (g_windowOpen) return Refused(error, "one is already open", false);
    std::string reason;
    if (StartVideo(reason).empty())
        return Refused(error, "no display available" + (reason.empty() ? std::string() : " (" + reason + ")"));
    // From here the window's destructor undoes whatever was started.
    std::unique_ptr<Window> w(new Window());
    Impl& s = *w->impl_;
    s.gamepads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!s.gamepads) Debug::Log(std::string("window: no game pad support: ") + SDL_GetError());
    if (std::string why = s.CreateSurface(options); !why.empty()) return Refused(error, why);
    if (std::string why = LoadOpenGL(); !why.empty()) return Refused(error, why);
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    auto backend = std::make_unique<GlBackend>();
    if (!backend->ok()) return Refused(error, backend->error(), false);
    s.backend = backend.get();
    s.StartInterface();
    s.AttachTo(world, std::move(backend));
    g_windowOpen = true;
    s.owner = true;
    Debug::Log(std::string("window: ") + std::to_string(w->width()) + "x" + std::to_string(w->height()) + ", " +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

Window::~Window() {
    Impl& s = *impl_;
    if (s.context) SDL_GL_MakeCurrent(s.window, s.context);
    // GPU objects must go while the context still exists.
    if (s.system) {
        RenderSystem* sys = s.system;
        s.Detach();
        sys->SetBackend(nullptr);
    }
    if (s.imgui) {
        if (g_plainSampler) glDeleteSamplers(1, &g_plainSampler);
        g_plainSampler = 0;
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.input.Close();
    if (s.gamepads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (s.owner) g_windowOpen = false;
}

bool Window::PumpEvents() {
    Impl& s = *impl_;
    bool open = true;
    s.input.BeginEvents();
    SdlInput::Surface surface = s.Surface();
    auto handle = [&](const SDL_Event& e) {
        if (s.imgui) ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(s.window)) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                s.SyncScreen();
                surface = s.Surface();
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) s.focused = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.focused = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
                if (s.world) ToggleFullScreen(s.world->services);
                else s.SetMode(!s.fullscreen, 1280, 720);
            }
            break;
        default: break;
        }
        s.input.Handle(e, surface);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // Paused in the background: wait here until the window comes back or closes, showing the
    // last frame meanwhile.
    if (open && s.options.pauseOnFocusLoss && !s.focused) s.SwapPending();
    while (open && s.options.pauseOnFocusLoss && !s.focused) {
        if (SDL_WaitEventTimeout(&e, 250)) handle(e);
    }
    s.input.EndEvents();
    s.SyncTitle();
    return open;
}

void Window::Present() {
    Impl& s = *impl_;
    s.SwapPending(); // a frame not yet shown goes first
    if (!s.deferSwap) {
        SDL_GL_SwapWindow(s.window);
        return;
    }
    glFlush();
    s.swapPending = true;
}

bool Window::SaveScreenshot(const std::string& path, std::string& error) {
    Impl& s = *impl_;
    if (!s.system || !s.backend) {
        error = "screenshot: the window has no world to draw";
        return false;
    }
    // The back buffer is undefined after a swap, so draw the current state again and read it
    // before it is ever shown.
    s.system->RenderFrame();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!s.backend->ReadBackBuffer(w, h, rgba)) {
        error = "screenshot: the frame could not be read back";
        return false;
    }
    return Screenshot::WritePng(path, w, h, rgba, error);
}

int Window::width() const {
    int w = 1, h = 1;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}
int Window::height() const {
    int w = 1, h = 1;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}
bool Window::focused() const { return impl_->focused; }
bool Window::fullscreen() const { return impl_->fullscreen; }

void Window::SetFullscreen(bool on) {
    // Leaving full screen gives the same 1280 x 720 window as the full-screen key.
    impl_->SetMode(on, 1280, 720);
}

void Window::SetInterfaceDrawer(InterfaceDrawer drawer) { impl_->drawer = std::move(drawer); }

void* Window::ImGuiTexture(const TexturePtr& texture) {
    if (!impl_->backend) return nullptr;
    return reinterpret_cast<void*>(impl_->backend->TextureHandle(texture));
}

} // namespace engine
