#pragma once
// Automation scripts: one command per line, '#' starts a comment. The whole file is checked and
// every command's arguments are parsed into typed values before the game starts, so a malformed
// script changes nothing; a command that fails while running (a missing object, an unusable
// button) stops the run with one line naming the file and line.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace app {

struct ScriptHost {
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    std::function<void(const std::string& line)> out; // one line per completed command
    // What F11 does in a window; unset headless.
    std::function<void()> toggleFullscreen;
};

// What a screenshot asked for in a headless run says (it writes nothing and the run goes on).
inline constexpr const char* kScreenshotNeedsWindow = "screenshot needs a window: this run is headless, nothing written";

// What a running command may touch and ask for. It may ask for frames to pass by setting
// waitSeconds/waitFrames.
struct ScriptContext {
    engine::World& world;
    ScriptHost& host;
    double waitSeconds = 0;
    long long waitFrames = 0;
    bool quit = false;
    std::string output; // printed when the command completes; empty: "ok <command>"
    // Keeps the command waiting until `until` holds, for at most `untilSeconds` of wall-clock
    // time; then the run fails with what `timedOut` says. Once it holds, `finish` (when set)
    // gives the line to print, or fails the run with an error (its second value).
    std::function<bool()> until;
    double untilSeconds = 0;
    std::function<std::string()> timedOut;
    std::function<std::pair<std::string, std::string>()> finish;
};

using ScriptArgs = std::vector<std::string>;
// A command ready to run, its arguments already parsed; false with `error` set when it fails.
using ScriptAction = std::function<bool(ScriptContext&, std::string& error)>;
// Turns a line's arguments into its action, at load; sets `why` (and returns nothing) when they do not fit.
using ScriptParse = std::function<ScriptAction(const ScriptArgs& args, std::string& why)>;
// What print adds after an object's name, position and rotation.
using PrintDescriber = std::function<std::string(engine::GameObject*)>;

// The commands scripts may use. The program owns one, each part adds its commands to it, and the
// runner checks a script against it; it must outlive the scripts loaded with it.
class CommandTable {
public:
    // Adds (or replaces) `verb`, taking from `minArgs` to `maxArgs` arguments.
    void Add(const std::string& verb, size_t minArgs, size_t maxArgs, ScriptParse parse);
    void AddPrintDescriber(PrintDescriber d) { describers_.push_back(std::move(d)); }

    struct Command {
        size_t minArgs, maxArgs;
        ScriptParse parse;
    };
    const Command* Find(const std::string& verb) const;
    const std::vector<PrintDescriber>& printDescribers() const { return describers_; }

private:
    std::map<std::string, Command> commands_;
    std::vector<PrintDescriber> describers_;
};

struct ScriptCommand {
    int line = 0;
    std::string text; // the line as written, trimmed
    ScriptAction run;
};

class ScriptRunner {
public:
    static std::optional<ScriptRunner> Load(const std::string& path, const CommandTable& table, std::string& error);
    static std::optional<ScriptRunner> FromText(const std::string& name, const std::string& text,
                                                const CommandTable& table, std::string& error);

    enum class Status { Running, Finished, Quit, Failed };
    // Runs commands until one waits for frames; call before each frame.
    Status BeforeFrame(engine::World& world, ScriptHost& host);
    // Counts a stepped frame against the current wait.
    void AfterFrame(double unscaledDt, ScriptHost& host);
    const std::string& error() const { return error_; }

private:
    std::string name_;
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    bool waiting_ = false;
    double waitSeconds_ = 0;
    long long waitFrames_ = 0;
    std::string waitDone_;
    std::function<bool()> until_;
    std::function<std::string()> timedOut_;
    std::function<std::pair<std::string, std::string>()> finish_;
    double untilDeadline_ = 0;
    int waitLine_ = 0;
    std::string error_;
};

// wait, frames, key, axis, timescale, move, rotate, clock, pref, scene, print, screenshot, net, ads, quit.
void RegisterCoreCommands(CommandTable& table);
// press, tap and the interface part of print.
void RegisterUiCommands(CommandTable& table);

// Formats a float the way the runner prints them.
std::string FormatNumber(double v);

// Argument parsing for commands: each returns false and sets `why` when the text does not fit.
// A number that is finite as the float it becomes; `why` says what is wrong with it otherwise.
bool NumberArg(const std::string& text, double& out, std::string& why);
bool NumbersArg(const ScriptArgs& args, size_t from, size_t count, std::vector<double>& out, std::string& why);

} // namespace app
