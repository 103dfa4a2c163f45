#pragma once
// Named quality levels over the world's services.qualityLevel, lowest first. Setting a level keeps
// it inside the list, so stepping past either end stays at that end.
#include <string>
#include <vector>

namespace engine {

class World;

struct QualitySettings {
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // `applyExpensiveChanges` is what a settings screen asks for; the level is taken either way.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static void IncreaseLevel(bool applyExpensiveChanges = true) { SetQualityLevel(GetQualityLevel() + 1, applyExpensiveChanges); }
    static void DecreaseLevel(bool applyExpensiveChanges = true) { SetQualityLevel(GetQualityLevel() - 1, applyExpensiveChanges); }
    // The name of the current level.
    static const std::string& currentName();
};

} // namespace engine
