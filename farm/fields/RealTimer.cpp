/*
 * Measures how long a field's crop has been growing, from start moments kept as text in the store.
 * Start_Timer writes the start of the phase that begins, ReadCountdowns turns the stored texts
 * back into moments and picks the duration that belongs to the running one, and TimeRemaining and
 * GetTimeFactor derive their minutes from that. Each of these queries reads the store again, and
 * may replace an unusable text on the way.
 */
#include "farm/fields/RealTimer.h"

#include "farm/fields/InitializeCrops.h"

namespace farm {

using engine::DateTime;

DateTime RealTimer::Now() const { return gameObject()->world().services.clock->Now(); }

// Looks the field up on first need and keeps it. The private members use Field unchecked, so a
// public method has to call this before it calls them.
bool RealTimer::FindField() {
    if (!Field) Field = GetComponent<InitializeCrops>();
    return Field != nullptr;
}

std::optional<DateTime> RealTimer::CountdownStart(const TextKey& key) const {
    const std::string text = key.Get();
    if (text.empty()) return std::nullopt;
    const DateTime now = Now();
    const auto start = ReadMoment(text);
    if (!start) {
        engine::Debug::LogWarning("field " + Field->fieldName + ": countdown \"" + engine::Debug::Echo(text) +
                                  "\" is not a date and time; the crop grows from now");
    } else if (start->ToSeconds() > now.ToSeconds()) {
        engine::Debug::LogWarning("field " + Field->fieldName + ": countdown " + engine::Debug::Echo(text) +
                                  " lies in the future (the clock was set back); the crop grows from now");
    } else {
        return start;
    }
    // Storing the replacement makes it last: the next read finds this moment instead of taking a
    // new "now", so the minutes can add up.
    key.Set(MomentText(now));
    return now;
}

int RealTimer::MinutesSince(const DateTime& start) const {
    // A started minute is not counted: 119 s after the start gives 1.
    return static_cast<int>((Now().ToSeconds() - start.ToSeconds()) / 60);
}

std::optional<DateTime> RealTimer::ReadCountdowns() {
    std::optional<DateTime> running;
    if (auto start = CountdownStart(keys::CropTimerForSpraying(Field->fieldName))) {
        MinutesToCount = SprayingMinutesToCount;
        running = start;
    }
    // Read second so that it overrides spraying: with both keys set, MinutesToCount ends as
    // HarvestingMinutesToCount.
    if (auto start = CountdownStart(keys::CropTimerForHarvesting(Field->fieldName))) {
        MinutesToCount = HarvestingMinutesToCount;
        running = start;
    }
    if (running) lastTimerCount = *running;
    return running;
}

void RealTimer::InitializeTimer() {
    engine::Time::SetTimeScale(1.f);
    if (!FindField()) return;
    ReadCountdowns();
}

int RealTimer::TimeRemaining() {
    if (!FindField()) return 0;
    const auto start = ReadCountdowns();
    // With 60 minutes to count and a start 75 minutes ago this is -15; 0 also stands for no
    // countdown at all.
    return start ? MinutesToCount - MinutesSince(*start) : 0;
}

void RealTimer::StartMissingCountdown() {
    const TextKey spraying = keys::CropTimerForSpraying(Field->fieldName);
    const TextKey harvesting = keys::CropTimerForHarvesting(Field->fieldName);
    if (!spraying.Get().empty() || !harvesting.Get().empty()) return;
    const auto status = Field->StoredStatus();
    const TextKey* key = nullptr;
    if (status == fieldCurrentStatus::seeded) key = &spraying;
    else if (status == fieldCurrentStatus::sprayed) key = &harvesting;
    if (!key) return;
    engine::Debug::LogWarning("field " + Field->fieldName + ": growing with no countdown; the crop grows from now");
    key->Set(MomentText(Now()));
}

int RealTimer::GetTimeFactor() {
    if (!FindField()) return 0;
    // Has to come before the read: a growing field without a start would otherwise report 0
    // minutes at every check and never ripen.
    StartMissingCountdown();
    const auto start = ReadCountdowns();
    return start ? MinutesSince(*start) : 0;
}

void RealTimer::Start_Timer() {
    if (FindField()) {
        // The in-memory status is still the one before the completed job. A field that grew ready
        // for spraying after it was laid out (every field sown before the game was last closed) is
        // still seeded in memory: its spraying starts the harvest countdown too, or the crop would
        // be ripe at the next check instead of growing for its time after spraying.
        if (Field->fieldStatus == fieldCurrentStatus::canstartspraying ||
            Field->fieldStatus == fieldCurrentStatus::seeded)
            keys::CropTimerForHarvesting(Field->fieldName).Set(MomentText(Now()));
        else if (Field->fieldStatus == fieldCurrentStatus::soiled)
            keys::CropTimerForSpraying(Field->fieldName).Set(MomentText(Now()));
    }
    InitializeTimer();
}

void RealTimer::Stop_Timer() {
    if (!FindField()) return;
    if (Field->fieldStatus == fieldCurrentStatus::canstartharvesting)
        keys::CropTimerForHarvesting(Field->fieldName).Set("");
    else if (Field->fieldStatus == fieldCurrentStatus::canstartspraying)
        keys::CropTimerForSpraying(Field->fieldName).Set("");
}

} // namespace farm
