#include "app/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/Options.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/input/Input.h"

namespace app {
namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits on blanks; "double quotes" keep blanks inside one argument.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    std::string cur;
    bool inQuote = false, has = false;
    for (char c : line) {
        if (inQuote) {
            if (c == '"') inQuote = false;
            else cur.push_back(c);
        } else if (c == '"') {
            inQuote = true;
            has = true;
        } else if (c == ' ' || c == '\t') {
            if (has || !cur.empty()) out.push_back(cur);
            cur.clear();
            has = false;
        } else {
            cur.push_back(c);
        }
    }
    if (inQuote) {
        error = "unclosed quote";
        return false;
    }
    if (has || !cur.empty()) out.push_back(cur);
    return true;
}

engine::GameObject* FindObject(engine::World& world, const std::string& name, std::string& error) {
    if (auto* go = world.Find(name)) return go;
    error = "no active object named \"" + name + "\"";
    return nullptr;
}

// Three arguments from `from` on, already checked to be numbers.
engine::Vector3 Vector3Of(const std::vector<std::string>& a, size_t from) {
    double v[3] = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i) ParseDouble(a[from + i], v[i]);
    return {float(v[0]), float(v[1]), float(v[2])};
}

// "file:line: why", the form of every script error.
std::string At(const std::string& name, int line, const std::string& why) {
    return name + ":" + std::to_string(line) + ": " + why;
}

std::string Vec(engine::Vector3 v) {
    return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ", " + FormatNumber(v.z) + ")";
}

} // namespace

std::string NeedNumbers(const std::vector<std::string>& a, size_t from, size_t count) {
    for (size_t i = from; i < from + count && i < a.size(); ++i) {
        double d;
        if (!ParseDouble(a[i], d)) return "\"" + a[i] + "\" is not a number";
    }
    return "";
}

std::string FormatNumber(double v) {
    if (std::fabs(v) < 5e-5) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::vector<std::function<std::string(engine::GameObject*)>>& PrintDescribers() {
    static std::vector<std::function<std::string(engine::GameObject*)>> d;
    return d;
}

std::map<std::string, ScriptRunner::CommandRule>& ScriptRunner::Commands() {
    using Args = std::vector<std::string>;
    static std::map<std::string, CommandRule> table = {
        {"wait",
         {1, 1, [](const Args& a) { double d; return ParseDouble(a[0], d) && d >= 0 ? "" : "wait wants seconds (a number at least 0)"; },
          [](Context& c, const Args& a, std::string&) {
              ParseDouble(a[0], c.waitSeconds);
              return true;
          }}},
        {"frames",
         {1, 1, [](const Args& a) { long long n; return ParseLong(a[0], n) && n >= 0 ? "" : "frames wants a whole number at least 0"; },
          [](Context& c, const Args& a, std::string&) {
              ParseLong(a[0], c.waitFrames);
              return true;
          }}},
        {"key",
         {2, 2,
          [](const Args& a) -> std::string {
              if (engine::Input::KeyFromName(a[0]) == engine::KeyCode::None) return "unknown key \"" + a[0] + "\"";
              if (a[1] != "down" && a[1] != "up") return "key wants down or up";
              return "";
          },
          [](Context&, const Args& a, std::string&) {
              engine::Input::SetKey(engine::Input::KeyFromName(a[0]), a[1] == "down");
              return true;
          }}},
        {"axis",
         {2, 2,
          [](const Args& a) -> std::string {
              double v;
              if (a[1] == "release") return "";
              if (!ParseDouble(a[1], v) || v < -1 || v > 1) return "axis wants a value from -1 to 1 or release";
              return "";
          },
          [](Context&, const Args& a, std::string&) {
              double v = 0;
              if (a[1] == "release") engine::Input::ClearAxis(a[0]);
              else if (ParseDouble(a[1], v)) engine::Input::SetAxis(a[0], static_cast<float>(v));
              return true;
          }}},
        {"timescale",
         {1, 1, [](const Args& a) { double d; return ParseDouble(a[0], d) && d >= 0 && d <= 100 ? "" : "timescale wants a number from 0 to 100"; },
          [](Context&, const Args& a, std::string&) {
              double v = 1;
              ParseDouble(a[0], v);
              engine::Time::SetTimeScale(static_cast<float>(v));
              return true;
          }}},
        {"move",
         {4, 4, [](const Args& a) { return NeedNumbers(a, 1, 3); },
          [](Context& c, const Args& a, std::string& err) {
              auto* go = FindObject(c.world, a[0], err);
              if (go) go->transform()->SetPosition(Vector3Of(a, 1));
              return go != nullptr;
          }}},
        {"rotate",
         {4, 4, [](const Args& a) { return NeedNumbers(a, 1, 3); },
          [](Context& c, const Args& a, std::string& err) {
              auto* go = FindObject(c.world, a[0], err);
              if (go) go->transform()->SetRotation(engine::Quaternion::Euler(Vector3Of(a, 1)));
              return go != nullptr;
          }}},
        {"clock",
         {1, 1,
          [](const Args& a) -> std::string {
              double d;
              if (a[0].empty() || (a[0][0] != '+' && a[0][0] != '-') || !ParseDouble(a[0].substr(1), d))
                  return "clock wants +SECONDS or -SECONDS";
              return "";
          },
          [](Context& c, const Args& a, std::string&) {
              double d = 0;
              ParseDouble(a[0].substr(1), d);
              c.world.services.clock->Advance(a[0][0] == '-' ? -d : d);
              c.output = "clock " + c.world.services.clock->Now().ToString();
              return true;
          }}},
        {"pref",
         {2, 4,
          [](const Args& a) -> std::string {
              if (a[0] == "get") return a.size() == 2 ? "" : "pref get wants one KEY";
              if (a[0] != "set") return "pref wants get or set";
              if (a.size() != 4) return "pref set wants KEY int|float|text VALUE";
              if (a[2] == "int") {
                  int v;
                  return ParseInt(a[3], v) ? "" : "\"" + a[3] + "\" is not a 32-bit whole number";
              }
              if (a[2] == "float") {
                  double v;
                  return ParseDouble(a[3], v) ? "" : "\"" + a[3] + "\" is not a number";
              }
              return a[2] == "text" ? "" : "kind must be int, float or text";
          },
          [](Context& c, const Args& a, std::string&) {
              if (a[0] == "get") {
                  std::string value = "(none)";
                  for (const auto& e : engine::PlayerPrefs::Store().List())
                      if (e.key == a[1]) value = e.value;
                  c.output = "pref " + a[1] + " = " + value;
                  return true;
              }
              if (a[2] == "int") {
                  int v = 0;
                  ParseInt(a[3], v);
                  engine::PlayerPrefs::SetInt(a[1], v);
              } else if (a[2] == "float") {
                  double v = 0;
                  ParseDouble(a[3], v);
                  engine::PlayerPrefs::SetFloat(a[1], static_cast<float>(v));
              } else {
                  engine::PlayerPrefs::SetString(a[1], a[3]);
              }
              return true;
          }}},
        {"scene",
         {1, 1, nullptr,
          [](Context& c, const Args& a, std::string& err) {
              int index;
              bool ok = ParseInt(a[0], index) ? c.world.LoadScene(index) : c.world.LoadScene(a[0]);
              if (!ok) err = "no scene \"" + a[0] + "\"";
              c.waitFrames = 1; // the load happens at the end of the next frame
              return ok;
          }}},
        {"print",
         {1, 1, nullptr,
          [](Context& c, const Args& a, std::string& err) {
              auto* go = FindObject(c.world, a[0], err);
              if (!go) return false;
              std::string line = go->name + " active=" + (go->activeInHierarchy() ? "1" : "0") +
                                 " pos=" + Vec(go->transform()->position()) +
                                 " rot=" + Vec(go->transform()->eulerAngles());
              for (auto& d : PrintDescribers()) line += d(go);
              c.output = line;
              return true;
          }}},
        {"screenshot",
         {1, 1, nullptr,
          [](Context& c, const Args& a, std::string& err) {
              if (!c.host.screenshot) {
                  c.output = "screenshot skipped (headless)";
                  return true;
              }
              if (!c.host.screenshot(a[0], err)) return false;
              c.output = "screenshot " + a[0];
              return true;
          }}},
        {"net",
         {1, 1, [](const Args& a) -> std::string { return a[0] == "online" || a[0] == "offline" ? "" : "net wants online or offline"; },
          [](Context& c, const Args& a, std::string&) {
              c.world.services.network = a[0] == "online" ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                          : engine::NetworkReachability::NotReachable;
              return true;
          }}},
        {"ads",
         {1, 1, [](const Args& a) -> std::string { return a[0] == "available" || a[0] == "none" ? "" : "ads wants available or none"; },
          [](Context& c, const Args& a, std::string&) {
              c.world.services.advertsAvailable = a[0] == "available";
              return true;
          }}},
        {"quit",
         {0, 0, nullptr,
          [](Context& c, const Args&, std::string&) {
              c.quit = true;
              return true;
          }}},
    };
    return table;
}

std::optional<ScriptRunner> ScriptRunner::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return FromText(path, ss.str(), error);
}

std::optional<ScriptRunner> ScriptRunner::FromText(const std::string& name, const std::string& text, std::string& error) {
    ScriptRunner r;
    r.name_ = name;
    std::stringstream ss(text);
    std::string raw;
    int lineNo = 0;
    auto& table = Commands();
    while (std::getline(ss, raw)) {
        ++lineNo;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand cmd;
        cmd.line = lineNo;
        cmd.text = line;
        std::vector<std::string> tokens;
        std::string tokError;
        if (!Tokenize(line, tokens, tokError)) {
            error = At(name, lineNo, tokError);
            return std::nullopt;
        }
        cmd.verb = tokens[0];
        cmd.args.assign(tokens.begin() + 1, tokens.end());
        auto it = table.find(cmd.verb);
        if (it == table.end()) {
            error = At(name, lineNo, "unknown command \"" + cmd.verb + "\"");
            return std::nullopt;
        }
        const CommandRule& rule = it->second;
        if (cmd.args.size() < rule.minArgs || cmd.args.size() > rule.maxArgs) {
            error = At(name, lineNo,
                       cmd.verb + " takes " +
                           (rule.minArgs == rule.maxArgs
                                ? std::to_string(rule.minArgs)
                                : std::to_string(rule.minArgs) + " to " + std::to_string(rule.maxArgs)) +
                           " argument(s), got " + std::to_string(cmd.args.size()));
            return std::nullopt;
        }
        if (rule.check) {
            std::string why = rule.check(cmd.args);
            if (!why.empty()) {
                error = At(name, lineNo, why);
                return std::nullopt;
            }
        }
        r.commands_.push_back(std::move(cmd));
    }
    return r;
}

ScriptRunner::Status ScriptRunner::BeforeFrame(engine::World& world, ScriptHost& host) {
    if (!error_.empty()) return Status::Failed;
    if (waiting_) return Status::Running;
    while (next_ < commands_.size()) {
        const ScriptCommand& cmd = commands_[next_++];
        Context ctx{world, host, 0, 0, false, {}};
        std::string err;
        bool ok = false;
        try {
            ok = Commands().at(cmd.verb).run(ctx, cmd.args, err);
        } catch (const std::exception& e) {
            err = e.what();
        }
        if (!ok) {
            error_ = At(name_, cmd.line, err.empty() ? "command failed" : err);
            return Status::Failed;
        }
        std::string done = ctx.output.empty() ? "ok " + cmd.text : ctx.output;
        if (ctx.quit) {
            if (host.out) host.out(done);
            return Status::Quit;
        }
        if (ctx.waitSeconds > 0 || ctx.waitFrames > 0) {
            waiting_ = true;
            waitSeconds_ = ctx.waitSeconds;
            waitFrames_ = ctx.waitFrames;
            waitDone_ = done;
            return Status::Running;
        }
        if (host.out) host.out(done);
    }
    return Status::Finished;
}

void ScriptRunner::AfterFrame(double dt, ScriptHost& host) {
    if (!waiting_) return;
    if (waitFrames_ > 0) --waitFrames_;
    waitSeconds_ -= dt;
    if (waitFrames_ <= 0 && waitSeconds_ <= 1e-9) {
        waiting_ = false;
        if (host.out) host.out(waitDone_);
    }
}

} // namespace app
