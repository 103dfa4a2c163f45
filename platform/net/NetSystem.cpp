/*
 * Runs the network session inside the world's frame and keeps one scene object per networked car.
 * At frame begin the session is updated and its events are taken in order: a scene change is
 * handled on the spot, the rest go to Dispatch, which creates cars, destroys them or passes
 * changed values to their behaviours. At frame end a requested scene that has become active is
 * reported back to the session. The car map is keyed by net id and emptied on a scene change, on
 * leaving and once the session is closed.
 */
#include "platform/net/NetSystem.h"

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkIdentity.h"
#include "platform/net/NetRegistry.h"

namespace engine {

NetSystem::~NetSystem() {
    // The world is going with its objects; only the peers need telling.
    if (session_) session_->Leave();
}

bool NetSystem::Host(const std::string& address, std::uint16_t port, const NetConfig& config, const std::string& name,
                     std::uint32_t car, std::string& error) {
    if (Active()) {
        error = "a network session is already open";
        return false;
    }
    // Built in a local and moved into session_ only on success, so a failed attempt leaves the
    // last closed session in place. Loss and registered behaviours are set before the session
    // opens.
    auto s = std::make_unique<NetSession>(NetRegistry::Schema());
    s->SetLoss(lossP_, lossSeed_);
    NetRegistry::SetUp(*s);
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
    NetRegistry::SetUp(*s);
    if (!s->Join(address, port, config, token, car, name, error)) return false;
    session_ = std::move(s);
    return true;
}

void NetSystem::SetLoss(double p, std::uint64_t seed) {
    // Remembered here because Host and Join each make a new session and hand it these values.
    lossP_ = p;
    lossSeed_ = seed;
    if (session_) session_->SetLoss(p, seed);
}

void NetSystem::Leave() {
    if (session_) session_->Leave();
    // Without this, a scene that becomes active after leaving would still be reported as ready.
    pendingScene_.clear();
    DestroyCars();
}

GameObject* NetSystem::CarObject(std::uint32_t netId) const {
    auto it = cars_.find(netId);
    return it == cars_.end() ? nullptr : it->second.get();
}

void NetSystem::Spawn(std::uint32_t netId) {
    const NetObject* o = session_->Find(netId);
    // A second spawn for the same id is ignored, so a car never gets two objects.
    if (!o || !spawner_ || cars_.count(netId)) return;
    const bool local = session_->IsLocal(netId);
    GameObject* go = spawner_(world_, *o, local);
    if (!go) return;
    auto* id = go->GetComponent<NetworkIdentity>();
    if (!id) id = go->AddComponent<NetworkIdentity>();
    // Filled in before any callback, because the behaviours find their net id and session through
    // this component.
    id->netId = o->netId;
    id->owner = o->owner;
    id->car = o->car;
    cars_[netId] = Ref<GameObject>(go);
    if (local)
        for (auto* b : go->GetComponentsInChildren<NetworkBehaviour>(true)) b->OnStartLocalPlayer();
    // Values that arrived with the spawn reach the behaviours like any later change.
    for (auto* b : go->GetComponentsInChildren<NetworkBehaviour>(true)) b->OnValuesChanged(~0u);
}

void NetSystem::DestroyCars() {
    for (auto& [id, ref] : cars_)
        if (ref) world_.Destroy(ref.get());
    cars_.clear();
}

void NetSystem::Dispatch(const NetEvent& e) {
    switch (e.kind) {
    case NetEventKind::Spawned: Spawn(e.id); break;
    case NetEventKind::Despawned: {
        auto it = cars_.find(e.id);
        if (it == cars_.end()) break;
        if (it->second) world_.Destroy(it->second.get());
        cars_.erase(it);
        break;
    }
    case NetEventKind::ValuesChanged: {
        GameObject* go = CarObject(e.id);
        // Values for a car with no object are dropped here; Spawn later announces all fields at
        // once with a full mask.
        if (!go) break;
        for (auto* b : go->GetComponentsInChildren<NetworkBehaviour>(true))
            if (b->behaviourIndex() == static_cast<int>(e.behaviour)) b->OnValuesChanged(e.mask);
        break;
    }
    default: break;
    }
}

void NetSystem::OnFrameBegin() {
    // Cleared before the session check, so events never outlast their frame even when nothing is
    // open.
    frameEvents_.clear();
    if (!session_) return;
    session_->Update();
    frameEvents_ = session_->TakeEvents();
    for (const auto& e : frameEvents_) {
        if (e.kind == NetEventKind::SceneChange) {
            DestroyCars(); // the scene they live in is going
            if (!world_.LoadScene(e.text)) {
                Debug::LogError("net: the host switched to a scene this game does not have: \"" + Debug::Echo(e.text) + "\"");
                session_->Leave();
                // The remaining events of this frame are not dispatched, since their scene cannot
                // be loaded.
                return;
            }
            pendingScene_ = e.text;
            continue;
        }
        Dispatch(e);
    }
    if (session_->phase() == NetSession::Phase::Closed && !cars_.empty()) DestroyCars();
}

void NetSystem::OnFrameEnd() {
    // The scene switch happens at the end of the frame that asked for it, before this.
    if (!pendingScene_.empty() && session_ && world_.activeScene().name == pendingScene_) {
        // Cleared first, so each scene switch is reported once.
        pendingScene_.clear();
        session_->SceneReady();
    }
}

} // namespace engine
