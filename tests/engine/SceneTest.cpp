// Scenes: registry, end-of-frame switch, objects kept across loads, background loads.
#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Reads its peer in Awake; the scene builder wires it after AddComponent.
class Peer final : public Recorder {
public:
    using Recorder::Recorder;
    Ref<Peer> peer;
    void Awake() override { Note(std::string("Awake peer=") + (peer ? "set" : "none")); }
};

class Loader final : public Recorder {
public:
    using Recorder::Recorder;
    std::string sceneToLoad;
    void Update() override {
        Recorder::Update();
        // Asks for the load in the middle of a frame, while this object's own scene is still
        // updating; clearing the name keeps it to one request.
        if (!sceneToLoad.empty()) World::Current().LoadScene(sceneToLoad);
        sceneToLoad.clear();
    }
};

class SceneTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world.RegisterScene(0, "Menu", [this](World& w) {
            ++menuBuilds;
            w.CreateGameObject("PlayButton");
        });
        // The two peers point at each other, so neither can be wired until both exist; an Awake
        // run inside AddComponent would see no peer.
        world.RegisterScene(1, "Farm", [this](World& w) {
            auto* farmer = w.CreateGameObject("Farmer")->AddComponent<Peer>(&log, "farmer");
            auto* barn = w.CreateGameObject("Barn")->AddComponent<Peer>(&log, "barn");
            farmer->peer = barn;
            barn->peer = farmer;
        });
    }
    // Counts runs of the Menu builder, which tells a load that has been asked for from one that
    // has been carried out.
    int menuBuilds = 0;
};

TEST_F(SceneTest, ScenesAreKnownByIndexAndName) {
    EXPECT_TRUE(world.HasScene("Farm"));
    EXPECT_TRUE(world.HasScene(1));
    EXPECT_EQ(world.SceneIndexOf("Farm"), 1);
    EXPECT_EQ(world.SceneIndexOf("Garage"), -1);
    EXPECT_FALSE(world.HasScene(7));

    EXPECT_FALSE(world.LoadScene("Garage"));
    EXPECT_TRUE(Logged("Garage"));
    EXPECT_FALSE(world.LoadScene(7));
    EXPECT_EQ(world.LoadSceneAsync("Garage"), nullptr);
    EXPECT_EQ(world.LoadSceneAsync(-1), nullptr);
    // The refused loads must leave nothing queued: after a full frame the world still reports -1,
    // its index while no scene has been loaded.
    world.Step(0.02f);
    EXPECT_EQ(world.activeScene().buildIndex, -1);

    world.RegisterScene(0, "Title", [](World& w) { w.CreateGameObject("Logo"); }); // replaces index 0
    // Taking over an index also drops the name that was registered with it.
    EXPECT_FALSE(world.HasScene("Menu"));
    ASSERT_TRUE(world.LoadScene(0));
    world.Step(0.02f);
    EXPECT_EQ(world.activeScene().name, "Title");
    EXPECT_NE(world.Find("Logo"), nullptr);
}

TEST_F(SceneTest, LoadSceneSwitchesAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    ASSERT_TRUE(world.LoadScene("Menu"));
    EXPECT_EQ(menuBuilds, 0);
    world.Step(0.02f);
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(world.activeScene().name, "Menu");
    EXPECT_EQ(world.activeScene().buildIndex, 0);

    world.GetOrAddSystem<FrameProbe>(&log);
    GameObject* keeper = Make("Music");
    GameObject* keeperChild = Make("Track", keeper);
    Rec(keeper, "keeper");
    DontDestroyOnLoad(keeperChild); // keeps the whole tree it belongs to
    auto* loader = Rec<Loader>(Make("Old"), "old");
    // Falls due during the six seconds stepped at the end, long after the object went with its
    // scene, so it checks that a pending destroy has no effect then.
    Destroy(loader->gameObject(), 5.f);
    Ref<GameObject> old = loader->gameObject(), button = world.Find("PlayButton");
    Ref<GameObject> k = keeper, kc = keeperChild;
    world.Step(0.02f);

    log.clear();
    // Read in Loader's Update during the next step, so the switch is asked for mid-frame, yet the
    // old objects still get their LateUpdate and the frame its Render.
    loader->sceneToLoad = "Farm";
    world.Step(0.02f);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(button, nullptr);
    EXPECT_NE(k, nullptr);
    EXPECT_NE(kc, nullptr);
    EXPECT_EQ(Count(log, "keeper:OnDestroy"), 0);
    EXPECT_EQ(world.activeScene().name, "Farm");
    EXPECT_EQ(world.activeScene().buildIndex, 1);
    ASSERT_NE(world.Find("Farmer"), nullptr);

    // Old scene runs its frame out, unloads, then the new one is built.
    EXPECT_LT(IndexOf(log, "old:LateUpdate"), IndexOf(log, "frame:Render"));
    EXPECT_LT(IndexOf(log, "frame:Render"), IndexOf(log, "frame:SceneUnload"));
    EXPECT_LT(IndexOf(log, "frame:SceneUnload"), IndexOf(log, "old:OnDestroy"));
    EXPECT_LT(IndexOf(log, "old:OnDestroy"), IndexOf(log, "farmer:Awake peer=set"));
    EXPECT_GE(IndexOf(log, "barn:Awake peer=set"), 0);
    // The switch closes the frame, so the new objects have had Awake but wait for the next frame
    // to get Start.
    EXPECT_EQ(Count(log, "farmer:Start"), 0);

    log.clear();
    world.StepSeconds(6.0, 0.1f); // the old delayed destroy is gone with its object
    EXPECT_EQ(log[1], "farmer:Start");
    EXPECT_EQ(log[2], "barn:Start");
    EXPECT_GT(Count(log, "keeper:Update"), 0);
    EXPECT_NE(k, nullptr);
}

// Leaves a drop behind when destroyed.
class Dropper final : public Recorder {
public:
    using Recorder::Recorder;
    void OnDestroy() override {
        Recorder::OnDestroy();
        // The drop is created while the unload is under way, so the removal has to cover objects
        // that appear during it.
        World::Current().CreateGameObject("drop");
    }
};

TEST_F(SceneTest, ObjectsMadeWhileTheOldSceneUnloadsGoWithIt) {
    Rec<Dropper>(Make("crate"), "crate");
    ASSERT_TRUE(world.LoadScene("Farm"));
    world.Step(0.02f);
    EXPECT_EQ(Count(log, "crate:OnDestroy"), 1);
    EXPECT_EQ(world.Find("drop"), nullptr);
    EXPECT_NE(world.Find("Farmer"), nullptr);
}

TEST_F(SceneTest, AsyncLoadClimbsToNinetyPercentWaitsForActivationThenCompletes) {
    ASSERT_TRUE(world.LoadScene("Menu"));
    world.Step(0.02f);
    AsyncOperation* op = world.LoadSceneAsync("Farm");
    ASSERT_NE(op, nullptr);
    // Holds the finished load at 0.9 with the old scene still running; the step after it is set
    // back to true makes the switch and takes progress to 1.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress, 0.f);

    float last = 0.f;
    int climbing = 0;
    for (int i = 0; i < 30; ++i) {
        world.Step(0.02f);
        EXPECT_LE(op->progress, 0.9f);
        EXPECT_GE(op->progress, last);
        // The bool adds 1 on frames where progress rose; more than two such frames prove a gradual
        // climb.
        climbing += op->progress > last;
        last = op->progress;
        EXPECT_FALSE(op->isDone);
    }
    EXPECT_GT(climbing, 2); // over several frames, not at once
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_NE(world.Find("PlayButton"), nullptr);
    EXPECT_EQ(world.Find("Farmer"), nullptr);
    EXPECT_EQ(world.activeScene().name, "Menu");

    op->allowSceneActivation = true;
    world.Step(0.02f);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(world.activeScene().name, "Farm");
    EXPECT_NE(world.Find("Farmer"), nullptr);
    EXPECT_EQ(world.Find("PlayButton"), nullptr);
}

TEST_F(SceneTest, AsyncOperationsStayValidAcrossLaterLoads) {
    AsyncOperation* first = world.LoadSceneAsync("Menu");
    world.Step(0.02f);
    // The first load is still under way here, since a load takes several frames. The later request
    // decides the final scene, yet both operations must end up done and the first pointer must
    // still be readable.
    AsyncOperation* second = world.LoadSceneAsync("Farm"); // a double tap on the button
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The limit of 30 frames lets a load that doesn't finish fail the checks below instead of
    // looping forever.
    for (int i = 0; i < 30 && !second->isDone; ++i) world.Step(0.02f);
    EXPECT_TRUE(second->isDone);
    EXPECT_TRUE(first->isDone);
    EXPECT_FLOAT_EQ(first->progress, 1.f);
    EXPECT_EQ(world.activeScene().name, "Farm");

    // A scene that starts the next load as it is built leaves that load running.
    AsyncOperation* next = nullptr;
    world.RegisterScene(4, "Intro", [&](World& w) { next = w.LoadSceneAsync("Menu"); });
    AsyncOperation* intro = world.LoadSceneAsync("Intro");
    for (int i = 0; i < 30 && !intro->isDone; ++i) world.Step(0.02f);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(intro->isDone);
    // Finishing Intro must not complete or drop the operation its builder has just begun.
    EXPECT_FALSE(next->isDone);
    for (int i = 0; i < 30 && !next->isDone; ++i) world.Step(0.02f);
    EXPECT_TRUE(next->isDone);
    EXPECT_EQ(world.activeScene().name, "Menu");
}

TEST_F(SceneTest, AFailingSceneBuilderIsLoggedAndTheGameGoesOn) {
    world.RegisterScene(2, "Broken", [](World& w) {
        w.CreateGameObject("Half");
        throw std::runtime_error("missing layout");
    });
    // An int isn't a std::exception, so a handler for that type alone would let it through.
    world.RegisterScene(3, "Odd", [](World&) { throw 3; });
    for (const char* name : {"Broken", "Odd"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(world.LoadScene(name));
        world.Step(0.02f);
        EXPECT_EQ(world.activeScene().name, name);
        // Awake is held back while a builder runs. Here it has to come at once, which shows the
        // hold is released when the builder throws as well.
        Rec(Make("after"), name);
        EXPECT_EQ(Count(log, std::string(name) + ":Awake"), 1); // creation steps no longer held back
    }
    EXPECT_TRUE(Logged("missing layout"));
}

} // namespace
} // namespace enginetest
