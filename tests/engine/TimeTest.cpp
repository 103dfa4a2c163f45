// Time: scaled and unscaled clocks, fixed steps, delayed calls.
#include <functional>
#include <limits>

#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Counts fixed steps and remembers the frame times it saw.
struct Clockwatch final : Component {
    int fixedSteps = 0;
    float fixedDelta = -1, updateDelta = -1;
    bool inFixed = false;
    void FixedUpdate() override {
        ++fixedSteps;
        // Inside FixedUpdate deltaTime gives the length of the fixed step, 0.02 s, not that of the
        // frame.
        fixedDelta = Time::deltaTime();
        inFixed = World::Current().time.inFixedStep;
    }
    void Update() override { updateDelta = Time::deltaTime(); }
};

using TimeTest = WorldTest;

TEST_F(TimeTest, ScaledTimeFollowsTheTimeScaleAndUnscaledDoesNot) {
    world.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);
    EXPECT_EQ(Time::frameCount(), 1u);

    // At half scale a 0.1 s frame adds 0.05 s to scaled time, 0.15 s in total, while unscaled time
    // reaches 0.2 s. The five paused frames below add 0.5 s to the unscaled clock alone.
    Time::SetTimeScale(0.5f);
    world.Step(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.15f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.2f);

    Time::SetTimeScale(0.f);
    world.StepFrames(5, 0.1f);
    EXPECT_EQ(Time::deltaTime(), 0.f);
    EXPECT_FLOAT_EQ(Time::time(), 0.15f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.7f);
    EXPECT_EQ(Time::frameCount(), 7u);

    // A negative or NaN scale reads back as 0, so time can't run backwards or turn into NaN.
    for (float bad : {-2.f, std::numeric_limits<float>::quiet_NaN()}) {
        Time::SetTimeScale(bad);
        EXPECT_EQ(Time::timeScale(), 0.f) << bad;
    }
}

TEST_F(TimeTest, FixedStepsComeFromScaledTimeCappedPerFrame) {
    struct Case {
        float dt, scale;
        // The expected count is frames * dt * scale / 0.02: 60 frames of 1/60 s make 1 s and so 50
        // steps. A capped frame of 1/3 s holds 16 whole steps, as 0.333 / 0.02 is about 16.7.
        int frames, steps;
    };
    const Case cases[] = {
        {0.02f, 1.f, 10, 10}, {0.01f, 1.f, 10, 5}, {0.04f, 1.f, 5, 10}, {1.f / 60, 1.f, 60, 50},
        {0.02f, 0.5f, 10, 5}, {0.02f, 2.f, 5, 10}, {0.02f, 0.f, 10, 0},
        // One long or fast-forwarded frame counts as maximumDeltaTime (1/3 s) of scaled time.
        {1.f, 1.f, 1, 16}, {0.2f, 4.f, 1, 16}, {0.02f, 100.f, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " scale " << c.scale);
        World w;
        auto* watch = w.CreateGameObject("w")->AddComponent<Clockwatch>();
        w.time.timeScale = c.scale;
        w.StepFrames(c.frames, c.dt);
        EXPECT_EQ(watch->fixedSteps, c.steps);
        if (c.steps > 0) {
            EXPECT_FLOAT_EQ(watch->fixedDelta, 0.02f);
            EXPECT_TRUE(watch->inFixed);
        }
        EXPECT_FALSE(w.time.inFixedStep);
        // The cap applies after scaling: 0.2 s at scale 4 would be 0.8 s and becomes 1/3 s.
        EXPECT_FLOAT_EQ(watch->updateDelta, std::min(c.dt * c.scale, 1.f / 3.f));
    }
}

TEST_F(TimeTest, BadFrameTimesCountAsZero) {
    auto* watch = Make("w")->AddComponent<Clockwatch>();
    world.Step(0.1f);
    for (float bad : {-1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        world.Step(bad);
        EXPECT_EQ(Time::deltaTime(), 0.f);
        EXPECT_EQ(Time::unscaledDeltaTime(), 0.f);
        EXPECT_FLOAT_EQ(Time::time(), 0.1f);
        EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.1f);
    }
    // Bad frames are still counted, 1 + 3, but add no time: the five fixed steps all come from the
    // first 0.1 s.
    EXPECT_EQ(Time::frameCount(), 4u);
    EXPECT_EQ(watch->fixedSteps, 5);

    // Stepping seconds by frames that never add up is refused instead of hanging.
    for (float bad : {0.f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
        world.StepSeconds(1.0, bad);
        EXPECT_EQ(Time::frameCount(), 4u) << bad;
    }
    world.StepSeconds(std::numeric_limits<double>::infinity(), 0.1f);
    EXPECT_EQ(Time::frameCount(), 4u);
    EXPECT_TRUE(Logged("cannot step"));
    world.StepSeconds(0.5, 0.1f);
    // 0.5 s in frames of 0.1 s adds five to the earlier four, so the refusals left stepping
    // usable.
    EXPECT_EQ(Time::frameCount(), 9u);
}

// ---------------------------------------------------------------- delayed calls

class Pinger final : public Recorder {
public:
    using Recorder::Recorder;
    void Ping() { Note("Ping"); }
    void Pong() { Note("Pong"); }
    void PingOnce() {
        Note("PingOnce");
        // Cancels its own schedule while the call is running, so the repeat must not be queued
        // again afterwards.
        CancelInvoke(&Pinger::PingOnce);
    }
    Routine Sleep(float s) {
        co_await WaitForSeconds{s};
        Note("Woke");
    }
};

using InvokeTest = WorldTest;

TEST_F(InvokeTest, KeyedByComponentAndMethod) {
    auto* a = Rec<Pinger>(Make("a"), "a");
    auto* b = Rec<Pinger>(Make("b"), "b");
    for (Pinger* p : {a, b}) {
        p->Invoke(&Pinger::Ping, 1.f);
        p->Invoke(&Pinger::Pong, 1.f);
    }
    a->CancelInvoke(&Pinger::Ping);
    EXPECT_FALSE(a->IsInvoking(&Pinger::Ping));
    EXPECT_TRUE(a->IsInvoking(&Pinger::Pong));
    EXPECT_TRUE(a->IsInvoking());
    EXPECT_TRUE(b->IsInvoking(&Pinger::Ping));

    log.clear();
    world.StepSeconds(1.0, 0.1f);
    Log pings;
    // Keeps the Ping and Pong entries and drops the rest, such as Update. What is left shows that
    // calls due at the same moment run in the order they were scheduled.
    for (auto& l : log)
        if (l.find(":P") != std::string::npos) pings.push_back(l);
    EXPECT_EQ(pings, Log({"a:Pong", "b:Ping", "b:Pong"}));
    EXPECT_FALSE(b->IsInvoking());

    b->Invoke(&Pinger::Ping, 1.f);
    b->Invoke(&Pinger::Pong, 1.f);
    // Without a method it drops whatever this component has scheduled.
    b->CancelInvoke();
    EXPECT_FALSE(b->IsInvoking());
    log.clear();
    world.StepSeconds(2.0, 0.1f);
    EXPECT_EQ(Count(log, "b:Ping") + Count(log, "b:Pong"), 0);
}

TEST_F(InvokeTest, RunOnScaledTimeEvenWhileInactiveOrDisabled) {
    GameObject* hidden = Make("hidden");
    auto* a = Rec<Pinger>(hidden, "a");
    auto* b = Rec<Pinger>(Make("b"), "b");
    a->Invoke(&Pinger::Ping, 1.f);
    b->Invoke(&Pinger::Ping, 1.f);
    hidden->SetActive(false);
    b->SetEnabled(false);
    Time::SetTimeScale(0.5f);
    // StepSeconds counts unscaled time. At half scale 1.9 s gives 0.95 s, just short of the 1 s
    // delay; 0.2 s more gives 1.05 s.
    world.StepSeconds(1.9, 0.1f);
    EXPECT_EQ(Count(log, "a:Ping") + Count(log, "b:Ping"), 0);
    world.StepSeconds(0.2, 0.1f);
    EXPECT_EQ(Count(log, "a:Ping"), 1);
    EXPECT_EQ(Count(log, "b:Ping"), 1);
}

TEST_F(InvokeTest, DroppedWhenTheComponentOrItsObjectIsDestroyed) {
    auto* a = Rec<Pinger>(Make("a"), "a");
    auto* b = Rec<Pinger>(Make("b"), "b");
    a->Invoke(&Pinger::Ping, 0.5f);
    b->InvokeRepeating(&Pinger::Ping, 0.5f, 0.5f);
    Destroy(a);
    // The object goes at 0.2 s, before the first call would be due at 0.5 s.
    Destroy(b->gameObject(), 0.2f);
    world.StepSeconds(3.0, 0.1f);
    EXPECT_EQ(Count(log, "a:Ping") + Count(log, "b:Ping"), 0);
}

TEST_F(InvokeTest, RepeatingCallsKeepTheirRateUntilCancelled) {
    auto* a = Rec<Pinger>(Make("a"), "a");
    a->InvokeRepeating(&Pinger::Ping, 0.1f, 0.2f);
    a->InvokeRepeating(&Pinger::PingOnce, 0.f, 0.1f); // cancels itself from its first call
    world.StepSeconds(1.0, 0.05f); // due at 0.1, 0.3, 0.5, 0.7, 0.9
    EXPECT_EQ(Count(log, "a:Ping"), 5);
    EXPECT_EQ(Count(log, "a:PingOnce"), 1);
    // Cancelling PingOnce from inside its call leaves the component's other repeating call in
    // place.
    EXPECT_TRUE(a->IsInvoking(&Pinger::Ping));
    Time::SetTimeScale(0.f);
    world.StepSeconds(1.0, 0.05f);
    EXPECT_EQ(Count(log, "a:Ping"), 5);
    Time::SetTimeScale(1.f);
    a->CancelInvoke(&Pinger::Ping);
    world.StepSeconds(1.0, 0.05f);
    EXPECT_EQ(Count(log, "a:Ping"), 5);
}

// Every kind of timed work is due on the frame its delay names, whatever the frame length.
TEST_F(TimeTest, DelayedWorkIsDueOnTheFrameItNames) {
    struct Kind {
        const char* name;
        std::function<void(Pinger*)> schedule;
        // Gets the object as a Ref as well, because a destroy is recognised by that turning null,
        // not by a log entry.
        std::function<bool(const Log&, Ref<GameObject>)> happened;
    };
    const Kind kinds[] = {
        {"Invoke", [](Pinger* p) { p->Invoke(&Pinger::Ping, 1.f); },
         [](const Log& l, Ref<GameObject>) { return Count(l, "p:Ping") == 1; }},
        {"WaitForSeconds", [](Pinger* p) { p->StartCoroutine(p->Sleep(1.f)); },
         [](const Log& l, Ref<GameObject>) { return Count(l, "p:Woke") == 1; }},
        {"Destroy", [](Pinger* p) { Destroy(p->gameObject(), 1.f); },
         [](const Log&, Ref<GameObject> go) { return go == nullptr; }},
    };
    for (float dt : {0.02f, 0.1f, 0.25f, 1.f / 50}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(testing::Message() << k.name << " dt " << dt);
            Log l;
            World w;
            auto* p = w.CreateGameObject("p")->AddComponent<Pinger>(&l, "p");
            // Taken now, since p must not be used once the object may be gone.
            Ref<GameObject> go = p->gameObject();
            k.schedule(p);
            // Rounded, not cut off: 0.1f is slightly above 0.1, so 1.0 / dt is just below 10 and
            // truncation would give 9 frames. The work must not be done after frames - 1 and must
            // be done one frame later, even where the exact sum is slightly short of 1 s, as with
            // fifty times 0.02f.
            int frames = static_cast<int>(std::lround(1.0 / dt));
            w.StepFrames(frames - 1, dt);
            EXPECT_FALSE(k.happened(l, go)) << "early";
            w.Step(dt);
            EXPECT_TRUE(k.happened(l, go)) << "late";
        }
    }
}

} // namespace
} // namespace enginetest
