// Routines: what they wait for, and everything that stops them.
#include <functional>

#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// The routines write notes around their waits, so a test reads from the log how far one got.
// Entries start with the name given to the constructor, as in "r:begin".
class Runner final : public Recorder {
public:
    using Recorder::Recorder;
    int ticks = 0;
    bool ready = false;
    // Handle that StopSelf passes to StopCoroutine. Whoever starts StopSelf has to store the
    // returned handle here before the next frame, when the routine reads it.
    Coroutine own;

    Routine Seconds(float s) {
        Note("begin");
        co_await WaitForSeconds{s};
        Note("waited");
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime{s};
        Note("realtime");
    }
    Routine Frames() {
        // The tick comes before the wait, so starting the routine counts one at once and each
        // later frame adds one more.
        for (;;) {
            ++ticks;
            Note("tick");
            co_await NextFrame{};
        }
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate{};
        Note("fixed");
    }
    Routine Until() {
        co_await WaitUntil{[this] { return ready; }};
        Note("until");
    }
    Routine While() {
        co_await WaitWhile{[this] { return !ready; }};
        Note("while");
    }
    Routine DeactivateSelf() {
        co_await NextFrame{};
        // Turning the object off ends this routine, but a coroutine body can't be cut short while
        // it runs: it goes on to the next co_await and is not resumed from there.
        gameObject()->SetActive(false);
        Note("after deactivate");
        co_await NextFrame{};
        Note("resumed");
    }
    Routine DestroySelf() {
        co_await NextFrame{};
        Destroy(gameObject());
        Note("after destroy");
        co_await NextFrame{};
        Note("resumed");
    }
    Routine StopSelf() {
        co_await NextFrame{};
        StopCoroutine(own);
        Note("after stop");
        co_await NextFrame{};
        Note("resumed");
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("stuck in mud");
    }
    Routine Outer() {
        // Starts Frames as a routine of its own. It isn't awaited, so its first tick lands before
        // Outer reaches its own wait, and it keeps ticking after Outer ends.
        StartCoroutine(Frames());
        co_await NextFrame{};
        Note("outer");
    }
};

using RoutineTest = WorldTest;

// Four frames of 0.1 s bring scaled time to 0.4 s, short of the 0.5 s wait. Ten frames at scale 0
// add a second of unscaled time, which ends the realtime wait alone; one more 0.1 s frame at scale
// 1 then completes the scaled one.
TEST_F(RoutineTest, WaitForSecondsUsesScaledTimeAndRunsTheFirstPartAtOnce) {
    auto* r = Rec<Runner>(Make("r"), "r");
    r->StartCoroutine(r->Seconds(0.5f));
    r->StartCoroutine(r->Realtime(0.5f));
    EXPECT_EQ(Count(log, "r:begin"), 1);
    world.StepFrames(4, 0.1f);
    Time::SetTimeScale(0.f);
    world.StepFrames(10, 0.1f);
    EXPECT_EQ(Count(log, "r:waited"), 0);
    EXPECT_EQ(Count(log, "r:realtime"), 1); // unscaled time went on
    Time::SetTimeScale(1.f);
    world.Step(0.1f);
    EXPECT_EQ(Count(log, "r:waited"), 1);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAndARoutineStartedTwiceRunsTwice) {
    auto* r = Rec<Runner>(Make("r"), "r");
    r->StartCoroutine(r->Frames());
    EXPECT_EQ(r->ticks, 1);
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(r->ticks, 4);
    // The second routine ticks at once, giving 5, and then both tick for three frames: 5 + 2 * 3 =
    // 11.
    r->StartCoroutine(r->Frames());
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(r->ticks, 11);
}

TEST_F(RoutineTest, WaitForFixedUpdateResumesAfterTheNextFixedStep) {
    world.GetOrAddSystem<FrameProbe>(&log);
    auto* r = Rec<Runner>(Make("r"), "r");
    r->StartCoroutine(r->Fixed());
    // With the scale at 0 no fixed step falls due, so frames alone must not release the wait.
    // After that, two frames of 0.01 s fill one fixed step of 0.02 s, on the second of them.
    Time::SetTimeScale(0.f);
    world.StepFrames(3, 0.02f);
    Time::SetTimeScale(1.f);
    world.Step(0.01f); // no fixed step yet
    EXPECT_EQ(Count(log, "r:fixed"), 0);
    log.clear();
    world.Step(0.01f);
    long fixed = IndexOf(log, "r:fixed");
    ASSERT_GE(fixed, 0);
    EXPECT_GT(fixed, IndexOf(log, "frame:FixedStep"));
    EXPECT_LT(fixed, IndexOf(log, "r:Update"));
}

TEST_F(RoutineTest, WaitUntilAndWaitWhileResumeTheFrameAfterTheConditionHolds) {
    auto* r = Rec<Runner>(Make("r"), "r");
    r->StartCoroutine(r->Until());
    r->StartCoroutine(r->While());
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(Count(log, "r:until") + Count(log, "r:while"), 0);
    r->ready = true;
    world.Step(0.02f);
    EXPECT_EQ(Count(log, "r:until"), 1);
    EXPECT_EQ(Count(log, "r:while"), 1);
}

TEST_F(RoutineTest, StoppedByDeactivationDestructionAndStopCalls) {
    struct Case {
        const char* action;
        std::function<void(World&, Runner*, Coroutine)> act;
        // Whether the acting Runner's routine ends, and whether that of a second Runner on the
        // same object ends too.
        bool stops, siblingStops;
    };
    const Case cases[] = {
        {"deactivate object", [](World&, Runner* r, Coroutine) { r->gameObject()->SetActive(false); }, true, true},
        {"deactivate parent",
         [](World&, Runner* r, Coroutine) { r->transform()->parent()->gameObject()->SetActive(false); }, true, true},
        {"destroy object", [](World& w, Runner* r, Coroutine) { w.Destroy(r->gameObject()); }, true, true},
        {"destroy component", [](World& w, Runner* r, Coroutine) { w.Destroy(r); }, true, false},
        {"StopCoroutine", [](World&, Runner* r, Coroutine c) { r->StopCoroutine(c); }, true, false},
        {"StopAllCoroutines", [](World&, Runner* r, Coroutine) { r->StopAllCoroutines(); }, true, false},
        {"disable component", [](World&, Runner* r, Coroutine) { r->SetEnabled(false); }, false, false},
        {"StopCoroutine(none)", [](World&, Runner* r, Coroutine) { r->StopCoroutine({}); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Log l;
        World w;
        GameObject* parent = w.CreateGameObject("parent");
        GameObject* go = w.CreateGameObject("go");
        go->transform()->SetParent(parent->transform());
        auto* r = go->AddComponent<Runner>(&l, "r");
        auto* sibling = go->AddComponent<Runner>(&l, "s");
        auto* bystander = w.CreateGameObject("other")->AddComponent<Runner>(&l, "b");
        Coroutine handle = r->StartCoroutine(r->Frames());
        EXPECT_TRUE(handle);
        sibling->StartCoroutine(sibling->Frames());
        bystander->StartCoroutine(bystander->Frames());
        w.Step(0.02f);

        Ref<Runner> rr = r;
        Ref<GameObject> goRef = go;
        c.act(w, r, handle);
        w.Step(0.02f);
        // Counted one frame after the action, when a destroy has taken effect too. Switching
        // everything back on and stepping again then shows that a stopped routine stays stopped
        // instead of picking up where it waited.
        long ticks = Count(l, "r:tick"), siblingTicks = Count(l, "s:tick");
        parent->SetActive(true);
        if (goRef) goRef->SetActive(true);
        if (rr) rr->SetEnabled(true);
        w.StepFrames(3, 0.02f);
        EXPECT_EQ(Count(l, "r:tick") == ticks, c.stops);
        EXPECT_EQ(Count(l, "s:tick") == siblingTicks, c.siblingStops);
        // One tick at the start, then one for each of the 1 + 1 + 3 frames.
        EXPECT_EQ(Count(l, "b:tick"), 6);
    }
}

TEST_F(RoutineTest, ARoutineMayDeactivateDestroyOrStopItsOwnObject) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    auto* ra = Rec<Runner>(a, "a");
    auto* rb = Rec<Runner>(b, "b");
    auto* rc = Rec<Runner>(Make("c"), "c");
    ra->StartCoroutine(ra->DeactivateSelf());
    rb->StartCoroutine(rb->DestroySelf());
    rc->own = rc->StartCoroutine(rc->StopSelf());
    Ref<GameObject> bRef = b;
    // The first frame brings each routine to its "after" note; the second would reach "resumed" if
    // the stop had not held.
    world.StepFrames(2, 0.02f);
    a->SetActive(true);
    world.StepFrames(3, 0.02f);
    for (const char* id : {"a", "b", "c"}) EXPECT_EQ(Count(log, std::string(id) + ":resumed"), 0) << id;
    EXPECT_EQ(Count(log, "a:after deactivate"), 1); // each goes on to its next wait
    EXPECT_EQ(Count(log, "b:after destroy"), 1);
    EXPECT_EQ(Count(log, "c:after stop"), 1);
    EXPECT_EQ(bRef, nullptr);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    GameObject* go = Make("parked");
    go->SetActive(false);
    auto* r = Rec<Runner>(go, "r");
    // Calling Seconds runs none of its body; StartCoroutine does that. A refused start therefore
    // leaves no "begin" note and returns an empty handle, and activating the object later doesn't
    // start it.
    Coroutine c = r->StartCoroutine(r->Seconds(0.1f));
    EXPECT_FALSE(c);
    EXPECT_EQ(Count(log, "r:begin"), 0);
    EXPECT_TRUE(Logged("inactive"));
    go->SetActive(true);
    world.StepFrames(10, 0.02f);
    EXPECT_EQ(Count(log, "r:waited"), 0);
}

TEST_F(RoutineTest, AThrowingRoutineEndsAloneAndNestedStartsRun) {
    auto* r = Rec<Runner>(Make("r"), "r");
    r->StartCoroutine(r->Throws());
    r->StartCoroutine(r->Outer());
    EXPECT_EQ(r->ticks, 1);
    world.StepFrames(3, 0.02f);
    EXPECT_TRUE(Logged("stuck in mud"));
    EXPECT_EQ(Count(log, "r:outer"), 1);
    // One tick at the start plus three frames: neither the exception in Throws nor the end of
    // Outer stops the nested Frames.
    EXPECT_EQ(r->ticks, 4);
}

} // namespace
} // namespace enginetest
