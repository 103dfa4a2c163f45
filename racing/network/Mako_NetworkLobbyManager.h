#pragma once
// The garage's network lobby: hosts a match (through the matchmaker when one is set, else directly
// on `port`), joins one, marks the player ready and shows who is in the lobby in the multiplayer
// window. When everyone is ready the host switches the match to the network race. It lives on the
// "Network Manager" object, kept across loads; destroying it (leaving the garage through its reload)
// closes the session and tells the peers why.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/net/NetMessages.h"
#include "platform/net/NetSession.h"

namespace engine {
class NetMatchClient;
class NetSystem;
} // namespace engine

namespace racing {

class Mako_GarageManager;

class Mako_NetworkLobbyManager : public engine::Component {
public:
    engine::netmsg::MatchCreated matchInfo; // the match this host created
    engine::Ref<Mako_GarageManager> garageManager;

    // Set from data/racing/network.json by the template.
    std::string playScene = "Network Race";
    std::string joinAddress = "127.0.0.1";
    std::string matchmaker;  // "ADDRESS:PORT"; empty: host and join directly
    std::string description = "Street race";
    int port = 7777, maxPlayers = 8, tickRate = 30, timeoutMs = 5000;

    Mako_NetworkLobbyManager();
    ~Mako_NetworkLobbyManager() override;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnServerConnect(std::uint32_t connId);
    void OnMatchCreate(bool success, const std::string& extendedInfo, const engine::netmsg::MatchCreated& match);

    // The lobby window's buttons.
    void HostMatch();
    void JoinMatch();
    void ToggleReady();
    void LeaveMatch();

    // The status line the window shows.
    const std::string& status() const { return status_; }

private:
    engine::NetSystem& Net();
    engine::NetConfig Config() const;
    bool StartHost(std::uint64_t token);
    void ShowLobby();

    std::unique_ptr<engine::NetMatchClient> matchClient_;
    bool creating_ = false, joiningViaMatchmaker_ = false, ready_ = false;
    double nextHeartbeat_ = 0;
    std::string status_ = "Not connected";
};

} // namespace racing
