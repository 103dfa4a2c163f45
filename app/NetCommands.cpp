// Automation of networked matches: one process hosts, others join, scripts wait for players and
// cars with deadlines and print what the session counted.
#include "app/NetCommands.h"

#include <limits>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Engine.h"
#include "platform/net/NetSystem.h"
#include "platform/render/Material.h"
#include "racing/network/Mako_BrakeLight.h"
#include "racing/network/Mako_NetworkWheels.h"
#include "racing/network/Mako_SyncData.h"

namespace app {

namespace {

using Args = std::vector<std::string>;

// Splits at the last colon, so a host may contain colons itself: "::1:7777" gives host "::1" and
// port 7777. An empty host is refused, but port 0 passes and is left to the caller to judge. The
// outputs are written only on success.
bool SplitAddress(const std::string& text, std::string& host, std::uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int p = -1;
    if (!ParseInt(text.substr(colon + 1), p) || p < 0 || p > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<std::uint16_t>(p);
    return true;
}

// "key=value" options after the address.
struct Options {
    std::map<std::string, std::string> values;
    std::string Get(const std::string& k, const std::string& fallback) const {
        auto it = values.find(k);
        return it == values.end() ? fallback : it->second;
    }
    // Gives the fallback for an option that was not set. The result of ParseLong is not looked at
    // because ReadOptions has already checked the numeric options.
    long long Number(const std::string& k, long long fallback) const {
        long long v = fallback;
        auto it = values.find(k);
        if (it != values.end()) ParseLong(it->second, v);
        return v;
    }
};

// "" when every option is known and its number in range.
std::string ReadOptions(const Args& a, size_t from, const std::map<std::string, std::pair<long long, long long>>& known,
                        Options& out) {
    for (size_t i = from; i < a.size(); ++i) {
        // The first '=' divides key from value, so "name=a=b" keeps "a=b" as the name. If a key is
        // given twice, the later value replaces the earlier one.
        const size_t eq = a[i].find('=');
        if (eq == std::string::npos) return "\"" + a[i] + "\" is not KEY=VALUE";
        const std::string k = a[i].substr(0, eq), v = a[i].substr(eq + 1);
        auto it = known.find(k);
        if (it == known.end()) return "unknown option \"" + k + "\"";
        // A range whose first number is not above its second is a numeric option and is checked
        // here. {kText, kNoRange} is {1, 0}, deliberately reversed, so text options skip the
        // check. A real range must therefore never be written backwards.
        if (it->second.first <= it->second.second) {
            long long n = 0;
            if (!ParseLong(v, n) || n < it->second.first || n > it->second.second)
                return k + " wants " + std::to_string(it->second.first) + " to " + std::to_string(it->second.second);
        }
        out.values[k] = v;
    }
    return "";
}

constexpr long long kText = 1, kNoRange = 0; // a {kText, kNoRange} range: any text
const std::map<std::string, std::pair<long long, long long>> kHostOptions = {
    {"players", {1, 16}}, {"start", {1, 16}}, {"car", {0, 255}}, {"tick", {1, 240}}, {"timeout", {100, 60000}},
    {"token", {0, std::numeric_limits<long long>::max()}}, {"scene", {kText, kNoRange}}, {"name", {kText, kNoRange}}};
// A joining player may not set players, start, tick or scene; those belong to the host and are
// reported here as unknown options.
const std::map<std::string, std::pair<long long, long long>> kJoinOptions = {
    {"car", {0, 255}}, {"timeout", {100, 60000}}, {"token", {0, std::numeric_limits<long long>::max()}},
    {"name", {kText, kNoRange}}};

// Starts from NetConfig's own defaults and passes each one as the fallback, so an option left out
// keeps the engine's value. Token falls back to 0 and scene to empty text. The car and the
// player's name are not part of the config; Run reads them itself.
engine::NetConfig ConfigFrom(const Options& o) {
    engine::NetConfig c;
    c.maxPlayers = static_cast<int>(o.Number("players", c.maxPlayers));
    c.minPlayersToStart = static_cast<int>(o.Number("start", c.minPlayersToStart));
    c.tickRate = static_cast<int>(o.Number("tick", c.tickRate));
    c.timeoutMs = static_cast<int>(o.Number("timeout", c.timeoutMs));
    c.token = static_cast<std::uint64_t>(o.Number("token", 0));
    c.playScene = o.Get("scene", "");
    return c;
}

// The network system is created on first use, so any command that reaches this may be the one that
// adds it to the world.
engine::NetSystem& Net(ScriptContext& c) { return c.world.GetOrAddSystem<engine::NetSystem>(c.world); }

// Commands that need a session go through here, so they fail with the same message until a host or
// join line has run.
engine::NetSession* Session(ScriptContext& c, std::string& err) {
    engine::NetSession* s = Net(c).session();
    if (!s) err = "no network session (net host or net join first)";
    return s;
}

const char* PhaseName(engine::NetSession::Phase p) {
    switch (p) {
    case engine::NetSession::Phase::Idle: return "idle";
    case engine::NetSession::Phase::Connecting: return "connecting";
    case engine::NetSession::Phase::Lobby: return "lobby";
    case engine::NetSession::Phase::Playing: return "playing";
    case engine::NetSession::Phase::Closed: return "closed";
    }
    // Reached only by a value outside the cases above. The switch has no default, which lets a
    // compiler warn when a new phase is not listed.
    return "?";
}

// A net line as parsed at load.
struct Call {
    // Which fields are filled depends on the first word: host, port and options for host and join;
    // number and count for loss; count and seconds for wait. The raw arguments are kept because
    // Run branches on them again.
    Args a;
    std::string host;
    std::uint16_t port = 0;
    Options options;
    double number = 0, seconds = 0;
    long long count = 0;
};

// Tests a line at load and stores its parsed values in `call`; an empty result means it is
// accepted. Run trusts this and indexes the arguments without size checks, so a new subcommand
// needs a branch in both.
std::string Check(const Args& a, Call& call) {
    call.a = a;
    const std::string& v = a[0];
    if (v == "online" || v == "offline" || v == "stats" || v == "cars" || v == "leave") return a.size() == 1 ? "" : "net " + v + " takes no more arguments";
    if (v == "host" || v == "join") {
        if (a.size() < 2 || !SplitAddress(a[1], call.host, call.port)) return "net " + v + " wants ADDRESS:PORT";
        // Only join refuses port 0: a host may listen on a port picked for it, but a player has to
        // know which one to reach.
        if (v == "join" && call.port == 0) return "net join wants the host's port";
        return ReadOptions(a, 2, v == "host" ? kHostOptions : kJoinOptions, call.options);
    }
    // The bare word is accepted and later counts as "on".
    if (v == "ready") return a.size() == 1 || (a.size() == 2 && (a[1] == "on" || a[1] == "off")) ? "" : "net ready wants on or off";
    if (v == "start") return a.size() == 2 ? "" : "net start wants a SCENE";
    if (v == "loss") {
        // The size is tested first, so the arguments read after it exist. `net loss 0.1 42` stores
        // number = 0.1 and count = 42, the seed.
        if (a.size() != 3 || !ParseDouble(a[1], call.number) || call.number < 0 || call.number > 1 ||
            !ParseLong(a[2], call.count) || call.count < 0)
            return "net loss wants a share from 0 to 1 and a SEED";
        return "";
    }
    if (v == "wait") {
        // The closed form has one argument fewer than the other two, as it has nothing to count.
        // In all three the time must be above 0, while a count of 0 is allowed, for example to
        // wait until no cars are left.
        if (a.size() == 3 && a[1] == "closed")
            return ParseDouble(a[2], call.seconds) && call.seconds > 0 ? "" : "net wait closed wants SECONDS";
        if (a.size() == 4 && (a[1] == "players" || a[1] == "cars"))
            return ParseLong(a[2], call.count) && call.count >= 0 && ParseDouble(a[3], call.seconds) && call.seconds > 0
                       ? ""
                       : "net wait " + a[1] + " wants N SECONDS";
        return "net wait wants players N SECONDS, cars N SECONDS or closed SECONDS";
    }
    return "net wants online, offline, host, join, ready, start, wait, stats, cars, loss or leave";
}

bool Run(ScriptContext& c, const Call& call, std::string& err) {
    const Args& a = call.a;
    const std::string& v = a[0];
    // These two and host or join are handled before the session lookup below, because they must
    // work when there is no session yet.
    if (v == "online" || v == "offline") {
        c.world.services.network = v == "online" ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                 : engine::NetworkReachability::NotReachable;
        return true;
    }
    if (v == "host" || v == "join") {
        const std::string& host = call.host;
        const std::uint16_t port = call.port;
        const Options& o = call.options;
        const auto config = ConfigFrom(o);
        const auto car = static_cast<std::uint32_t>(o.Number("car", 0));
        const std::string name = o.Get("name", v == "host" ? "Host" : "Player");
        engine::NetSystem& net = Net(c);
        if (v == "host") {
            if (!net.Host(host, port, config, name, car, err)) return false;
            // Prints the session's own port instead of the requested one, since host accepts port
            // 0.
            c.output = "net host " + host + ":" + std::to_string(net.session()->Port());
            return true;
        }
        if (!net.Join(host, port, config, config.token, car, name, err)) return false;
        engine::NetSession* s = net.session();
        // Join returning true does not mean the host has answered, so the command goes on as a
        // wait until the phase leaves Connecting. The callbacks keep the plain session pointer, so
        // the session has to live as long as the wait.
        c.until = [s] { return s->phase() != engine::NetSession::Phase::Connecting; };
        // Two seconds more than the session's own timeout, so that it can close by itself and give
        // its reason before this general limit ends the wait: timeout=5000 waits up to 7 s.
        c.untilSeconds = config.timeoutMs / 1000.0 + 2;
        c.timedOut = [] { return std::string("net join: no answer from the host"); };
        // The pair holds the output line and the error, one of them empty. Leaving Connecting can
        // also mean Closed, so the outcome is decided here and a refusal reports the close reason.
        c.finish = [s, addr = a[1]]() -> std::pair<std::string, std::string> {
            if (s->phase() == engine::NetSession::Phase::Closed) return {"", "net join " + addr + ": " + s->closeReason()};
            return {"net joined " + addr + " as connection " + std::to_string(s->LocalConnId()), ""};
        };
        return true;
    }
    engine::NetSession* s = Session(c, err);
    if (!s) return false;
    if (v == "ready") {
        s->SetReady(a.size() == 1 || a[1] == "on");
    } else if (v == "start") {
        // Asked separately so that a client gets a clear reason, apart from a scene that the
        // session declines to start.
        if (!s->IsServer()) {
            err = "net start: only the host starts the match";
            return false;
        }
        if (!s->StartScene(a[1])) {
            err = "net start: cannot start \"" + a[1] + "\"";
            return false;
        }
    } else if (v == "loss") {
        // Check has already refused a negative seed, so the cast keeps its value.
        Net(c).SetLoss(call.number, static_cast<std::uint64_t>(call.count));
    } else if (v == "leave") {
        Net(c).Leave();
    } else if (v == "stats") {
        const engine::NetStats st = s->Stats();
        c.output = std::string("net stats role=") + (s->IsServer() ? "host" : "client") + " phase=" + PhaseName(s->phase()) +
                   " players=" + std::to_string(s->Players().size()) + " cars=" + std::to_string(s->Objects().size()) +
                   " sent=" + std::to_string(st.bytesSent) + " received=" + std::to_string(st.bytesReceived) +
                   " commands=" + std::to_string(st.commandsApplied) + " violations=" + std::to_string(st.violations) +
                   " kicked=" + std::to_string(st.kicked) + " lost=" + std::to_string(st.injectedLoss);
        // The reason is added only in the Closed phase, so scripts can tell an ended session by
        // this field.
        if (s->phase() == engine::NetSession::Phase::Closed) c.output += " closed=\"" + s->closeReason() + "\"";
    } else if (v == "cars") {
        std::string line = "net cars";
        // One entry per car, such as " 7/owner2/car3/local": object id, owner, car number, and a
        // mark when this process holds the object as local.
        for (const auto& [id, o] : s->Objects())
            line += " " + std::to_string(id) + "/owner" + std::to_string(o.owner) + "/car" + std::to_string(o.car) +
                    (s->IsLocal(id) ? "/local" : "");
        c.output = line;
    } else if (v == "wait") {
        if (a[1] == "closed") {
            const double secs = call.seconds;
            c.until = [s] { return s->phase() == engine::NetSession::Phase::Closed; };
            c.untilSeconds = secs;
            c.timedOut = [] { return std::string("net wait closed: the session is still open"); };
            c.finish = [s]() -> std::pair<std::string, std::string> { return {"net closed: " + s->closeReason(), ""}; };
            return true;
        }
        const long long n = call.count;
        const double secs = call.seconds;
        const bool cars = a[1] == "cars";
        // Counts afresh at each call, so the wait follows the session as it changes, and the
        // timeout message shows the number at the moment it is built.
        auto count = [s, cars] { return cars ? s->Objects().size() : s->Players().size(); };
        // The count must match exactly. Waiting for 2 players does not end while 3 are present.
        c.until = [count, n] { return count() == static_cast<size_t>(n); };
        c.untilSeconds = secs;
        c.timedOut = [count, what = a[1], n, secs] {
            return "net wait " + what + " " + std::to_string(n) + ": " + std::to_string(count()) + " after " +
                   FormatNumber(secs) + " s";
        };
        c.output = "net has " + std::to_string(n) + " " + a[1];
    }
    return true;
}

} // namespace

// What print adds for a networked car: its synchronised input, the yaw of its first steering
// pivot and its brake light's colour.
std::string DescribeCar(engine::GameObject* go) {
    // Each part is added only when its component is there, so an object that is no car returns
    // empty text and its print line stays as it was.
    std::string out;
    if (auto* sync = go->GetComponent<racing::Mako_SyncData>())
        out += " input=(" + FormatNumber(sync->horizontalInput) + ", " + FormatNumber(sync->verticalInput) + ") gear=\"" +
               sync->gearString + "\" rpm=" + FormatNumber(sync->wheelRPM);
    if (auto* wheels = go->GetComponent<racing::Mako_NetworkWheels>())
        if (!wheels->frontWheels.empty() && wheels->frontWheels[0]) {
            float yaw = wheels->frontWheels[0]->localEulerAngles().y;
            // Turns an angle from 0 to 360 into a signed one, so left and right differ by sign:
            // 330 becomes -30, and 30 stays 30.
            if (yaw > 180) yaw -= 360;
            out += " steer=" + FormatNumber(yaw);
        }
    // Looked for among the children as well, unlike the two components above. The colour printed
    // is the material's emission, and a light without a material adds nothing.
    if (auto* light = go->GetComponentInChildren<racing::Mako_BrakeLight>())
        if (light->brakeMaterial) {
            const engine::Color c = light->brakeMaterial->emission;
            out += " brake=(" + FormatNumber(c.r) + ", " + FormatNumber(c.g) + ", " + FormatNumber(c.b) + ")";
        }
    return out;
}

void RegisterNetCommands(CommandTable& table) {
    table.AddPrintDescriber(DescribeCar);
    // The table's limits are wide because the forms differ so much; Check applies the exact count
    // for each. The minimum of 1 matters, as Check reads the first argument at once.
    table.Add("net", 1, 12, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        Call call;
        why = Check(a, call);
        if (!why.empty()) return {};
        // The parsed call is copied into the action, so nothing is parsed again when the line
        // runs.
        return [call](ScriptContext& c, std::string& err) { return Run(c, call, err); };
    });
}

} // namespace app
