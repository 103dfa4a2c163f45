#include "app/PrefsTool.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/Options.h"
#include "platform/engine/PrefStore.h"

namespace app {
namespace {
const char* KindName(engine::PrefKind k) {
    switch (k) {
    case engine::PrefKind::Int: return "int";
    case engine::PrefKind::Float: return "float";
    case engine::PrefKind::Text: return "text";
    }
    return "?";
}

int Fail(const std::string& line) {
    std::cerr << "tractorfarm prefs: " << line << "\n";
    return 2;
}
} // namespace

int RunPrefsTool(const std::vector<std::string>& argsIn) {
    std::vector<std::string> args;
    std::string path;
    for (size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == "--prefs") {
            if (i + 1 >= argsIn.size()) return Fail("--prefs needs a file");
            path = argsIn[++i];
        } else {
            args.push_back(argsIn[i]);
        }
    }
    if (args.empty()) return Fail("say what to do: list | get KEY | set KEY int|float|text VALUE | delete KEY | delete-all");
    const std::string& verb = args[0];
    auto want = [&](size_t n) { return args.size() == n; };

    // Check the whole command before opening the store, so a bad one changes nothing.
    if (verb == "list" || verb == "delete-all") {
        if (!want(1)) return Fail(verb + " takes no arguments");
    } else if (verb == "get" || verb == "delete") {
        if (!want(2)) return Fail(verb + " wants exactly one KEY");
    } else if (verb == "set") {
        if (!want(4)) return Fail("set wants KEY int|float|text VALUE");
        const std::string& kind = args[2];
        const std::string& value = args[3];
        if (kind == "int") {
            int v = 0;
            if (!ParseInt(value, v))
                return Fail("\"" + value + "\" is not a 32-bit whole number");
        } else if (kind == "float") {
            float v = 0;
            if (!ParseFloat(value, v))
                return Fail("\"" + value + "\" is not a number that fits a float (finite, at most 3.4e38)");
        } else if (kind != "text") {
            return Fail("kind must be int, float or text, not \"" + kind + "\"");
        }
    } else {
        return Fail("unknown command \"" + verb + "\"");
    }

    if (path.empty()) path = engine::PrefStore::DefaultPath();
    // Only set makes a new store: reading or deleting from a mistyped path must not leave a file there.
    std::error_code ec;
    if (verb != "set" && !std::filesystem::exists(path, ec)) {
        const int status = Fail("no store at " + path + " (nothing was created)");
        return verb == "get" ? 1 : status; // get: as for any key the store does not hold
    }
    auto store = engine::PrefStore::OpenFile(path);
    const bool reading = verb == "list" || verb == "get";
    if (store->Path().empty()) {
        // A save that may only be read can still be listed; a change needs the file itself.
        if (!reading) return Fail("cannot write to " + path + " (" + store->OpenProblem() + "); nothing was changed");
        if (!store->ReadFromFile()) return Fail("cannot read " + path + " (" + store->OpenProblem() + ")");
    }
    // list says which save it read, on stderr so that its lines stay clean for other programs; get
    // prints the value alone (scripts read it).
    if (verb == "list")
        std::cerr << "tractorfarm prefs: store " << path
                  << (store->Path().empty() ? " (" + store->OpenProblem() + ": it can be read, not changed)" : "")
                  << "\n";
    if (verb == "list") {
        for (const auto& e : store->List()) std::cout << e.key << '\t' << KindName(e.kind) << '\t' << e.value << '\n';
        return 0;
    }
    if (verb == "get") {
        for (const auto& e : store->List())
            if (e.key == args[1]) {
                std::cout << e.value << '\n';
                return 0;
            }
        std::cerr << "tractorfarm prefs: no key \"" << args[1] << "\"\n";
        return 1;
    }
    // A change that did not reach the file is an error, not a success.
    auto saved = [&] {
        const std::string why = store->WriteProblem();
        return why.empty() ? 0 : Fail("cannot write to " + path + " (" + why + "); nothing was changed");
    };
    if (verb == "delete") {
        store->DeleteKey(args[1]);
        return saved();
    }
    if (verb == "delete-all") {
        store->DeleteAll();
        return saved();
    }
    // set
    const std::string& key = args[1];
    const std::string& kind = args[2];
    const std::string& value = args[3];
    if (kind == "int") {
        int v = 0;
        ParseInt(value, v);
        store->SetInt(key, v);
    } else if (kind == "float") {
        float v = 0;
        ParseFloat(value, v);
        store->SetFloat(key, v);
    } else {
        store->SetString(key, value);
    }
    return saved();
}

} // namespace app
