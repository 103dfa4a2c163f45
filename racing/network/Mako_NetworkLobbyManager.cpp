/*
 * Drives the multiplayer window: the button handlers start a session or a matchmaker request,
 * Update collects replies and session events, and ShowLobby redraws the window at the end of each
 * frame. With no matchmaker set, hosting and joining act on the session at once. With one,
 * HostMatch opens its session first and OnMatchCreate completes or undoes it, while JoinMatch
 * needs a list reply and then a join reply before it has a session. status_ carries the outcome of
 * these steps to the window.
 */
#include "racing/network/Mako_NetworkLobbyManager.h"

#include "platform/engine/Engine.h"
#include "platform/net/NetEnet.h"
#include "platform/net/NetMatchmaker.h"
#include "platform/net/NetSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "racing/garage/KitNames.h"
#include "racing/garage/Mako_GarageManager.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/StoredValues.h"
#include "racing/network/RacingNetwork.h"

namespace racing {

namespace {

constexpr double kHeartbeatSeconds = 2;

// Splits at the last colon, so "host:7777" gives "host" and 7777. Both outputs are written only
// after the port has passed its checks, so a failed call leaves the caller's values as they were.
bool SplitAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    // std::stoi throws on text that does not start with a number and on one too large for an int;
    // both count as a bad address.
    try {
        const int p = std::stoi(text.substr(colon + 1));
        if (p <= 0 || p > 65535) return false;
        port = static_cast<std::uint16_t>(p);
    } catch (...) {
        return false;
    }
    host = text.substr(0, colon);
    return true;
}

void SetText(engine::World& w, const char* name, const std::string& text) {
    if (engine::GameObject* go = w.Find(name))
        if (auto* t = go->GetComponent<engine::Text>()) t->text = text;
}

// A lobby button looks as usable as it is: one that would do nothing now is greyed.
void SetUsable(engine::World& w, const char* name, bool on) {
    if (engine::GameObject* go = w.Find(name))
        if (auto* b = go->GetComponent<engine::Button>()) b->interactable = on;
}

// The car this player races: the last one bought ("Vehicle Number"), not one only being looked at.
std::uint32_t ChosenCar() {
    const PlayableVehicles& pv = PlayableVehicles::Shared();
    return static_cast<std::uint32_t>(StoredValues::Index(keys::VehicleNumber, static_cast<int>(pv.vehicles.size())));
}

std::string PlayerName() {
    const std::string& n = PlayableVehicles::Shared().playerName;
    return n.empty() ? "Player" : n;
}

double Now() {
    // The steady clock cannot jump when the system time is changed, so heartbeat intervals stay
    // true. Its values are only good for comparing with each other.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

// Both are defined here because the header only forward-declares NetMatchClient, and the
// unique_ptr member needs the complete type to destroy it.
Mako_NetworkLobbyManager::Mako_NetworkLobbyManager() = default;
Mako_NetworkLobbyManager::~Mako_NetworkLobbyManager() = default;

engine::NetSystem& Mako_NetworkLobbyManager::Net() {
    engine::World& w = gameObject()->world();
    // Creates the session system on first use. OnDestroy and ShowLobby call GetSystem instead,
    // because they only want to know whether one exists.
    return w.GetOrAddSystem<engine::NetSystem>(w);
}

engine::NetConfig Mako_NetworkLobbyManager::Config() const {
    engine::NetConfig c;
    c.maxPlayers = maxPlayers;
    c.tickRate = tickRate;
    c.timeoutMs = timeoutMs;
    c.playScene = playScene;
    return c;
}

void Mako_NetworkLobbyManager::Awake() {
    // Only for reading; the whole-run records say which cars there are, so nothing here needs it.
    if (engine::GameObject* g = gameObject()->world().Find(kGarageManager))
        garageManager = engine::Ref<Mako_GarageManager>(g->GetComponent<Mako_GarageManager>());
}

bool Mako_NetworkLobbyManager::StartHost(std::uint64_t token) {
    engine::NetConfig c = Config();
    c.token = token;
    std::string err;
    // On failure status_ already holds the reason, so callers just return without setting a text
    // of their own.
    if (!Net().Host("0.0.0.0", static_cast<std::uint16_t>(port), c, PlayerName(), ChosenCar(), err)) {
        status_ = "Could not host: " + err;
        engine::Debug::LogError("racing: " + status_);
        return false;
    }
    return true;
}

void Mako_NetworkLobbyManager::HostMatch() {
    // creating_ covers the wait for the matchmaker's answer, so a second press cannot send another
    // request.
    if (Net().Active() || creating_) return;
    ready_ = false;
    if (matchmaker.empty()) {
        if (StartHost(0)) status_ = "Hosting on port " + std::to_string(Net().session()->Port());
        return;
    }
    // Listen first, so the match is listed with the port the host really has.
    if (!StartHost(0)) return;
    std::string host, err;
    std::uint16_t mmPort = 0;
    matchClient_ = std::make_unique<engine::NetMatchClient>();
    // A malformed address skips Connect. Either failure goes through OnMatchCreate, because the
    // session opened above has to be closed again.
    if (!SplitAddress(matchmaker, host, mmPort) || !matchClient_->Connect(host, mmPort, err)) {
        OnMatchCreate(false, description, {});
        return;
    }
    creating_ = true;
    status_ = "Creating the match...";
    matchClient_->Send(engine::netmsg::CreateMatch{description, Net().session()->Port(), static_cast<std::uint32_t>(maxPlayers)});
}

// Reached from a matchmaker reply in Update, and called directly with success false when the
// matchmaker cannot be reached or its connection fails.
void Mako_NetworkLobbyManager::OnMatchCreate(bool success, const std::string& extendedInfo,
                                              const engine::netmsg::MatchCreated& match) {
    creating_ = false;
    engine::Debug::Log("Network Manager OnMatchCreate " + engine::Debug::Echo(extendedInfo));
    if (!success) {
        engine::Debug::LogError("Create failed: " + engine::Debug::Echo(extendedInfo));
        status_ = "Create failed: the matchmaker did not take the match";
        // The session was listening before the matchmaker was asked, so a refusal has to end it
        // too.
        Net().Leave();
        matchClient_.reset();
        return;
    }
    // Kept because its ok flag, id and token are what the heartbeats and LeaveMatch's DestroyMatch
    // message depend on.
    matchInfo = match;
    // The session was started with token 0, since the match's token is only known from this reply.
    if (engine::NetSession* s = Net().session()) s->SetAccessToken(match.token);
    engine::Debug::Log("OnMatchCreate networkId: " + std::to_string(match.matchId));
    status_ = "Hosting match " + std::to_string(match.matchId) + " on port " + std::to_string(Net().session()->Port());
    nextHeartbeat_ = Now() + kHeartbeatSeconds;
}

void Mako_NetworkLobbyManager::OnServerConnect(std::uint32_t connId) {
    // Every host already caps packets at 1,500 bytes (the layer's limit for this traffic).
    engine::Debug::Log("racing: player " + std::to_string(connId) + " joined the lobby");
}

void Mako_NetworkLobbyManager::JoinMatch() {
    if (Net().Active()) return;
    ready_ = false;
    if (matchmaker.empty()) {
        std::string host = joinAddress, err;
        std::uint16_t p = static_cast<std::uint16_t>(port);
        // A port written in joinAddress wins over the port field: "host:9000" joins on 9000, while
        // plain "host" keeps the defaults set above.
        if (joinAddress.find(':') != std::string::npos && !SplitAddress(joinAddress, host, p)) {
            status_ = "Cannot join \"" + joinAddress + "\"";
            return;
        }
        if (!Net().Join(host, p, Config(), 0, ChosenCar(), PlayerName(), err)) status_ = "Cannot join: " + err;
        else status_ = "Joining " + host + ":" + std::to_string(p) + "...";
        return;
    }
    std::string host, err;
    std::uint16_t mmPort = 0;
    matchClient_ = std::make_unique<engine::NetMatchClient>();
    if (!SplitAddress(matchmaker, host, mmPort) || !matchClient_->Connect(host, mmPort, err)) {
        status_ = "Cannot reach the matchmaker";
        matchClient_.reset();
        return;
    }
    // Set until a join reply, an empty list or a failed connection arrives in Update; meanwhile
    // ShowLobby greys the Host and Join buttons.
    joiningViaMatchmaker_ = true;
    status_ = "Looking for a match...";
    matchClient_->Send(engine::netmsg::ListMatches{});
}

void Mako_NetworkLobbyManager::ToggleReady() {
    if (!Net().Active()) return;
    // The flag is this player's own copy, shown in the status line. HostMatch and JoinMatch clear
    // it, so a new session starts as not ready.
    ready_ = !ready_;
    Net().session()->SetReady(ready_);
}

void Mako_NetworkLobbyManager::LeaveMatch() {
    // matchInfo is filled only by a successful OnMatchCreate, so a player who has just joined
    // somebody else's match has nothing to destroy here.
    if (matchClient_ && matchInfo.ok) matchClient_->Send(engine::netmsg::DestroyMatch{matchInfo.matchId, matchInfo.token});
    // The client is destroyed on the next line, so this is its last update after being handed the
    // DestroyMatch message.
    if (matchClient_) matchClient_->Update();
    matchClient_.reset();
    matchInfo = {};
    Net().Leave();
    status_ = "Not connected";
}

void Mako_NetworkLobbyManager::OnDestroy() {
    // Leaving the garage this way ends the match; the peers hear why instead of waiting for a timeout.
    engine::World& w = gameObject()->world();
    if (auto* net = w.GetSystem<engine::NetSystem>(); net && net->Active()) LeaveMatch();
}

void Mako_NetworkLobbyManager::Update() {
    engine::NetSystem& net = Net();
    if (matchClient_) {
        matchClient_->Update();
        for (const auto& reply : matchClient_->TakeReplies()) {
            if (auto* c = std::get_if<engine::netmsg::MatchCreated>(&reply)) {
                OnMatchCreate(c->ok, c->description, *c);
            } else if (auto* l = std::get_if<engine::netmsg::MatchList>(&reply)) {
                if (l->matches.empty()) {
                    status_ = "No open match to join";
                    joiningViaMatchmaker_ = false;
                } else {
                    // Takes the first match listed, without offering a choice. The answer comes
                    // back as a MatchJoin reply, handled below.
                    matchClient_->Send(engine::netmsg::JoinMatch{l->matches.front().matchId});
                }
            } else if (auto* j = std::get_if<engine::netmsg::MatchJoin>(&reply)) {
                joiningViaMatchmaker_ = false;
                std::string err;
                if (!j->ok) status_ = "The match is gone";
                else if (!net.Join(engine::netenet::AddressText(j->address), j->port, Config(), j->token, ChosenCar(), PlayerName(), err))
                    status_ = "Cannot join: " + err;
                else status_ = "Joining the match...";
            }
        }
        // A lost matchmaker connection matters only while a create or join request is waiting.
        // Once the session is running it carries on without the matchmaker.
        if (matchClient_->failed() && (creating_ || joiningViaMatchmaker_)) {
            if (creating_) OnMatchCreate(false, description, {});
            else status_ = "Cannot reach the matchmaker";
            joiningViaMatchmaker_ = false;
            matchClient_.reset();
        }
    }
    if (matchClient_ && matchInfo.ok && net.Active() && Now() >= nextHeartbeat_) {
        // Counted from now rather than from the missed time, so a long stall causes one heartbeat
        // and not a burst: one due at 10 but sent at 13.5 puts the next at 15.5.
        nextHeartbeat_ = Now() + kHeartbeatSeconds;
        matchClient_->Send(engine::netmsg::Heartbeat{matchInfo.matchId, matchInfo.token,
                                                     static_cast<std::uint32_t>(net.session()->Players().size())});
    }
    for (const auto& e : net.FrameEvents()) {
        using K = engine::NetEventKind;
        if (e.kind == K::PlayerJoined) OnServerConnect(e.id);
        // The host is left out so that its "Hosting" line, with the port, is not overwritten.
        if (e.kind == K::Connected && !net.session()->IsServer()) status_ = "In the lobby";
        if (e.kind == K::Rejected || e.kind == K::Disconnected) status_ = "Not connected: " + e.text;
    }
    // Comes last so that the replies and events handled above show in the same frame.
    ShowLobby();
}

void Mako_NetworkLobbyManager::ShowLobby() {
    engine::World& w = gameObject()->world();
    engine::NetSystem* net = w.GetSystem<engine::NetSystem>();
    // Null unless a session is active, so the code below uses s alone to tell whether the player
    // is in one.
    engine::NetSession* s = net && net->Active() ? net->session() : nullptr;
    std::string line = status_;
    if (s && s->phase() == engine::NetSession::Phase::Lobby)
        line += " - " + std::to_string(s->Players().size()) + " of " + std::to_string(maxPlayers) + " players" +
                (ready_ ? ", you are ready" : "");
    SetText(w, "Lobby Status", line);
    std::string players;
    const PlayableVehicles& pv = PlayableVehicles::Shared();
    if (s)
        for (const auto& p : s->Players()) {
            // The index comes from the session's player list and may lie beyond this build's
            // vehicle names; such a car is shown by number, as in "car 12".
            const std::string car = p.car < pv.vehicleNames.size() ? pv.vehicleNames[p.car] : "car " + std::to_string(p.car);
            players += p.name + (p.connId == s->LocalConnId() ? " (you)" : "") + "  -  " + car + (p.ready ? "  -  READY" : "") + "\n";
        }
    SetText(w, "Lobby Players", players.empty() ? "Host a match or join one on your network." : players);
    const bool inLobby = s && s->phase() == engine::NetSession::Phase::Lobby;
    SetUsable(w, "Lobby Host", !s && !creating_ && !joiningViaMatchmaker_);
    SetUsable(w, "Lobby Join", !s && !creating_ && !joiningViaMatchmaker_);
    SetUsable(w, "Lobby Ready", inLobby);
    SetUsable(w, "Lobby Leave", s || matchClient_);
    SetText(w, "Lobby Address", matchmaker.empty() ? "Joins " + joinAddress + ":" + std::to_string(port) : "Matchmaker " + matchmaker);
}

} // namespace racing
