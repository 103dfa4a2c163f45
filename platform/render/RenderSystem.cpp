/*
 * Builds a render queue for each of the world's cameras, counts it into the frame's statistics and
 * hands it to the backend between BeginFrame and EndFrame. The cameras share one bounds cache.
 */
#include "platform/render/RenderSystem.h"

#include "platform/render/Camera.h"
#include "platform/render/InstancedMeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace engine {

RenderSystem::RenderSystem(World& world) : world_(world), backend_(std::make_unique<NullRenderBackend>()) {}

RenderSystem::~RenderSystem() {
    // Runs while backend_ and the other members still exist, since they are destroyed after this
    // body.
    if (onDestroy) onDestroy();
}

RenderSystem& RenderSystem::Attach(World& world) { return world.GetOrAddSystem<RenderSystem>(world); }

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // Null falls back to the null backend, so backend_ can be dereferenced unchecked.
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

void RenderSystem::RenderFrame() {
    stats_ = {};
    if (beforeFrame) beforeFrame();
    backend_->BeginFrame(world_);
    for (Camera* cam : Camera::AllIn(world_)) {
        RenderQueue q = BuildRenderQueue(world_, *cam, bounds_, shadowMapSize);
        stats_.cameras++;
        stats_.meshes += static_cast<int>(q.opaque.size() + q.transparent.size());
        for (const auto& d : q.instanced) stats_.instances += d.instances;
        for (const auto* p : q.particles) stats_.particles += p->particleCount();
        stats_.trails += static_cast<int>(q.trails.size());
        backend_->RenderCamera(world_, *cam, q);
    }
    if (interfacePass) interfacePass();
    backend_->EndFrame(world_);
    // Counts drawn frames, so the purge comes at 600, 1200 and so on.
    if (++frames_ % 600 == 0) bounds_.Purge();
}

} // namespace engine
