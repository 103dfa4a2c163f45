/*
 * Turns script text into a list of ready commands and plays them between frames. FromText stops at
 * the first bad line, so a runner exists only if all its lines were accepted. The caller
 * alternates BeforeFrame, a frame and AfterFrame: the first starts commands until one waits, the
 * last counts that wait down or checks its deadline. `waiting_` covers two kinds of wait, told
 * apart by `until_`: when it is set the condition decides, otherwise the frame and second counters
 * do.
 */
#include "app/ScriptRunner.h"

#include <chrono>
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

// Strips '\r' as well, since the file is read in binary and getline leaves it on lines ending in
// "\r\n".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits on blanks; "double quotes" keep blanks inside one argument.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
    std::string cur;
    // `has` records that a quote was opened, so "" counts as an empty argument instead of
    // vanishing. Quotes may also sit inside a word: a"b c"d is the single argument ab cd.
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

// "file:line: why", the form of every script error.
std::string At(const std::string& name, int line, const std::string& why) {
    return name + ":" + std::to_string(line) + ": " + why;
}

// Uses the steady clock so that setting the system time cannot move a deadline; the value is
// meaningful only as a difference.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::string FormatNumber(double v) {
    // Anything that would round to zero at four decimals becomes plain zero first, or -0.00001
    // would print as "-0".
    if (std::fabs(v) < 5e-5) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    // Trailing zeros go, then a bare point: 1.5000 gives "1.5" and 100.0000 gives "100". The point
    // stops the loop before it eats the zeros of the whole part.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool NumberArg(const std::string& text, double& out, std::string& why) {
    float f = 0;
    if (ParseFloat(text, f)) {
        // The result has been rounded to float, so 0.1 comes back as about 0.1000000015.
        out = f;
        return true;
    }
    double d = 0;
    why = ParseDouble(text, d) ? "\"" + text + "\" is too large for a float" : "\"" + text + "\" is not a number";
    return false;
}

// When there are too few arguments this fails without setting `why`; FromText then supplies its
// general "bad arguments" text.
bool NumbersArg(const ScriptArgs& args, size_t from, size_t count, std::vector<double>& out, std::string& why) {
    out.assign(count, 0.0);
    for (size_t i = 0; i < count; ++i)
        if (from + i >= args.size() || !NumberArg(args[from + i], out[i], why)) return false;
    return true;
}

void CommandTable::Add(const std::string& verb, size_t minArgs, size_t maxArgs, ScriptParse parse) {
    commands_[verb] = {minArgs, maxArgs, std::move(parse)};
}

const CommandTable::Command* CommandTable::Find(const std::string& verb) const {
    auto it = commands_.find(verb);
    return it == commands_.end() ? nullptr : &it->second;
}

std::optional<ScriptRunner> ScriptRunner::Load(const std::string& path, const CommandTable& table, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return FromText(path, ss.str(), table, error);
}

std::optional<ScriptRunner> ScriptRunner::FromText(const std::string& name, const std::string& text,
                                                   const CommandTable& table, std::string& error) {
    ScriptRunner r;
    r.name_ = name;
    std::stringstream ss(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(ss, raw)) {
        // Counted before blanks and comments are skipped, so errors give the line number in the
        // file.
        ++lineNo;
        std::string line = Trim(raw);
        // '#' starts a comment only at the front of a line; further along it is passed on as part
        // of an argument.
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
        // There is at least one token here: the trimmed line is not empty, and even a lone ""
        // yields one.
        const std::string& verb = tokens[0];
        const ScriptArgs args(tokens.begin() + 1, tokens.end());
        const CommandTable::Command* rule = table.Find(verb);
        if (!rule) {
            error = At(name, lineNo, "unknown command \"" + verb + "\"");
            return std::nullopt;
        }
        if (args.size() < rule->minArgs || args.size() > rule->maxArgs) {
            error = At(name, lineNo,
                       verb + " takes " +
                           (rule->minArgs == rule->maxArgs
                                ? std::to_string(rule->minArgs)
                                : std::to_string(rule->minArgs) + " to " + std::to_string(rule->maxArgs)) +
                           " argument(s), got " + std::to_string(args.size()));
            return std::nullopt;
        }
        std::string why;
        try {
            cmd.run = rule->parse(args, why);
        } catch (const std::exception& e) {
            why = e.what();
        }
        // Text in `why` refuses the line even if an action came back, and an empty action refuses
        // it even without text.
        if (!why.empty() || !cmd.run) {
            error = At(name, lineNo, why.empty() ? verb + ": bad arguments" : why);
            return std::nullopt;
        }
        r.commands_.push_back(std::move(cmd));
    }
    return r;
}

ScriptRunner::Status ScriptRunner::BeforeFrame(engine::World& world, ScriptHost& host) {
    // A failure is permanent. This is also how a timeout found by AfterFrame reaches the caller.
    if (!error_.empty()) return Status::Failed;
    if (waiting_ && until_) {
        if (!until_()) return Status::Running;
        waiting_ = false;
        until_ = nullptr;
        if (finish_) {
            auto [line, why] = finish_();
            finish_ = nullptr;
            if (!why.empty()) {
                error_ = At(name_, waitLine_, why);
                return Status::Failed;
            }
            // An empty line from `finish_` keeps the text stored when the wait began.
            if (!line.empty()) waitDone_ = line;
        }
        if (host.out) host.out(waitDone_);
    }
    if (waiting_) return Status::Running;
    while (next_ < commands_.size()) {
        // The index moves on before the command runs, so a command that waits is not started again
        // in the next frame.
        const ScriptCommand& cmd = commands_[next_++];
        // The values are matched to ScriptContext's fields by position, so a field added there
        // must be added here in the same place.
        ScriptContext ctx{world, host, 0, 0, false, {}, nullptr, 0, nullptr, nullptr};
        std::string err;
        bool ok = false;
        try {
            ok = cmd.run(ctx, err);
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
        // A condition takes precedence: waitSeconds and waitFrames set by the same command are
        // ignored.
        if (ctx.until) {
            waiting_ = true;
            until_ = std::move(ctx.until);
            timedOut_ = std::move(ctx.timedOut);
            finish_ = std::move(ctx.finish);
            untilDeadline_ = WallSeconds() + ctx.untilSeconds;
            waitLine_ = cmd.line;
            waitDone_ = done;
            return BeforeFrame(world, host); // a condition that already holds takes no frame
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
    // Reached only with no wait pending, so a script that ends in a wait finishes after that wait
    // does.
    return Status::Finished;
}

void ScriptRunner::AfterFrame(double dt, ScriptHost& host) {
    if (!waiting_) return;
    if (until_) {
        // The condition is tested before the clock, so one that comes true in a late frame still
        // counts. Success is left for BeforeFrame to handle.
        if (!until_() && WallSeconds() > untilDeadline_) {
            error_ = At(name_, waitLine_, timedOut_ ? timedOut_() : "timed out");
            waiting_ = false;
            until_ = nullptr;
        }
        return;
    }
    if (waitFrames_ > 0) --waitFrames_;
    waitSeconds_ -= dt;
    // Both counters must run out. The tolerance absorbs rounding: taking 0.1 from 1 ten times
    // leaves about 1.4e-16, which would otherwise cost an eleventh frame.
    if (waitFrames_ <= 0 && waitSeconds_ <= 1e-9) {
        waiting_ = false;
        if (host.out) host.out(waitDone_);
    }
}

} // namespace app
