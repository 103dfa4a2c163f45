/*
 * Translates jobs, crops and field statuses into their names and back. An enum value is the index
 * into its name table, so one list serves both directions.
 */
#include "farm/gameplay/FarmNames.h"

#include <array>

namespace farm {

namespace {
// The order must follow the enum's numbers; a name inserted in the middle shifts those after it.
constexpr std::array<std::string_view, 5> kJobs{"plowing", "seeding", "spraying", "harvesting", "selling"};
constexpr std::array<std::string_view, 7> kCrops{"none", "corn", "sunflower", "cotton", "sugarcane", "rice", "wheat"};
constexpr std::array<std::string_view, 8> kStatuses{"fresh",  "soiled",          "seeded",    "canstartspraying",
                                                    "sprayed", "canstartharvesting", "harvested", "barren"};

// Compares exactly, letter case included: "soiled" is found at index 1 and becomes
// fieldCurrentStatus::soiled, while "Soiled" gives nothing.
template <class E, size_t N>
std::optional<E> Lookup(const std::array<std::string_view, N>& names, std::string_view name, size_t first = 0) {
    for (size_t i = first; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}
} // namespace

// at() throws std::out_of_range for a value outside the table.
std::string_view JobName(JobToDo job) { return kJobs.at(static_cast<size_t>(job)); }
std::optional<JobToDo> JobFromName(std::string_view name) { return Lookup<JobToDo>(kJobs, name); }
std::string_view CropName(CropToGrow crop) { return kCrops.at(static_cast<size_t>(crop)); }
// "none" is not a seed name: a stored "none" matches no crop.
std::optional<CropToGrow> CropFromName(std::string_view name) { return Lookup<CropToGrow>(kCrops, name, 1); }
std::string_view StatusName(fieldCurrentStatus status) { return kStatuses.at(static_cast<size_t>(status)); }
std::optional<fieldCurrentStatus> StatusFromName(std::string_view name) {
    return Lookup<fieldCurrentStatus>(kStatuses, name);
}

} // namespace farm
