/*
 * Maps the current world's integer quality level onto a fixed list of names, clamping on both
 * write and read.
 */
#include "platform/engine/QualitySettings.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace engine {

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> list{"Low", "Medium", "High"};
    return list;
}

int QualitySettings::GetQualityLevel() {
    // The field can also be set directly, so a stored 7 reads as 2 and currentName indexes safely
    // within the list.
    const int level = World::Current().services.qualityLevel;
    return std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

void QualitySettings::SetQualityLevel(int level, bool) {
    World::Current().services.qualityLevel = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

const std::string& QualitySettings::currentName() { return names()[static_cast<size_t>(GetQualityLevel())]; }

} // namespace engine
