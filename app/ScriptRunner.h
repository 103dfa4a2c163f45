#pragma once
// Automation scripts: one command per line, '#' starts a comment. The whole file is checked before
// the game starts, so a malformed script changes nothing; a command that fails while running (a
// missing object, an unusable button) stops the run with one line naming the file and line.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace app {

struct ScriptCommand {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
    std::string text; // the line as written, trimmed
};

// What the runner needs from the program around it.
struct ScriptHost {
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    std::function<void(const std::string& line)> out; // one line per completed command
};

class ScriptRunner {
public:
    // A command's argument check (at load) and its action (at run). Run returns false and sets
    // error on failure; it may ask for frames to pass by setting waitSeconds/waitFrames.
    struct Context {
        engine::World& world;
        ScriptHost& host;
        double waitSeconds = 0;
        long long waitFrames = 0;
        bool quit = false;
        std::string output; // printed when the command completes; empty: "ok <command>"
    };
    struct CommandRule {
        size_t minArgs, maxArgs;
        std::function<std::string(const std::vector<std::string>&)> check; // "" when fine
        std::function<bool(Context&, const std::vector<std::string>&, std::string& error)> run;
    };
    // The table every script is checked against; other layers may add commands before Load.
    static std::map<std::string, CommandRule>& Commands();

    static std::optional<ScriptRunner> Load(const std::string& path, std::string& error);
    static std::optional<ScriptRunner> FromText(const std::string& name, const std::string& text, std::string& error);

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
    std::string error_;
};

// Adds press, tap and the interface part of print to the command table.
void RegisterUiCommands();

// Formats a float the way the runner prints them.
std::string FormatNumber(double v);

// A command check: "" when args[from, from + count) are all numbers, else why not.
std::string NeedNumbers(const std::vector<std::string>& args, size_t from, size_t count);

// What print adds after an object's name, position and rotation; other layers append theirs.
std::vector<std::function<std::string(engine::GameObject*)>>& PrintDescribers();

} // namespace app
