#include "platform/net/NetSystem.h"

#include "platform/engine/Debug.h"
#include "platform/net/NetRegistry.h"

namespace engine {

NetSystem::~NetSystem() {
    Leave();
}

bool NetSystem::Host(const std::string& address, std::uint16_t port, const NetConfig& config, const std::string& name,
                     std::uint32_t car, std::string& error) {
    if (Active()) {
        error = "a network session is already open";
        return false;
    }
    auto s = std::make_unique<NetSession>(NetRegistry::Schema());
    s->SetLoss(lossP_, lossSeed_);
    if (!s->Host(address, port, config, name, car, error)) return false;
    session_ = std::move(s);
    return true;
}

bool NetSystem::Join(const std::string& address, std::uint16_t port, const NetConfig& config, std::uint64_t token,
                     std::uint32_t car, const std::string& name, std::string& error) {
    if (Active()) {
        error = "a network session is already open";
        return false;
    }
    auto s = std::make_unique<NetSession>(NetRegistry::Schema());
    s->SetLoss(lossP_, lossSeed_);
    if (!s->Join(address, port, config, token, car, name, error)) return false;
    session_ = std::move(s);
    return true;
}

void NetSystem::SetLoss(double p, std::uint64_t seed) {
    lossP_ = p;
    lossSeed_ = seed;
    if (session_) session_->SetLoss(p, seed);
}

void NetSystem::Leave() {
    if (session_) session_->Leave();
    pendingScene_.clear();
}

void NetSystem::OnFrameBegin() {
    frameEvents_.clear();
    if (!session_) return;
    session_->Update();
    frameEvents_ = session_->TakeEvents();
    for (const auto& e : frameEvents_) {
        if (e.kind != NetEventKind::SceneChange) continue;
        if (!world_.LoadScene(e.text)) {
            Debug::LogError("net: the host switched to a scene this game does not have: \"" + e.text + "\"");
            session_->Leave();
            return;
        }
        pendingScene_ = e.text;
    }
}

void NetSystem::OnFrameEnd() {
    // The scene switch happens at the end of the frame that asked for it, before this.
    if (!pendingScene_.empty() && session_ && world_.activeScene().name == pendingScene_) {
        pendingScene_.clear();
        session_->SceneReady();
    }
}

} // namespace engine
