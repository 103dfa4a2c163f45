#pragma once
// Runs the real tractorfarm binary as a user or CI would, with its output captured.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace game_process {

struct Result {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out, err;
    std::string all() const { return out + err; }
};

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh folder for one test's store, output and pictures, named after the test and process.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("tf_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// `args` are shell words after the binary; `prefix` goes before it (environment, xvfb-run).
inline Result Run(const std::string& args, const std::filesystem::path& scratch, const std::string& prefix = "") {
    const auto outFile = scratch / "stdout", errFile = scratch / "stderr";
    const std::string cmd = prefix + (prefix.empty() ? "" : " ") + std::string(TF_BIN_DIR) + "/tractorfarm " + args +
                            " >" + outFile.string() + " 2>" + errFile.string() + " </dev/null";
    const int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(outFile);
    r.err = Slurp(errFile);
    return r;
}

// The keys and values of a `prefs list` output (key, kind, value separated by tabs).
inline std::map<std::string, std::string> ListedKeys(const std::string& out) {
    std::map<std::string, std::string> keys;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a != std::string::npos && b != std::string::npos) keys[line.substr(0, a)] = line.substr(b + 1);
    }
    return keys;
}

} // namespace game_process
