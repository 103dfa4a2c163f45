#pragma once
// The farm's jobs, crops and field statuses, and their names as stored and shown.
#include <optional>
#include <string>
#include <string_view>

namespace farm {

// Also the machine names in keys and texts; selling is the trolley's job.
enum class JobToDo { plowing = 0, seeding = 1, spraying = 2, harvesting = 3, selling = 4 };
// The names other than none are the seed names.
enum class CropToGrow { none = 0, corn = 1, sunflower = 2, cotton = 3, sugarcane = 4, rice = 5, wheat = 6 };
enum class fieldCurrentStatus {
    fresh = 0,
    soiled = 1,
    seeded = 2,
    canstartspraying = 3,
    sprayed = 4,
    canstartharvesting = 5,
    harvested = 6,
    barren = 7
};

std::string_view JobName(JobToDo job);
std::optional<JobToDo> JobFromName(std::string_view name);
// "none" for CropToGrow::none, which is never stored.
std::string_view CropName(CropToGrow crop);
std::optional<CropToGrow> CropFromName(std::string_view name);
std::string_view StatusName(fieldCurrentStatus status);
std::optional<fieldCurrentStatus> StatusFromName(std::string_view name);

} // namespace farm
