#pragma once
// Several sessions on real loopback sockets in one thread: each pump services them all in turn.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/net/NetSession.h"
#include "tests/net/NetTestSchema.h"

namespace net_test {

inline engine::NetConfig FastConfig() {
    engine::NetConfig c;
    c.timeoutMs = 1500;
    c.tickRate = 60;
    return c;
}

// Services every session until `done` holds or `seconds` pass; true when it held.
inline bool PumpUntil(const std::vector<engine::NetSession*>& sessions, const std::function<bool()>& done,
                      double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (auto* s : sessions) s->Update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

inline void PumpFor(const std::vector<engine::NetSession*>& sessions, double seconds) {
    PumpUntil(sessions, [] { return false; }, seconds);
}

inline bool HasEvent(const std::vector<engine::NetEvent>& events, engine::NetEventKind kind) {
    for (const auto& e : events)
        if (e.kind == kind) return true;
    return false;
}

} // namespace net_test
