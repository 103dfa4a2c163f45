#pragma once
// A list of handlers that interface components call when something happens (a click, a new value).
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Debug.h"

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener fn) {
        if (fn) listeners_.push_back(std::move(fn));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // Runs every handler present when the call starts; one failing handler does not stop the others.
    void Invoke(Args... args) const {
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& fn : snapshot) {
            try {
                fn(args...);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("Interface event handler failed: ") + e.what());
            } catch (...) {
                Debug::LogError("Interface event handler failed with an unknown error");
            }
        }
    }

private:
    std::vector<Listener> listeners_;
};

} // namespace engine
