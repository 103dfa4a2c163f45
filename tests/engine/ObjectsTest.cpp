// Objects: activity through parents, lookups, weak references, destruction, templates.
#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Builds small object trees in the fixture's world and checks what lookups, references,
// destruction and templates make of them. Destroy only records a request: the target stays usable
// until the end of the frame, so tests call world.Step before they expect it gone. Results that
// come as lists are compared in order, which makes the order part of what is promised. Hook calls
// are followed through the fixture's log, which the Recorder components write to.
struct Marker : Component {
    int value = 0;
};
struct SpecialMarker final : Marker {};

using ObjectsTest = WorldTest;

TEST_F(ObjectsTest, ActiveInHierarchyNeedsEveryAncestorActive) {
    GameObject* a = Make("a");
    GameObject* b = Make("b", a);
    GameObject* c = Make("c", b);

    b->SetActive(false);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    // Two flags are at work: an object's own one, which only SetActive changes, and the combined
    // one, which also asks its ancestors. Switching b off leaves c's own flag on.
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());

    a->SetActive(false);
    b->SetActive(true); // still under an inactive root
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());

    a->SetActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
    EXPECT_TRUE(c->activeInHierarchy());

    // Moving out from under an inactive parent makes the object active again.
    b->SetActive(false);
    c->transform()->SetParent(nullptr);
    // The own flag of c was never cleared, so losing the inactive parent is enough to bring it
    // back.
    EXPECT_TRUE(c->activeInHierarchy());
    c->transform()->SetParent(b->transform());
    EXPECT_FALSE(c->activeInHierarchy());
}

TEST_F(ObjectsTest, FindSeesOnlyActiveObjects) {
    GameObject* barn = Make("Barn");
    GameObject* door = Make("Door", barn);
    door->tag = "Gate";
    EXPECT_EQ(world.Find("Door"), door);
    EXPECT_EQ(GameObject::Find("Barn"), barn);
    EXPECT_EQ(world.FindWithTag("Gate"), door);

    barn->SetActive(false);
    EXPECT_EQ(world.Find("Barn"), nullptr);
    // The door was never switched off itself; it disappears from lookups because its parent is
    // inactive.
    EXPECT_EQ(world.Find("Door"), nullptr);
    EXPECT_EQ(world.FindWithTag("Gate"), nullptr);
    EXPECT_TRUE(world.FindGameObjectsWithTag("Gate").empty());
    EXPECT_EQ(world.Find("Silo"), nullptr);
}

TEST_F(ObjectsTest, FindObjectsOfTypeSkipsInactiveObjectsAndMatchesDerivedTypes) {
    auto* first = Make("first")->AddComponent<Marker>();
    GameObject* hidden = Make("hidden");
    auto* onHidden = hidden->AddComponent<Marker>();
    auto* underHidden = Make("under", hidden)->AddComponent<SpecialMarker>();
    auto* derived = Make("derived")->AddComponent<SpecialMarker>();
    auto* disabled = Make("disabled")->AddComponent<Marker>();
    disabled->SetEnabled(false); // a disabled component on an active object still counts
    hidden->SetActive(false);

    EXPECT_EQ(world.FindObjectOfType<Marker>(), first);
    // Results come in the order the objects were made, with the one on the hidden object and the
    // one below it left out.
    EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{first, derived, disabled}));
    EXPECT_EQ(FindObjectOfType<SpecialMarker>(), derived);

    first->gameObject()->SetActive(false);
    hidden->SetActive(true);
    // Once shown again, the hidden object's marker comes first, as it was made before the others
    // that are still active.
    EXPECT_EQ(world.FindObjectOfType<Marker>(), onHidden);
    EXPECT_EQ(world.FindObjectsOfType<SpecialMarker>(), (std::vector<SpecialMarker*>{underHidden, derived}));
}

// Lookups keep a list per kind from the first one on: what changes after must still be seen.
struct Hearing {
    virtual ~Hearing() = default;
};
// Hearing is not a component itself, so finding an Ear through it shows that lookups also work by
// interface.
struct Ear final : Component, Hearing {};

TEST_F(ObjectsTest, KindLookupsFollowChangesAfterTheFirstLookup) {
    EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr); // the list exists from here on
    EXPECT_TRUE(world.FindObjectsOfType<Hearing>().empty());
    auto* plain = Make("plain")->AddComponent<Marker>();
    auto* special = Make("special")->AddComponent<SpecialMarker>(); // a class not seen before
    auto* ear = Make("ear")->AddComponent<Ear>();
    EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{plain, special}));
    EXPECT_EQ(world.FindObjectsOfType<Hearing>(), (std::vector<Hearing*>{ear}));

    // A kind first asked for late still finds what came before, and later ones of a known class.
    EXPECT_EQ(world.FindObjectsOfType<SpecialMarker>(), (std::vector<SpecialMarker*>{special}));
    auto* later = Make("later")->AddComponent<SpecialMarker>();
    EXPECT_EQ(world.FindObjectsOfType<SpecialMarker>(), (std::vector<SpecialMarker*>{special, later}));

    // Destroyed mid-frame: found until the end of the frame, never after; a removed component too.
    struct Destroyer final : Component {
        Marker* target = nullptr;
        Marker* seenAfter = nullptr;
        Marker* added = nullptr;
        bool done = false;
        void Update() override {
            // Update runs every frame, so this guard keeps the destroying and adding to a single
            // time.
            if (done) return;
            done = true;
            Destroy(target->gameObject());
            seenAfter = gameObject()->world().FindObjectOfType<Marker>();
            added = gameObject()->AddComponent<Marker>(); // found at once
        }
    };
    auto* destroyer = Make("destroyer")->AddComponent<Destroyer>();
    destroyer->target = plain;
    // Only the component goes; the object it sits on remains.
    Destroy(ear);
    // One step covers both cases: the ear was given up before the frame, and plain is given up
    // during its Update.
    world.Step(0.02f);
    EXPECT_EQ(destroyer->seenAfter, plain);
    EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{special, later, destroyer->added}));
    EXPECT_TRUE(world.FindObjectsOfType<Hearing>().empty());

    // Deactivated and activated again after the lists were made.
    special->gameObject()->SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<SpecialMarker>(), later);
    special->gameObject()->SetActive(true);
    // After coming back, special is again found ahead of later, so switching an object off and on
    // does not move it to the end.
    EXPECT_EQ(world.FindObjectOfType<SpecialMarker>(), special);
}

TEST_F(ObjectsTest, ComponentLookupsWalkTheHierarchy) {
    GameObject* root = Make("root");
    GameObject* off = Make("off", root);
    GameObject* on = Make("on", root);
    GameObject* leaf = Make("leaf", on);
    GameObject* tip = Make("tip", leaf);
    auto* offMarker = off->AddComponent<Marker>();
    auto* onMarker = on->AddComponent<SpecialMarker>();
    auto* leafMarker = leaf->AddComponent<Marker>();
    off->SetActive(false);

    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(on->GetComponent<Marker>(), onMarker);
    EXPECT_EQ(on->GetComponents<Marker>(), (std::vector<Marker*>{onMarker}));
    EXPECT_EQ(on->GetComponent<Transform>(), on->transform());
    // Asking for a second Transform hands back the existing one, which keeps code that holds the
    // first pointer valid.
    EXPECT_EQ(on->AddComponent<Transform>(), on->transform()); // one transform per object
    EXPECT_EQ(on->GetComponents<Transform>().size(), 1u);

    // The inactive branch is passed over unless true is given; then off comes first, as the
    // earlier child.
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), onMarker);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), offMarker);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{onMarker, leafMarker}));
    // Parents come before their children, and siblings follow the order in which they were
    // attached.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{offMarker, onMarker, leafMarker}));
    EXPECT_EQ(leaf->GetComponentInChildren<Marker>(), leafMarker); // itself first

    EXPECT_EQ(tip->GetComponentInParent<Marker>(), leafMarker);
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), leafMarker);
    // The search starts at the component's own object, whose plain Marker does not fit the derived
    // type, and goes on up to the parent.
    EXPECT_EQ(leafMarker->GetComponentInParent<SpecialMarker>(), onMarker);
    EXPECT_EQ(tip->GetComponentInParent<Recorder>(), nullptr);
}

TEST_F(ObjectsTest, RefsTurnNullAtTheEndOfTheFrameNotBefore) {
    GameObject* go = Make("cow");
    auto* marker = go->AddComponent<Marker>();
    Ref<GameObject> obj = go;
    Ref<Marker> comp = marker;
    Ref<Transform> tr = go->transform();
    // A reference to a base type made from one to a derived type has to turn null with it.
    Ref<Component> base = comp;

    struct Watch final : WorldSystem {
        Ref<GameObject> target;
        // Each flag starts at the opposite of what the test expects, so a hook that never ran
        // would fail the test. Together they place the destruction after OnRender and before
        // OnFrameEnd.
        bool aliveAtRender = false, aliveAtEnd = true;
        void OnRender() override { aliveAtRender = target != nullptr; }
        void OnFrameEnd() override { aliveAtEnd = target != nullptr; }
    };
    auto& watch = world.GetOrAddSystem<Watch>();
    watch.target = obj;

    // The raw pointer go must not be used after the step below; the references can still be asked.
    Destroy(go);
    ASSERT_NE(obj, nullptr); // still usable for the rest of the frame
    EXPECT_EQ(obj->name, "cow");
    EXPECT_EQ(go->GetComponent<Marker>(), marker);
    world.Step(0.02f);

    EXPECT_TRUE(watch.aliveAtRender);
    EXPECT_FALSE(watch.aliveAtEnd);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(comp, nullptr);
    EXPECT_EQ(tr, nullptr);
    EXPECT_EQ(base, nullptr);
    EXPECT_FALSE(obj);
    EXPECT_EQ(obj.get(), nullptr);
    EXPECT_EQ(world.Find("cow"), nullptr);
}

TEST_F(ObjectsTest, DestroyingAComponentLeavesItsObject) {
    GameObject* go = Make("cart");
    auto* marker = go->AddComponent<Marker>();
    Ref<Marker> ref = marker;
    Destroy(marker);
    // Destroying a component is put off just like destroying an object, so until the step it is
    // still found.
    EXPECT_EQ(go->GetComponent<Marker>(), marker);
    world.Step(0.02f);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(go->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(world.Find("cart"), go);

    Destroy(go->transform()); // refused: the object needs its transform
    world.Step(0.02f);
    EXPECT_EQ(world.Find("cart"), go);
    EXPECT_TRUE(Logged("Transform cannot be destroyed"));
}

TEST_F(ObjectsTest, DelayedDestroyRunsOnScaledTime) {
    Ref<GameObject> go = Make("bale");
    Destroy(go.get(), 1.f);
    // Three frames of 0.25 make 0.75, short of the delay of 1. The twenty frames at time scale 0
    // add nothing, and the last frame brings the sum to 1. Quarters are exact in binary, so no
    // rounding blurs the limit.
    world.StepFrames(3, 0.25f);
    EXPECT_NE(go, nullptr);
    Time::SetTimeScale(0.f);
    world.StepFrames(20, 0.25f);
    EXPECT_NE(go, nullptr);
    Time::SetTimeScale(1.f);
    world.Step(0.25f);
    EXPECT_EQ(go, nullptr);
}

TEST_F(ObjectsTest, DestroyingAParentDestroysItsChildren) {
    GameObject* parent = Make("tractor");
    GameObject* child = Make("trailer", parent);
    GameObject* grandchild = Make("load", child);
    GameObject* sibling = Make("field");
    Rec(parent, "p");
    Rec(child, "c");
    Rec(grandchild, "g");
    Ref<GameObject> c = child, g = grandchild;

    Destroy(parent);
    world.Step(0.02f);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(g, nullptr);
    // Each object in the tree gets its closing hooks exactly once, however deep it sits below the
    // one that was destroyed.
    for (const char* id : {"p", "c", "g"}) {
        EXPECT_EQ(Count(log, std::string(id) + ":OnDisable"), 1) << id;
        EXPECT_EQ(Count(log, std::string(id) + ":OnDestroy"), 1) << id;
    }
    // The comparison is with the world's whole list, so a child left behind without its parent
    // would show up here.
    EXPECT_EQ(world.AllObjects(), std::vector<GameObject*>{sibling});

    // Destroying a child alone unlinks it from its parent.
    GameObject* keeper = Make("keeper");
    GameObject* leaver = Make("leaver", keeper);
    Destroy(leaver);
    world.Step(0.02f);
    // The parent lives on, so a link left in its child list would point to a destroyed object.
    EXPECT_EQ(keeper->transform()->childCount(), 0);
}

// Destroys a target from one of its hooks.
class Destroyer final : public Recorder {
public:
    using Recorder::Recorder;
    Ref<GameObject> inUpdate, inDestroy;
    void Update() override {
        // The base call writes the log entry, so the event is recorded before the destroying it
        // sets off.
        Recorder::Update();
        // The reference turns null once the target is gone, so later frames do not ask again.
        if (inUpdate) Destroy(inUpdate.get());
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (inDestroy) Destroy(inDestroy.get());
    }
};

TEST_F(ObjectsTest, DestroyFromUpdateAndOnDestroyChainsWithinOneFrame) {
    auto* killer = Rec<Destroyer>(Make("killer"), "killer");
    auto* victim = Rec<Destroyer>(Make("victim"), "victim");
    GameObject* last = Make("last");
    Rec(last, "last");
    killer->inUpdate = victim->gameObject();
    victim->inDestroy = last;
    Ref<GameObject> v = victim->gameObject(), l = last;

    // In this one step killer's Update gives up victim, and victim's OnDestroy at the end of the
    // frame gives up last. Requests made during the destruction must therefore be handled in the
    // same pass, or last would survive into the next frame.
    world.Step(0.02f);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(l, nullptr);
    // The victim still ran this frame's Update and LateUpdate.
    EXPECT_EQ(Count(log, "victim:Update"), 1);
    EXPECT_EQ(Count(log, "victim:LateUpdate"), 1);
    EXPECT_LT(IndexOf(log, "victim:LateUpdate"), IndexOf(log, "victim:OnDestroy"));
    EXPECT_LT(IndexOf(log, "victim:OnDestroy"), IndexOf(log, "last:OnDestroy"));
    EXPECT_EQ(Count(log, "killer:OnDestroy"), 0);
}

// ---------------------------------------------------------------- templates

struct Spawned : Component {
    // Taken in Awake to show where the object stood at that moment; a pose set only afterwards
    // would leave the builder's position here.
    Vector3 positionAtAwake;
    int serial = 0;
    void Awake() override { positionAtAwake = transform()->position(); }
};

class TemplateTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world.RegisterTemplate("Crate", [this](World& w) {
            // Counted before the object is made, so the first crate carries serial 1 and the count
            // tells how often the builder ran.
            ++builds;
            GameObject* go = w.CreateGameObject("Crate");
            go->AddComponent<Spawned>()->serial = builds;
            w.CreateGameObject("Lid")->transform()->SetParent(go->transform());
            return go;
        });
    }
    int builds = 0;
};

TEST_F(TemplateTest, InstantiateRunsTheBuilderAndAwakesAtTheFinalPose) {
    Quaternion turn = Quaternion::Euler(0, 90, 0);
    GameObject* crate = Instantiate("Crate", {1, 2, 3}, turn);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(crate->templateName, "Crate");
    EXPECT_VEC_NEAR(crate->transform()->position(), Vector3(1, 2, 3));
    EXPECT_ROT_EQ(crate->transform()->rotation(), turn);
    auto* spawned = crate->GetComponent<Spawned>();
    EXPECT_EQ(spawned->serial, 1); // set by the builder after AddComponent, before Awake
    EXPECT_VEC_NEAR(spawned->positionAtAwake, Vector3(1, 2, 3));
    EXPECT_NE(crate->transform()->Find("Lid"), nullptr);

    GameObject* shelf = Make("shelf");
    shelf->transform()->localPosition = {10, 0, 0};
    // Passing an object does not clone its present state: the template named in its templateName
    // is built anew, which is why the builder count rises and the copy has serial 2.
    GameObject* copy = Instantiate(crate, {0, 5, 0}, Quaternion::identity(), shelf->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, crate);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(copy->templateName, "Crate");
    EXPECT_EQ(copy->transform()->parent(), shelf->transform());
    // The shelf stands at x = 10, so the copy's local x has to become -10 to keep it at world x =
    // 0.
    EXPECT_VEC_NEAR(copy->transform()->position(), Vector3(0, 5, 0)); // a world position
    EXPECT_EQ(copy->GetComponent<Spawned>()->serial, 2);

    // Without a pose the template's own local pose is kept under the parent.
    GameObject* local = world.Instantiate("Crate", shelf->transform());
    ASSERT_NE(local, nullptr);
    // The builder left the crate at its local origin, so under the shelf it stands where the shelf
    // does.
    EXPECT_VEC_NEAR(local->transform()->position(), Vector3(10, 0, 0));
}

TEST_F(TemplateTest, BadTemplateRequestsLogAndReturnNull) {
    EXPECT_EQ(Instantiate("Silo", {}, Quaternion::identity()), nullptr);
    EXPECT_TRUE(Logged("Silo"));
    EXPECT_EQ(world.Instantiate("Silo"), nullptr);
    EXPECT_FALSE(world.HasTemplate("Silo"));

    GameObject* plain = Make("plain");
    // This object was made by hand and belongs to no template, so there is no builder to run for
    // it.
    EXPECT_EQ(Instantiate(plain, {}, Quaternion::identity()), nullptr);
    EXPECT_TRUE(Logged("plain"));
    // The cast selects the overload that takes an object, which must accept null and answer with
    // null.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr), {}, Quaternion::identity()), nullptr);
    EXPECT_EQ(builds, 0);
}

TEST_F(TemplateTest, AFailingBuilderLeavesNothingHalfBuilt) {
    world.RegisterTemplate("Broken", [](World& w) -> GameObject* {
        // The object and its component already exist when the builder throws, so the world has to
        // clear away what was made up to that point.
        w.CreateGameObject("half")->AddComponent<Spawned>();
        throw std::runtime_error("no wheels");
    });
    world.RegisterTemplate("Odd", [](World& w) -> GameObject* {
        w.CreateGameObject("odd");
        // An int is not a std::exception, so a handler for that type alone would let this one
        // escape.
        throw 7;
    });
    size_t before = world.AllObjects().size();
    EXPECT_EQ(world.Instantiate("Broken", {}, Quaternion::identity()), nullptr);
    EXPECT_TRUE(Logged("no wheels"));
    EXPECT_EQ(world.Instantiate("Odd"), nullptr);
    world.Step(0.02f);
    // Counted only after a step, because destruction takes effect at the end of a frame.
    EXPECT_EQ(world.AllObjects().size(), before);

    // Creation steps are no longer held back afterwards.
    Rec(Make("later"), "later");
    // Awake waits during a build so that the pose can be set first. If a throwing builder left
    // that hold in place, these two entries would be missing.
    EXPECT_EQ(log, Log({"later:Awake", "later:OnEnable"}));
}

} // namespace
} // namespace enginetest
