/*
 * Implements calendar arithmetic, the system clock, bounded random numbers and screen mode
 * changes. DateTime goes through a count of seconds: ToSeconds turns the date into days, and
 * FromSeconds splits the count into days and a remainder and rebuilds the date. Shifted clamps to
 * the supported years before anything is converted back, and both the system clock and AddSeconds
 * pass through it.
 */
#include "platform/engine/Services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {
// Howard Hinnant's days-from-civil, for a proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous one and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Rounds the 400-year era down for negative years too: -1 gives (-1 - 399) / 400 = -1, where
    // plain division would give 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March becomes month 0. The 153/5 slope yields the month starts: 1 March is day 0 and 1 April
    // is (153 + 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days; 719468 is the count from 0000-03-01 to 1970-01-01, which makes the
    // latter day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far in the era before dividing by 365, so the last day
    // of a leap year does not spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}
} // namespace

std::int64_t DateTime::ToSeconds() const {
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60 + second;
}

std::int64_t DateTime::Shifted(std::int64_t from, double seconds) {
    const double to = static_cast<double>(from) + (std::isfinite(seconds) ? seconds : 0.0);
    // Bounds are tested while still in double, because casting an out-of-range double to an
    // integer is undefined.
    if (!(to > static_cast<double>(kFirstSecond))) return kFirstSecond;
    if (!(to < static_cast<double>(kLastSecond))) return kLastSecond;
    return static_cast<std::int64_t>(to);
}

DateTime DateTime::FromSeconds(std::int64_t s) {
    s = std::clamp(s, kFirstSecond, kLastSecond);
    // Rounds days down, keeping the remainder within 0 to 86399: -1 gives day -1 and 86399
    // seconds, which is 1969-12-31 23:59:59.
    std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    std::int64_t rest = s - days * 86400;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest % 3600 / 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string DateTime::ToString() const {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
    if (text.size() != 19) return std::nullopt;
    static const char pattern[] = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        char p = pattern[i], c = text[i];
        if (p == 'd' ? (c < '0' || c > '9') : c != p) return std::nullopt;
    }
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = 0; i < n; ++i) v = v * 10 + (text[at + i] - '0');
        return v;
    };
    DateTime t{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
    // The month test must come before DaysInMonth, which indexes its table with month - 1.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

DateTime SystemWallClock::Now() const {
    const std::time_t now = static_cast<std::time_t>(DateTime::Shifted(std::time(nullptr), offset_));
    std::tm local{};
    localtime_r(&now, &local);
    // tm_sec may be 60 on a leap second, while a DateTime stops at 59.
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec > 59 ? 59 : local.tm_sec};
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the - 1. The empty-range return above also keeps
    // that subtraction from overflowing.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(gen_);
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
    // The distribution needs a finite, non-empty range; anything else gives a finite bound.
    if (!std::isfinite(minInclusive)) return std::isfinite(maxInclusive) ? maxInclusive : 0.f;
    if (!std::isfinite(maxInclusive) || maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(gen_);
}

void SetScreenMode(Services& services, bool fullScreen, int width, int height) {
    // With a callback set, the screen info is left alone here; updating it is up to the callback.
    if (services.setScreenMode) {
        services.setScreenMode(fullScreen, width, height);
        return;
    }
    services.screen.fullScreen = fullScreen;
    services.screen.width = std::max(1, width);
    services.screen.height = std::max(1, height);
}

void ToggleFullScreen(Services& services) {
    const ScreenInfo& s = services.screen;
    if (!s.fullScreen) SetScreenMode(services, true, s.width, s.height);
    else SetScreenMode(services, false, 1280, 720);
}

} // namespace engine
