#pragma once
// Services the game reads from the machine, injectable so tests and automation can set them.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace engine {

// A local calendar date and time to the second.
struct DateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // Seconds since 1970-01-01 00:00:00 of the same (local) calendar; no time zone involved.
    std::int64_t ToSeconds() const;
    // Years 1 to 9999: a time outside them reads as the nearest end.
    static DateTime FromSeconds(std::int64_t s);
    static constexpr std::int64_t kFirstSecond = -62135596800; // 0001-01-01 00:00:00
    static constexpr std::int64_t kLastSecond = 253402300799;  // 9999-12-31 23:59:59
    // A number of seconds from now, any size (moving a clock by hand), kept inside those years.
    static std::int64_t Shifted(std::int64_t from, double seconds);
    DateTime AddSeconds(std::int64_t s) const { return FromSeconds(Shifted(ToSeconds(), static_cast<double>(s))); }
    // "YYYY-MM-DD HH:MM:SS"
    std::string ToString() const;
    // Accepts exactly the ToString form with a valid calendar date; nothing on anything else.
    static std::optional<DateTime> Parse(const std::string& text);
    bool operator==(const DateTime& o) const { return ToSeconds() == o.ToSeconds(); }
};

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime Now() const = 0;
    // Moves the clock by hand (automation, tests); negative goes back.
    virtual void Advance(double seconds) = 0;
    // Frame time passing; only clocks that do not follow the machine move with it.
    virtual void OnFrame(double /*dt*/) {}
};

// The machine's local time, plus whatever was advanced by hand.
class SystemWallClock final : public WallClock {
public:
    DateTime Now() const override;
    void Advance(double seconds) override {
        if (std::isfinite(seconds)) offset_ = std::fmax(-1e12, std::fmin(1e12, offset_ + seconds));
    }

private:
    double offset_ = 0;
};

// A clock that starts at a chosen time and moves only when told: by frame time or by hand.
class SteppedWallClock final : public WallClock {
public:
    explicit SteppedWallClock(DateTime start) : start_(start.ToSeconds()) {}
    // Frame times are floats: fifty frames of 0.02 s must make a whole second, not 0.99999998.
    DateTime Now() const override { return DateTime::FromSeconds(DateTime::Shifted(start_, std::floor(elapsed_ + 1e-4))); }
    // Kept within a span any calendar time fits in, so adding it never overflows.
    void Advance(double seconds) override {
        if (std::isfinite(seconds)) elapsed_ = std::fmax(-1e12, std::fmin(1e12, elapsed_ + seconds));
    }
    void OnFrame(double dt) override { Advance(dt); }
    void Set(DateTime t) {
        start_ = t.ToSeconds();
        elapsed_ = 0;
    }

private:
    std::int64_t start_;
    double elapsed_ = 0;
};

// Seedable uniform random numbers.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = std::random_device{}()) : gen_(seed) {}
    void Seed(std::uint64_t seed) { gen_.seed(seed); }
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive]; when the range is empty or not finite, a finite bound or 0.
    float Range(float minInclusive, float maxInclusive);
    float value() { return Range(0.f, 1.f); }

private:
    std::mt19937_64 gen_;
};

struct SystemInfo {
    int systemMemorySize = 8192; // MB
    std::string processorType = "x86_64";
    std::string deviceModel = "Desktop";
};

struct ScreenInfo {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    float dpi = 96.f;
    // What the window's title bar says; the window follows changes every frame. Empty: left as opened.
    std::string title;
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct Services {
    std::unique_ptr<WallClock> clock = std::make_unique<SystemWallClock>();
    RandomSource random;
    SystemInfo system;
    ScreenInfo screen;
    NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool advertsAvailable = true;
    int qualityLevel = 2;
    // Opens a web address outside the game; unset: the address is only logged.
    std::function<void(const std::string& url)> openURL;
    // Puts the window in full screen or in a window of that size; a window sets it while it draws
    // the world. Unset (headless), the screen info itself changes.
    std::function<void(bool fullScreen, int width, int height)> setScreenMode;
};

// The full-screen key (the window's F11, the farm's F5): full screen at the screen's current
// resolution, or back to a 1280 x 720 window.
void ToggleFullScreen(Services& services);
void SetScreenMode(Services& services, bool fullScreen, int width, int height);

} // namespace engine
