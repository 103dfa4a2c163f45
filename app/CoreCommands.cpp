// The runner's own commands: time, input, objects, the clock, stored values, scenes, print, screenshots
// and what the game sees of the network and adverts. Each reads its arguments once, at load.
#include <cmath>
#include <string>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/input/Input.h"

namespace app {
namespace {

// Finds an object through the world's own lookup and writes the error text only when that fails.
// Place returns false in that case, so the message becomes the reason for the failed command.
engine::GameObject* FindObject(engine::World& world, const std::string& name, std::string& error) {
    if (auto* go = world.Find(name)) return go;
    error = "no active object named \"" + name + "\"";
    return nullptr;
}

// print also shows hidden objects (a closed panel, a parked machine's tag): active first, then any.
engine::GameObject* FindAnyObject(engine::World& world, const std::string& name, std::string& error) {
    // An active object wins over a hidden one of the same name. Only when there is none does the
    // loop below take the first match from the full list, skipping null entries.
    if (auto* go = world.Find(name)) return go;
    for (engine::GameObject* go : world.AllObjects())
        if (go && go->name == name) return go;
    error = "no object named \"" + name + "\"";
    return nullptr;
}

std::string Vec(engine::Vector3 v) {
    return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ", " + FormatNumber(v.z) + ")";
}

// A command whose only argument check is a number: `Then(value)` builds the action.
template <class Then>
ScriptAction OnNumber(const std::string& text, bool (*fits)(double), const char* want, std::string& why, Then then) {
    // Text that does not parse and a number out of range give the same message. An empty action
    // together with `why` is how a builder rejects its line. NaN would be rejected too, since the
    // range tests passed in are comparisons that NaN fails. `then` therefore sees only accepted
    // values, which the callers narrow to float without checking again.
    double v = 0;
    if (!ParseDouble(text, v) || !fits(v)) {
        why = want;
        return {};
    }
    return then(v);
}

// The action does not block: it leaves the seconds in the context and returns. The message spells
// the limit out as text, so it has to change together with kMaxRunSeconds.
ScriptAction Wait(const ScriptArgs& a, std::string& why) {
    return OnNumber(a[0], [](double d) { return d >= 0 && d <= kMaxRunSeconds; },
                    "wait wants seconds from 0 to 604800 (a week)", why,
                    [](double seconds) -> ScriptAction {
                        return [seconds](ScriptContext& c, std::string&) {
                            c.waitSeconds = seconds;
                            return true;
                        };
                    });
}

ScriptAction Frames(const ScriptArgs& a, std::string& why) {
    long long n = 0;
    // Parsed as a whole number, so unlike wait a fraction has no meaning here. 0 is accepted, and
    // the limit in the message is built from the constant.
    if (!ParseLong(a[0], n) || n < 0 || n > kMaxRunFrames) {
        why = "frames wants a whole number from 0 to " + std::to_string(kMaxRunFrames);
        return {};
    }
    return [n](ScriptContext& c, std::string&) {
        c.waitFrames = n;
        return true;
    };
}

ScriptAction Key(const ScriptArgs& a, std::string& why) {
    const engine::KeyCode key = engine::Input::KeyFromName(a[0]);
    // KeyCode::None doubles as "no such name", so a misspelt key is refused before the script
    // runs.
    if (key == engine::KeyCode::None) {
        why = "unknown key \"" + a[0] + "\"";
        return {};
    }
    if (a[1] != "down" && a[1] != "up") {
        why = "key wants down or up";
        return {};
    }
    const bool down = a[1] == "down";
    return [key, down](ScriptContext& c, std::string&) {
        // Only the state is set, and nothing here lets the key go again: a press that should end
        // needs its own `key NAME up` line.
        engine::Input::SetKey(key, down);
        // F11 is the window's own key: a script presses it as a player does.
        if (key == engine::KeyCode::F11 && down) {
            // The callback is optional. Without one the command still succeeds and only prints a
            // note, so the same script runs without a window. Acting on down alone makes a down
            // and up pair toggle once, not twice.
            if (c.host.toggleFullscreen) c.host.toggleFullscreen();
            else c.output = "key f11 down (full screen needs a window)";
        }
        return true;
    };
}

ScriptAction Axis(const ScriptArgs& a, std::string& why) {
    const std::string name = a[0];
    // This has to come before the number check, which would refuse the word "release". The axis
    // name itself is not checked at load.
    if (a[1] == "release")
        return [name](ScriptContext&, std::string&) {
            engine::Input::ClearAxis(name);
            return true;
        };
    return OnNumber(a[1], [](double v) { return v >= -1 && v <= 1; }, "axis wants a value from -1 to 1 or release", why,
                    [name](double v) -> ScriptAction {
                        return [name, value = static_cast<float>(v)](ScriptContext&, std::string&) {
                            // The value is set once and not timed here; a script hands the axis
                            // back with `axis NAME release`.
                            engine::Input::SetAxis(name, value);
                            return true;
                        };
                    });
}

ScriptAction TimeScale(const ScriptArgs& a, std::string& why) {
    // 0 is allowed as well as fractions: 0.5 is a valid scale, -1 and 101 are refused.
    return OnNumber(a[0], [](double d) { return d >= 0 && d <= 100; }, "timescale wants a number from 0 to 100", why,
                    [](double v) -> ScriptAction {
                        return [scale = static_cast<float>(v)](ScriptContext&, std::string&) {
                            engine::Time::SetTimeScale(scale);
                            return true;
                        };
                    });
}

// move and rotate: an object's name and three numbers.
template <class Apply>
ScriptAction Place(const ScriptArgs& a, std::string& why, Apply apply) {
    std::vector<double> v;
    // Reads three numbers starting at argument 1, after the name. `move Tractor 1 0 5` gives to =
    // (1, 0, 5); on a bad number NumbersArg supplies the reason.
    if (!NumbersArg(a, 1, 3, v, why)) return {};
    const engine::Vector3 to{float(v[0]), float(v[1]), float(v[2])};
    // The object is looked up when the action runs, not at load, so a script may name one that
    // appears only later. `apply` is copied into the action and is called only when the object was
    // found.
    return [name = a[0], to, apply](ScriptContext& c, std::string& err) {
        auto* go = FindObject(c.world, name, err);
        if (go) apply(*go->transform(), to);
        return go != nullptr;
    };
}

ScriptAction Clock(const ScriptArgs& a, std::string& why) {
    double d = 0;
    // The empty test must come first, as the next ones read the first character. The sign is
    // required and is cut off before parsing: "-90" gives d = 90 and then delta = -90, while a
    // plain "90" is refused.
    if (a[0].empty() || (a[0][0] != '+' && a[0][0] != '-') || !ParseDouble(a[0].substr(1), d) ||
        std::fabs(d) > kMaxClockShift) {
        why = "clock wants +SECONDS or -SECONDS, at most 1e10 seconds";
        return {};
    }
    const double delta = a[0][0] == '-' ? -d : d;
    return [delta](ScriptContext& c, std::string&) {
        c.world.services.clock->Advance(delta);
        // Read after the shift, so the line shows the new time.
        c.output = "clock " + c.world.services.clock->Now().ToString();
        return true;
    };
}

ScriptAction Pref(const ScriptArgs& a, std::string& why) {
    if (a[0] == "get") {
        // The table lets pref through with two to four arguments, so each form checks its exact
        // count before it reads further: two for get, four for set.
        if (a.size() != 2) {
            why = "pref get wants one KEY";
            return {};
        }
        return [key = a[1]](ScriptContext& c, std::string&) {
            std::string value = "(none)";
            // The list is searched because a script gives no kind with get, and it offers each
            // stored value as text. A key that is not stored prints as "(none)" and is not an
            // error.
            for (const auto& e : engine::PlayerPrefs::Store().List())
                if (e.key == key) value = e.value;
            c.output = "pref " + key + " = " + value;
            return true;
        };
    }
    if (a[0] != "set") {
        why = "pref wants get or set";
        return {};
    }
    if (a.size() != 4) {
        why = "pref set wants KEY int|float|text VALUE";
        return {};
    }
    const std::string key = a[1], kind = a[2], text = a[3];
    if (kind == "int") {
        int v = 0;
        // Parsing at load means a number too large for an int stops the script there instead of
        // being stored cut short.
        if (!ParseInt(text, v)) {
            why = "\"" + text + "\" is not a 32-bit whole number";
            return {};
        }
        return [key, v](ScriptContext&, std::string&) {
            engine::PlayerPrefs::SetInt(key, v);
            return true;
        };
    }
    if (kind == "float") {
        double v = 0;
        // NumberArg writes the reason itself, so nothing is added here. The value is then stored
        // with float precision.
        if (!NumberArg(text, v, why)) return {};
        return [key, value = static_cast<float>(v)](ScriptContext&, std::string&) {
            engine::PlayerPrefs::SetFloat(key, value);
            return true;
        };
    }
    if (kind != "text") {
        why = "kind must be int, float or text";
        return {};
    }
    return [key, text](ScriptContext&, std::string&) {
        engine::PlayerPrefs::SetString(key, text);
        return true;
    };
}

ScriptAction Scene(const ScriptArgs& a, std::string&) {
    int index = -1;
    // A name that reads as a whole number is taken as an index: "2" loads scene 2, "Farm" loads by
    // name. A scene whose name is only digits cannot be reached by that name.
    const bool byIndex = ParseInt(a[0], index);
    return [byIndex, index, name = a[0]](ScriptContext& c, std::string& err) {
        const bool ok = byIndex ? c.world.LoadScene(index) : c.world.LoadScene(name);
        if (!ok) err = "no scene \"" + name + "\"";
        c.waitFrames = 1; // the load happens at the end of the next frame
        return ok;
    };
}

ScriptAction Screenshot(const ScriptArgs& a, std::string&) {
    return [path = a[0]](ScriptContext& c, std::string& err) {
        // Having no screenshot callback is not a failure: the command prints a notice and the
        // script goes on. A callback that fails does stop it, with the reason it wrote to `err`.
        if (!c.host.screenshot) {
            c.output = kScreenshotNeedsWindow;
            return true;
        }
        if (!c.host.screenshot(path, err)) return false;
        c.output = "screenshot " + path;
        return true;
    };
}

ScriptAction Net(const ScriptArgs& a, std::string& why) {
    if (a[0] != "online" && a[0] != "offline") {
        why = "net wants online or offline";
        return {};
    }
    const auto reach = a[0] == "online" ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                        : engine::NetworkReachability::NotReachable;
    return [reach](ScriptContext& c, std::string&) {
        // Changes only what the game is told about its connection; no session is opened or closed.
        // Run in NetCommands.cpp handles the same two words with the same values, so keep the two
        // in step.
        c.world.services.network = reach;
        return true;
    };
}

ScriptAction Ads(const ScriptArgs& a, std::string& why) {
    if (a[0] != "available" && a[0] != "none") {
        why = "ads wants available or none";
        return {};
    }
    const bool available = a[0] == "available";
    return [available](ScriptContext& c, std::string&) {
        c.world.services.advertsAvailable = available;
        return true;
    };
}

} // namespace

// The two numbers after each name are the fewest and most arguments. Most builders index their
// arguments without a size check and rely on these limits, so widening one means adding checks in
// its builder.
void RegisterCoreCommands(CommandTable& table) {
    table.Add("wait", 1, 1, Wait);
    table.Add("frames", 1, 1, Frames);
    table.Add("key", 2, 2, Key);
    table.Add("axis", 2, 2, Axis);
    table.Add("timescale", 1, 1, TimeScale);
    table.Add("move", 4, 4, [](const ScriptArgs& a, std::string& why) {
        // Place does the parsing and the lookup; move and rotate differ only in this last step.
        // Rotate reads its three numbers as Euler angles.
        return Place(a, why, [](engine::Transform& t, engine::Vector3 p) { t.SetPosition(p); });
    });
    table.Add("rotate", 4, 4, [](const ScriptArgs& a, std::string& why) {
        return Place(a, why, [](engine::Transform& t, engine::Vector3 e) { t.SetRotation(engine::Quaternion::Euler(e)); });
    });
    table.Add("clock", 1, 1, Clock);
    table.Add("pref", 2, 4, Pref);
    table.Add("scene", 1, 1, Scene);
    // print reads the table's describers when it runs, so parts registered later add their fields.
    table.Add("print", 1, 1, [&table](const ScriptArgs& a, std::string&) -> ScriptAction {
        // The table is held by reference, so it must outlive the actions built from it.
        return [&table, name = a[0]](ScriptContext& c, std::string& err) {
            // The screen itself, unless an object takes the name.
            if (name == "Screen" && !c.world.Find(name)) {
                const engine::ScreenInfo& s = c.world.services.screen;
                c.output = "Screen width=" + std::to_string(s.width) + " height=" + std::to_string(s.height) +
                           " fullscreen=" + (s.fullScreen ? "1" : "0");
                return true;
            }
            auto* go = FindAnyObject(c.world, name, err);
            if (!go) return false;
            std::string line = go->name + " active=" + (go->activeInHierarchy() ? "1" : "0") +
                               " pos=" + Vec(go->transform()->position()) + " rot=" + Vec(go->transform()->eulerAngles());
            // Each describer returns its own text with a leading space, or nothing when the object
            // lacks its components, so the pieces join without separators.
            for (const PrintDescriber& d : table.printDescribers()) line += d(go);
            c.output = line;
            return true;
        };
    });
    table.Add("screenshot", 1, 1, Screenshot);
    table.Add("net", 1, 1, Net);
    table.Add("ads", 1, 1, Ads);
    table.Add("quit", 0, 0, [](const ScriptArgs&, std::string&) -> ScriptAction {
        return [](ScriptContext& c, std::string&) {
            // Only raises a flag; the action itself ends nothing.
            c.quit = true;
            return true;
        };
    });
}

} // namespace app
