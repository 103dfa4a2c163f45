#pragma once
// Stand-in for platform/anim. Delete on merging it.
#include <map>
#include <string>

#include "platform/engine/Engine.h"

namespace engine {

class Animator final : public Component {
public:
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }

private:
    std::map<std::string, bool> bools_;
};

} // namespace engine
