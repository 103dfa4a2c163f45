#pragma once
// Draws every enabled camera by depth, then the interface, at the render step of each frame.
// Without a window it runs the null backend: queues are still built (and counted) but nothing is
// sent to a GPU.
#include <functional>
#include <memory>

#include "platform/engine/World.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderQueue.h"

namespace engine {

struct RenderStats {
    int cameras = 0;
    int meshes = 0;     // opaque and transparent mesh draws
    int instances = 0;  // visible instances in instanced draws
    int particles = 0;
    int trails = 0;
};

class RenderSystem final : public WorldSystem {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    // The world's render system, added with the null backend when it has none.
    static RenderSystem& Attach(World& world);

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }

    // Called before the frame's first command (a window showing the frame before).
    std::function<void()> beforeFrame;
    // Drawn after every camera: the window's interface frame.
    std::function<void()> interfacePass;
    // Called when the system goes away (a window holding on to it lets go).
    std::function<void()> onDestroy;

    void OnRender() override {
        if (drawEveryFrame) RenderFrame();
    }
    // Off, the world is drawn only when RenderFrame is called: a run that shows itself now and then
    // plays its other frames without drawing them.
    bool drawEveryFrame = true;
    void OnSceneUnload() override { bounds_.Purge(); }
    // Draws the world as it is now (also used to redraw for a screenshot).
    void RenderFrame();
    const RenderStats& lastFrame() const { return stats_; }
    int shadowMapSize = 2048;

private:
    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    BoundsCache bounds_;
    RenderStats stats_;
    std::uint64_t frames_ = 0;
};

} // namespace engine
