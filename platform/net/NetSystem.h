#pragma once
// The world's network session: serviced once a frame, it follows the host's scene switches (loads
// the scene, then reports it loaded so this process's car is spawned) and keeps the frame's events
// for the game's networked behaviours. One per world; it lives across scene loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/net/NetSession.h"

namespace engine {

class NetSystem : public WorldSystem {
public:
    explicit NetSystem(World& world) : world_(world) {}
    ~NetSystem() override;

    // With the process's registered behaviours (NetRegistry).
    bool Host(const std::string& address, std::uint16_t port, const NetConfig& config, const std::string& name,
              std::uint32_t car, std::string& error);
    bool Join(const std::string& address, std::uint16_t port, const NetConfig& config, std::uint64_t token,
              std::uint32_t car, const std::string& name, std::string& error);
    // Closes the session, telling the peers; its statistics stay readable.
    void Leave();

    // Drops this share of received datagrams in this and every later session (0 switches it off).
    void SetLoss(double p, std::uint64_t seed);

    // Makes the scene object of a spawned car (null: none). The system then gives it a
    // NetworkIdentity, tells its networked behaviours when it is this process's car and when values
    // arrive, and destroys it when the car goes or the session ends.
    using Spawner = std::function<GameObject*(World&, const NetObject&, bool local)>;
    void SetSpawner(Spawner s) { spawner_ = std::move(s); }
    GameObject* CarObject(std::uint32_t netId) const;

    // The open (or last closed) session; null before the first Host or Join.
    NetSession* session() const { return session_.get(); }
    bool Active() const { return session_ && session_->phase() != NetSession::Phase::Closed; }
    // What the session reported during this frame.
    const std::vector<NetEvent>& FrameEvents() const { return frameEvents_; }

    void OnFrameBegin() override;
    void OnFrameEnd() override;

private:
    World& world_;
    std::unique_ptr<NetSession> session_;
    std::vector<NetEvent> frameEvents_;
    std::string pendingScene_;
    void Spawn(std::uint32_t netId);
    void DestroyCars();
    void Dispatch(const NetEvent& e);

    Spawner spawner_;
    std::map<std::uint32_t, Ref<GameObject>> cars_;
    double lossP_ = 0;
    std::uint64_t lossSeed_ = 0;
};

} // namespace engine
