#pragma once
// A field's wall-clock countdowns: the moment growth towards spraying or towards harvesting
// started, kept in the store as local date-time text so crops grow while the game is closed.
#include <optional>
#include <string>

#include "farm/gameplay/Keys.h"
#include "platform/engine/Engine.h"

namespace farm {

class InitializeCrops;

class RealTimer final : public engine::Component {
public:
    engine::DateTime lastTimerCount;
    int SprayingMinutesToCount = 60;
    int HarvestingMinutesToCount = 60;
    int MinutesToCount = 0;
    engine::Ref<InitializeCrops> Field;

    void Start() override { InitializeTimer(); }

    void InitializeTimer();
    // Minutes the player is told to wait; 0 or negative once the announced time has passed.
    int TimeRemaining();
    // Whole minutes since the active countdown started (harvesting first, else spraying, else 0).
    int GetTimeFactor();
    void Start_Timer();
    void Stop_Timer();

    // The stored form of a moment ("YYYY-MM-DD HH:MM:SS", local time) and reading it back.
    static std::string MomentText(const engine::DateTime& moment) { return moment.ToString(); }
    static std::optional<engine::DateTime> ReadMoment(const std::string& text) { return engine::DateTime::Parse(text); }

private:
    engine::DateTime Now() const;
    bool FindField();
    // The start of a countdown, or none when its key is "". A text that cannot be read back, or a
    // start later than now (the clock was set back), restarts the countdown now.
    std::optional<engine::DateTime> CountdownStart(const TextKey& key) const;
    int MinutesSince(const engine::DateTime& start) const;
    // Reads both countdowns, the harvesting one winning; sets MinutesToCount and lastTimerCount
    // from the one that runs and returns its start, or nothing when neither runs.
    std::optional<engine::DateTime> ReadCountdowns();
    // A field that grows with no countdown at all (designer status, a lost key) starts one now.
    void StartMissingCountdown();
};

} // namespace farm
