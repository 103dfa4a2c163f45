/*
 * Turns each supported co_await in a routine into a record of what it waits for. The
 * await_transform overloads fill the promise's RoutineWait through Suspend and then suspend,
 * handing control back to whoever resumed the coroutine. Timed waits store an absolute deadline on
 * the current world's scaled or unscaled clock.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Debug.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
std::suspend_always Suspend(RoutineWait& w, RoutineWait::Kind kind, double at = 0.0) {
    World& world = World::Current();
    w.kind = kind;
    w.resumeAt = at;
    w.until = nullptr;
    w.frameSuspended = world.time.frameCount;
    return {};
}
} // namespace

// Rethrows to recover the exception's type, then logs and swallows it, so the coroutine runs on to
// its final suspend point instead of throwing into its resumer.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError(std::string("routine stopped by an error: ") + e.what());
    } catch (...) {
        Debug::LogError("routine stopped by an unknown error");
    }
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    return Suspend(wait, RoutineWait::Kind::Seconds, World::Current().time.time + w.seconds);
}
std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    return Suspend(wait, RoutineWait::Kind::Realtime, World::Current().time.unscaledTime + w.seconds);
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    return Suspend(wait, RoutineWait::Kind::NextFrame);
}
std::suspend_always Routine::promise_type::await_transform(WaitForFixedUpdate) {
    return Suspend(wait, RoutineWait::Kind::FixedUpdate);
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    auto s = Suspend(wait, RoutineWait::Kind::Until);
    // Must follow Suspend, which clears the condition.
    wait.until = std::move(w.condition);
    return s;
}
std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
    auto s = Suspend(wait, RoutineWait::Kind::Until);
    auto cond = std::move(w.condition);
    wait.until = [cond] { return !cond(); };
    return s;
}

} // namespace engine
