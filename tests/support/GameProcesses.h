#pragma once
// Runs several tractorfarm processes side by side: each one's output (stdout and stderr together)
// is read line by line with deadlines, and a test can kill one at any moment. Whatever is still
// running when the handle goes is killed, so a failing test leaves no process behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace game_process {

class Running {
public:
    // `args` after the binary; the process's working folder is `folder`.
    static std::unique_ptr<Running> Start(const std::vector<std::string>& args, const std::string& folder) {
        int fds[2];
        if (pipe(fds) != 0) return nullptr;
        const std::string bin = std::string(TF_BIN_DIR) + "/tractorfarm";
        pid_t pid = fork();
        if (pid < 0) return nullptr;
        if (pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            int devnull = open("/dev/null", O_RDONLY);
            if (devnull >= 0) dup2(devnull, 0);
            if (chdir(folder.c_str()) != 0) _exit(127);
            std::vector<char*> argv{const_cast<char*>(bin.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        auto r = std::unique_ptr<Running>(new Running);
        r->pid_ = pid;
        r->fd_ = fds[0];
        return r;
    }

    ~Running() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            int st;
            waitpid(pid_, &st, 0);
        }
        if (fd_ >= 0) close(fd_);
    }

    // Reads until a line contains `text`; that line, or "" when `seconds` pass (or the process ends) first.
    std::string WaitFor(const std::string& text, double seconds) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (;;) {
            while (scanned_ < lines_.size())
                if (lines_[scanned_++].find(text) != std::string::npos) return lines_[scanned_ - 1];
            if (Clock::now() >= end || !Read(end)) return "";
        }
    }

    // The exit status once it ends (-1 when killed by a signal), or -2 when `seconds` pass first.
    int WaitExit(double seconds) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!exited_ && Clock::now() < end) {
            Read(std::min<Clock::time_point>(end, Clock::now() + std::chrono::milliseconds(50)));
            Reap();
        }
        while (Read(Clock::now())) {
        }
        return exited_ ? status_ : -2;
    }

    void Kill(int sig = SIGKILL) {
        if (pid_ > 0 && !exited_) kill(pid_, sig);
    }

    std::string Output() {
        while (Read(Clock::now())) {
        }
        std::string all;
        for (const auto& l : lines_) all += l + "\n";
        return all + partial_;
    }

private:
    using Clock = std::chrono::steady_clock;
    Running() = default;

    // Reads what is there (waiting until `until` for something); false once nothing more will come.
    bool Read(Clock::time_point until) {
        if (eof_) return false;
        pollfd p{fd_, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (poll(&p, 1, static_cast<int>(std::max<long long>(0, ms))) <= 0) return Clock::now() < until;
        char buf[4096];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n == 0) {
            eof_ = true;
            if (!partial_.empty()) lines_.push_back(partial_);
            partial_.clear();
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                lines_.push_back(partial_);
                partial_.clear();
            } else {
                partial_.push_back(buf[i]);
            }
        }
        return true;
    }

    void Reap() {
        if (exited_) return;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false, eof_ = false;
    int status_ = -1;
    std::vector<std::string> lines_;
    size_t scanned_ = 0;
    std::string partial_;
};

} // namespace game_process
