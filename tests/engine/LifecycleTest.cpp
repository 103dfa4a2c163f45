// Lifecycle: the hooks each component gets, when, and in which order within a frame.
#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

using LifecycleTest = WorldTest;

// Follows one component from creation to destruction, clearing the log between stages so that each
// comparison covers one stage alone.
TEST_F(LifecycleTest, HooksFollowAComponentThroughItsLife) {
    auto* r = Rec(Make("plough"), "a");
    EXPECT_EQ(log, Log({"a:Awake", "a:OnEnable"}));

    log.clear();
    world.Step(0.02f);
    EXPECT_EQ(log, Log({"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));

    log.clear();
    world.Step(0.01f); // not enough for a fixed step
    EXPECT_EQ(log, Log({"a:Update", "a:LateUpdate"}));

    log.clear();
    r->SetEnabled(false);
    world.StepFrames(2, 0.02f);
    EXPECT_EQ(log, Log({"a:OnDisable"}));

    log.clear();
    r->SetEnabled(true); // no second Awake or Start
    // The 0.01 s left over from the earlier short step and this 0.01 s make one fixed step of 0.02
    // s, hence the FixedUpdate below.
    world.Step(0.01f);
    EXPECT_EQ(log, Log({"a:OnEnable", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));

    log.clear();
    Destroy(r->gameObject());
    world.Step(0.01f);
    // Destroy is deferred: the component still gets its Update and LateUpdate, and goes at the end
    // of the frame.
    EXPECT_EQ(log, Log({"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    log.clear();
    world.Step(0.02f);
    EXPECT_TRUE(log.empty());
}

// Reads its peer in Awake, which a builder sets after AddComponent.
class Peer final : public Recorder {
public:
    using Recorder::Recorder;
    Ref<Peer> peer;
    // Logs the peer's id in place of the plain "Awake", so the log shows whether the link was set
    // by the time Awake ran.
    void Awake() override { Note("Awake peer=" + (peer ? peer->id() : std::string("none"))); }
};

TEST_F(LifecycleTest, BuildRunsEveryAwakeAfterTheBuilderAndBeforeAnyStart) {
    world.Build([&] {
        auto* a = Rec<Peer>(Make("a"), "a");
        auto* b = Rec<Peer>(Make("b"), "b");
        // The two refer to each other, so whichever was created first could not have had its peer
        // set if Awake ran inside AddComponent.
        a->peer = b;
        b->peer = a;
        Log inside = log;
        EXPECT_TRUE(inside.empty()) << "Awake ran inside the build";
    });
    // Each component gets its Awake and OnEnable as a pair before the next one starts.
    EXPECT_EQ(log, Log({"a:Awake peer=b", "a:OnEnable", "b:Awake peer=a", "b:OnEnable"}));

    world.Build([&] {
        world.Build([&] { Rec(Make("inner"), "inner"); }); // nested builds wait for the outermost
        EXPECT_EQ(Count(log, "inner:Awake"), 0);
    });
    EXPECT_EQ(Count(log, "inner:Awake"), 1);

    world.Step(0.02f);
    long lastAwake = IndexOf(log, "inner:Awake");
    // A Start that did not run gives -1 and fails this check too.
    for (const char* id : {"a", "b", "inner"}) EXPECT_GT(IndexOf(log, std::string(id) + ":Start"), lastAwake) << id;
}

TEST_F(LifecycleTest, ABuildThatThrowsStillEnds) {
    // The exception reaches the caller, yet what was built before it is still awakened.
    EXPECT_THROW(world.Build([&] {
        Rec(Make("first"), "first");
        throw std::runtime_error("bad field data");
    }),
                 std::runtime_error);
    EXPECT_EQ(Count(log, "first:Awake"), 1);
    // Made outside any build, so its Awake must run at once; a build still counted as open would
    // hold it back.
    Rec(Make("after"), "after");
    EXPECT_EQ(Count(log, "after:Awake"), 1);
}

TEST_F(LifecycleTest, ObjectsBuiltInactiveAwakeOnFirstActivationOnly) {
    GameObject* shed = nullptr;
    world.Build([&] {
        shed = Make("shed");
        shed->SetActive(false);
        Rec(shed, "shed");
        Rec(Make("tool", shed), "tool");
    });
    world.StepFrames(3, 0.02f);
    EXPECT_TRUE(log.empty());

    shed->SetActive(true);
    // Activation runs these hooks inside SetActive, parent before child, with no frame needed.
    // Start waits for the next step.
    EXPECT_EQ(log, Log({"shed:Awake", "shed:OnEnable", "tool:Awake", "tool:OnEnable"}));
    log.clear();
    world.Step(0.02f);
    EXPECT_EQ(Count(log, "shed:Start"), 1);
    EXPECT_EQ(Count(log, "tool:Start"), 1);

    log.clear();
    shed->SetActive(false);
    EXPECT_EQ(log, Log({"shed:OnDisable", "tool:OnDisable"}));
    world.Step(0.02f);
    log.clear();
    shed->SetActive(true);
    world.Step(0.02f);
    // The second activation brings OnEnable alone; the child's Update below shows that it came
    // back along with its parent.
    EXPECT_EQ(Count(log, "shed:Awake") + Count(log, "shed:Start"), 0);
    EXPECT_EQ(Count(log, "shed:OnEnable"), 1);
    EXPECT_EQ(Count(log, "tool:Update"), 1);

    // An inactive object that is destroyed without ever being active gets no hooks at all.
    GameObject* never = Make("never");
    never->SetActive(false);
    Rec(never, "never");
    Destroy(never);
    world.Step(0.02f);
    // rfind with position 0 can match only at the start of the line, so 0 means the line begins
    // with "never:".
    for (auto& line : log) EXPECT_NE(line.rfind("never:", 0), 0u) << line;
}

TEST_F(LifecycleTest, DisabledComponentsGetNoFrameHooksUntilEnabled) {
    Recorder* r = nullptr;
    world.Build([&] {
        r = Rec(Make("seeder"), "r");
        r->SetEnabled(false); // before its Awake
    });
    // Awake depends on the object being active, not on the component being enabled; OnEnable and
    // Start wait for SetEnabled.
    EXPECT_EQ(log, Log({"r:Awake"}));
    world.StepFrames(3, 0.02f);
    EXPECT_EQ(log, Log({"r:Awake"}));
    EXPECT_FALSE(r->isActiveAndEnabled());

    log.clear();
    r->SetEnabled(true);
    world.Step(0.02f);
    EXPECT_EQ(log, Log({"r:OnEnable", "r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    EXPECT_TRUE(r->isActiveAndEnabled());
}

// Activates another object from Update, starts it there, and adds a component mid-frame.
class Activator final : public Recorder {
public:
    using Recorder::Recorder;
    Ref<GameObject> target;
    void Update() override {
        Recorder::Update();
        // The activeSelf test makes this act once, on the first Update that finds the target off.
        if (target && !target->activeSelf()) target->SetActive(true);
    }
};

TEST_F(LifecycleTest, StartComesBeforeTheFirstUpdateEvenWhenEnabledMidFrame) {
    GameObject* late = Make("late");
    late->SetActive(false);
    Rec(late, "late");
    Rec<Activator>(Make("boss"), "boss")->target = late;
    world.Step(0.02f);
    // Woken during Update: no Update of its own this frame.
    EXPECT_EQ(Count(log, "late:Awake"), 1);
    EXPECT_EQ(Count(log, "late:Update"), 0);
    EXPECT_EQ(Count(log, "late:LateUpdate"), 0);

    log.clear();
    world.Step(0.02f);
    // The pending Start opens the next frame, ahead of that frame's fixed step.
    EXPECT_EQ(log.front(), "late:Start");
    EXPECT_LT(IndexOf(log, "late:Start"), IndexOf(log, "late:FixedUpdate"));
}

// Components without per-frame hooks are left out of the frame's walk; everything around them keeps
// its hooks as the scene changes: objects come and go, and a component disabled and enabled again.
TEST_F(LifecycleTest, TheFrameSkipsComponentsWithoutHooksAndKeepsTheOthersAsTheSceneChanges) {
    // Bare objects without a recorder, there to surround the recorded components and to be removed
    // in part later.
    std::vector<GameObject*> plain;
    for (int i = 0; i < 50; ++i) plain.push_back(Make("plain"));
    Recorder* first = Rec(Make("first"), "first");
    world.Step(0.02f);
    world.Step(0.02f);
    for (int i = 0; i < 25; ++i) Destroy(plain[static_cast<size_t>(i)]);
    Recorder* second = Rec(Make("second"), "second");
    world.Step(0.02f);
    first->SetEnabled(false);
    world.Step(0.02f);
    first->SetEnabled(true);
    // Only the last frame is counted. Exactly one of each line rules out both a component lost
    // from the walk and one entered twice after being enabled again.
    log.clear();
    world.Step(0.02f);
    for (const char* line : {"first:Update", "first:LateUpdate", "second:Update", "second:LateUpdate"})
        EXPECT_EQ(Count(log, line), 1) << line;
    EXPECT_TRUE(second->enabled());
}

// Touches every per-frame mechanism once on its second frame.
class Orderly final : public Recorder {
public:
    using Recorder::Recorder;
    // Started in frame 1, the routine waits at NextFrame and resumes in frame 2, the frame under
    // test.
    void Start() override { StartCoroutine(Tick()); }
    void Update() override {
        Recorder::Update();
        // A delay of 0 still falls due in this frame, after Update and before LateUpdate.
        if (Time::frameCount() == 2) Invoke(&Orderly::Ping, 0.f);
    }
    void LateUpdate() override {
        Recorder::LateUpdate();
        // Destroying here, ahead of rendering, lets the log show that the frame is still rendered
        // before the object goes.
        if (Time::frameCount() == 2) Destroy(gameObject());
    }
    void Ping() { Note("Invoke"); }
    Routine Tick() {
        co_await NextFrame{};
        Note("Routine");
    }
};

TEST_F(LifecycleTest, FrameOrderIsInputFixedUpdateDueWorkLateRenderThenDestruction) {
    world.GetOrAddSystem<FrameProbe>(&log);
    Rec<Orderly>(Make("o"), "o");
    world.Step(0.02f);
    // Drops the first frame, which holds Awake, OnEnable and Start.
    log.clear();
    world.Step(0.02f);
    Log expected = {"frame:Begin",  "o:FixedUpdate", "frame:FixedStep", "o:Update",     "o:Invoke",
                    "o:Routine",    "o:LateUpdate",  "frame:Render",    "o:OnDisable", "o:OnDestroy",
                    "frame:End"};
    // Routines and delayed calls may run in either order between Update and LateUpdate.
    if (IndexOf(log, "o:Routine") < IndexOf(log, "o:Invoke")) std::swap(expected[4], expected[5]);
    EXPECT_EQ(log, expected);
}

TEST_F(LifecycleTest, AThrowingHookDoesNotStopTheFrameOrItsCaller) {
    struct Faulty final : Recorder {
        using Recorder::Recorder;
        // Throws without logging, so the evidence is in what still runs: this component's
        // LateUpdate and the other component's Update.
        void Update() override { throw std::runtime_error("broken axle"); }
        void OnDisable() override { throw std::runtime_error("stuck gear"); }
    };
    struct Switcher final : Recorder {
        using Recorder::Recorder;
        Ref<Component> target;
        void Update() override {
            // OnDisable of the target runs inside this call. The "switched" line after it is
            // reached only if the engine catches the exception before returning here.
            if (target) target->SetEnabled(false);
            Note("switched");
        }
    };
    auto* faulty = Rec<Faulty>(Make("faulty"), "f");
    Rec(Make("fine"), "ok");
    world.Step(0.02f);
    EXPECT_EQ(Count(log, "ok:Update"), 1);
    EXPECT_EQ(Count(log, "f:LateUpdate"), 1);
    EXPECT_TRUE(Logged("broken axle"));

    Rec<Switcher>(Make("switch"), "s")->target = faulty;
    world.Step(0.02f);
    EXPECT_EQ(Count(log, "s:switched"), 1);
    EXPECT_TRUE(Logged("stuck gear"));
    // The component ends up disabled even though its OnDisable threw.
    EXPECT_FALSE(faulty->enabled());
}

// Remembers which world it ran against.
class WorldSpy final : public Recorder {
public:
    using Recorder::Recorder;
    World* atAwake = nullptr;
    void Awake() override { atAwake = &World::Current(); }
    Routine Wait() {
        co_await WaitForSeconds{0.5f};
        Note("waited");
    }
};

TEST_F(LifecycleTest, HooksRoutinesAndDestroyUseTheComponentsOwnWorld) {
    World other; // newer, so current outside any frame
    // Puts the other world's clock 5 s ahead, so a hook or routine reading the wrong world's time
    // would not match the wait below.
    other.StepFrames(50, 0.1f);
    GameObject* bystander = other.CreateGameObject("bystander");

    GameObject* go = Make("spy");
    auto* spy = Rec<WorldSpy>(go, "spy");
    // While the hook runs, the component's own world is the current one, although `other` is
    // current outside.
    EXPECT_EQ(spy->atAwake, &world);
    spy->StartCoroutine(spy->Wait());
    // Five frames of 0.1 s make up the 0.5 s wait.
    world.StepFrames(5, 0.1f);
    EXPECT_EQ(Count(log, "spy:waited"), 1);

    Ref<GameObject> ref = go;
    Destroy(go);
    world.Step(0.1f);
    // A Ref reads as null once its object is destroyed, so it can be compared here where the raw
    // pointer could not be used.
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(other.AllObjects(), std::vector<GameObject*>{bystander});
    EXPECT_EQ(&World::Current(), &other);
}

// Leaves something behind when destroyed, as effects and drops do.
class Dropper final : public Recorder {
public:
    using Recorder::Recorder;
    void OnDestroy() override {
        Recorder::OnDestroy();
        // Creating this many objects in the middle of destruction would upset a walk that holds on
        // to places in a growing list.
        for (int i = 0; i < 64; ++i) World::Current().CreateGameObject("drop");
    }
};

// Turns its parent off from its own Awake, as a guard that finds it should not be shown.
class ShySwitch final : public Recorder {
public:
    using Recorder::Recorder;
    void Awake() override {
        Recorder::Awake();
        // Must sit on a child object, since the parent is used without a check.
        if (!done) transform()->parent()->gameObject()->SetActive(false);
        done = true;
    }
    bool done = false;
};

TEST_F(LifecycleTest, AnAwakeThatDeactivatesItsOwnTreeStopsTheActivation) {
    GameObject* root = Make("root");
    root->SetActive(false);
    Rec<ShySwitch>(Make("a", root), "a");
    Rec(Make("b", root), "b");
    root->SetActive(true);
    EXPECT_FALSE(root->activeSelf());
    // The root is off again when a's Awake returns, so a gets no OnEnable and b is not reached.
    EXPECT_EQ(log, Log({"a:Awake"}));
    root->SetActive(true);
    // The log was not cleared: "a:Awake" is from the first try, and the second adds only a's
    // OnEnable before going on to b.
    EXPECT_EQ(log, Log({"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
}

TEST(WorldLifetimeTest, WorldsMayEndInAnyOrder) {
    Log log;
    auto first = std::make_unique<World>();
    auto second = std::make_unique<World>();
    EXPECT_EQ(&World::Current(), second.get());
    // Ending an older world leaves the current one alone.
    first.reset();
    EXPECT_EQ(&World::Current(), second.get());
    auto third = std::make_unique<World>();
    EXPECT_EQ(&World::Current(), third.get());
    // Ending the newest hands the place back to the newest still alive, `second`, as `first` is
    // already gone.
    third.reset();
    EXPECT_EQ(&World::Current(), second.get());
    second->CreateGameObject("still here")->AddComponent<Recorder>(&log, "r");
    second->Step(0.02f);
    EXPECT_EQ(Count(log, "r:Update"), 1);
    second.reset();
    EXPECT_EQ(log.back(), "r:OnDestroy");
}

TEST(WorldLifetimeTest, ObjectsMadeWhileTheWorldEndsAreCleanedUp) {
    Log log;
    {
        World w;
        // Eight crates leave 64 drops each, so 512 objects appear while the world is ending; each
        // crate must still get OnDestroy exactly once.
        for (int i = 0; i < 8; ++i) w.CreateGameObject("crate")->AddComponent<Dropper>(&log, "d");
    }
    EXPECT_EQ(Count(log, "d:OnDestroy"), 8);
}

TEST(WorldLifetimeTest, WithoutAWorldCurrentSaysSoOnceAndHandsOutAnEmptyStandIn) {
    // Plain TEST is used because the WorldTest fixture holds a world, and this case needs there to
    // be none.
    ASSERT_FALSE(World::HasCurrent());
    std::vector<std::string> lines;
    Debug::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    World& a = World::Current();
    World& b = World::Current();
    // Removed before `lines` goes out of scope, since the sink refers to it.
    Debug::SetSink({});
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(World::HasCurrent()) << "the stand-in is never a world game code runs in";
    World real;
    EXPECT_EQ(&World::Current(), &real);
}

} // namespace
} // namespace enginetest
