/*
 * Checks which trigger and collision messages reach which objects when colliders meet, part,
 * change layer, are switched off or are destroyed during delivery. The tests place colliders,
 * advance the simulation by fixed steps, then read the Recorder on each object, whose log holds
 * entries such as "TriggerExit:cart": the message, then the name of the other side. Two
 * parameterized suites run the same scene over a table of cases. Apart from the falling crate, the
 * scenes turn gravity off before placing anything, so objects move only when a test or a contact
 * moves them.
 */
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

// One participant of a pair: how its object moves and whether its collider is a trigger or solid.
struct Side {
    Motion motion;
    bool trigger;
};
// A row of the pair table: two sides and the kind of message both must receive. The two flags are
// never both true, since one trigger in a pair is enough to rule out collision messages.
struct PairCase {
    const char* name;
    Side a, b;
    bool triggerEvents;
    bool collisionEvents;
};

// GoogleTest prints a failing case through this operator, so the report shows the case name
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const PairCase& c) { return os << c.name; }

constexpr Side kStaticSolid{Motion::Static, false}, kStaticTrigger{Motion::Static, true};
constexpr Side kKinSolid{Motion::Kinematic, false}, kKinTrigger{Motion::Kinematic, true};
constexpr Side kDynSolid{Motion::Dynamic, false}, kDynTrigger{Motion::Dynamic, true};

// GoogleTest builds a new fixture object for every row, so no row sees the boxes or logs of
// another.
class PairEvents : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// Two overlapping boxes without gravity: which messages each side receives.
TEST_P(PairEvents, RaiseTheEventsOfTheirKind) {
    const PairCase& c = GetParam();
    Physics::gravity = Vector3::zero();
    GameObject* a = Box("a", {0, 0, 0}, Vector3::one(), c.a.motion, c.a.trigger);
    // Unit boxes 0.8 apart overlap by 0.2: a spans y -0.5 to 0.5 and b spans 0.3 to 1.3. They
    // touch from the first step without having to move.
    GameObject* b = Box("b", {0, 0.8f, 0}, Vector3::one(), c.b.motion, c.b.trigger);
    Steps(3);
    for (GameObject* side : {a, b}) {
        // Both sides go through the same checks, so the trace tells which of them failed.
        SCOPED_TRACE(side->name);
        const std::string other = side == a ? "b" : "a";
        Recorder* r = Rec(side);
        EXPECT_EQ(r->Count("TriggerEnter"), c.triggerEvents ? 1 : 0);
        EXPECT_EQ(r->Count("CollisionEnter"), c.collisionEvents ? 1 : 0);
        if (c.triggerEvents) {
            // The assertion leaves the test on an empty log, where front() would be undefined
            // behaviour.
            ASSERT_FALSE(r->log.empty());
            EXPECT_EQ(r->log.front(), "TriggerEnter:" + other);
            // Three steps give one enter and two stays, because the step that reports the enter
            // does not also report a stay.
            EXPECT_EQ(r->Count("TriggerStay"), 2);
        }
        // For silent pairs the whole log must be empty, which also rules out stays and exits that
        // the two enter counts would miss.
        if (!c.triggerEvents && !c.collisionEvents) {
            EXPECT_TRUE(r->log.empty());
        }
    }
}

// The rows follow two rules. Trigger messages need at least one trigger and at least one side that
// is not static; two kinematic triggers qualify, two static ones do not. Collision messages need
// two solids of which at least one is dynamic, so kinematic against static or kinematic stays
// silent. The case name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, PairEvents,
    ::testing::Values(PairCase{"static_static", kStaticSolid, kStaticSolid, false, false},
                      PairCase{"static_staticTrigger", kStaticSolid, kStaticTrigger, false, false},
                      PairCase{"staticTrigger_staticTrigger", kStaticTrigger, kStaticTrigger, false, false},
                      PairCase{"kinematic_static", kKinSolid, kStaticSolid, false, false},
                      PairCase{"kinematic_staticTrigger", kKinSolid, kStaticTrigger, true, false},
                      PairCase{"kinematicTrigger_static", kKinTrigger, kStaticSolid, true, false},
                      PairCase{"kinematicTrigger_staticTrigger", kKinTrigger, kStaticTrigger, true, false},
                      PairCase{"kinematic_kinematic", kKinSolid, kKinSolid, false, false},
                      PairCase{"kinematic_kinematicTrigger", kKinSolid, kKinTrigger, true, false},
                      PairCase{"dynamic_static", kDynSolid, kStaticSolid, false, true},
                      PairCase{"dynamic_staticTrigger", kDynSolid, kStaticTrigger, true, false},
                      PairCase{"dynamicTrigger_static", kDynTrigger, kStaticSolid, true, false},
                      PairCase{"dynamic_kinematic", kDynSolid, kKinSolid, false, true},
                      PairCase{"dynamic_kinematicTrigger", kDynSolid, kKinTrigger, true, false},
                      PairCase{"dynamic_dynamic", kDynSolid, kDynSolid, false, true},
                      PairCase{"kinematicTrigger_kinematicTrigger", kKinTrigger, kKinTrigger, true, false},
                      PairCase{"dynamicTrigger_staticTrigger", kDynTrigger, kStaticTrigger, true, false},
                      PairCase{"dynamicTrigger_kinematic", kDynTrigger, kKinSolid, true, false},
                      PairCase{"dynamicTrigger_kinematicTrigger", kDynTrigger, kKinTrigger, true, false},
                      PairCase{"dynamic_dynamicTrigger", kDynSolid, kDynTrigger, true, false},
                      PairCase{"dynamicTrigger_dynamicTrigger", kDynTrigger, kDynTrigger, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both sides must hear a single exit when a body moves out of a trigger under its own velocity.
TEST_F(PhysicsTest, TriggerExitWhenTheBodyLeaves) {
    Physics::gravity = Vector3::zero();
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, Motion::Static, true);
    GameObject* cart = Box("cart", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Dynamic);
    Steps(2);
    Body(cart)->velocity = {10, 0, 0};
    // The cart is clear of the zone once its centre passes 1 + 0.25 = 1.25 m. At 10 m/s a step
    // covers 0.2 m, so that takes about seven steps, and the rest show that nothing follows the
    // exit.
    Steps(20);
    EXPECT_EQ(Rec(zone)->Count("TriggerEnter"), 1);
    EXPECT_EQ(Rec(zone)->Count("TriggerExit"), 1);
    EXPECT_EQ(Rec(cart)->Count("TriggerExit"), 1);
    ASSERT_FALSE(Rec(zone)->log.empty());
    EXPECT_EQ(Rec(zone)->log.back(), "TriggerExit:cart");
}

// A collider on a child object of a body: the child's components and the body's components hear it.
TEST_F(PhysicsTest, EventsReachTheColliderObjectAndItsBodyObject) {
    Physics::gravity = Vector3::zero();
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, Motion::Static, true);
    GameObject* tractor = world.CreateGameObject("tractor");
    // The hitch, one metre behind at x = 4, spans 3.75 to 4.25 and so starts well outside the
    // zone, which ends at x = 1.
    tractor->transform()->localPosition = {5, 0, 0};
    // The tractor has the body but no collider of its own, so whatever it hears must come through
    // the hitch's collider.
    tractor->AddComponent<Rigidbody>()->isKinematic = true;
    tractor->AddComponent<Recorder>();
    GameObject* hitch = world.CreateGameObject("hitch");
    hitch->transform()->SetParent(tractor->transform(), false);
    hitch->transform()->localPosition = {-1, 0, 0};
    hitch->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    hitch->AddComponent<Recorder>();
    // It shares the parent but has neither the collider nor the body, so it must hear nothing:
    // messages are not broadcast to the whole hierarchy.
    GameObject* unrelated = world.CreateGameObject("sibling");
    unrelated->transform()->SetParent(tractor->transform(), false);
    unrelated->AddComponent<Recorder>();

    EXPECT_EQ(hitch->GetComponent<BoxCollider>()->attachedRigidbody(), Body(tractor));
    tractor->transform()->localPosition = {2, 0, 0}; // hitch now at x = 1, inside the zone
    Steps(1);
    EXPECT_EQ(Rec(hitch)->Count("TriggerEnter"), 1);
    EXPECT_EQ(Rec(tractor)->Count("TriggerEnter"), 1);
    ASSERT_FALSE(Rec(zone)->log.empty());
    // The zone is told of the object that carries the collider, not of the one that carries the
    // body.
    EXPECT_EQ(Rec(zone)->log.front(), "TriggerEnter:hitch");
    EXPECT_TRUE(Rec(unrelated)->log.empty());
}

TEST_F(PhysicsTest, CollisionReportsTheOtherSideAndContacts) {
    GameObject* ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20}, Motion::Static);
    GameObject* crate = Box("crate", {0, 1.5f, 0}, Vector3::one(), Motion::Dynamic);
    // The crate's underside starts 1 m above the ground, so it lands after about 0.45 s, or 23
    // steps. The remaining steps supply the stays counted below and let it come to rest.
    Steps(60);
    Recorder* r = Rec(crate);
    ASSERT_EQ(r->Count("CollisionEnter"), 1);
    const Collision& c = r->collisions.front();
    EXPECT_EQ(c.gameObject, ground);
    EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider>());
    // The ground is static and has no body, so only its collider and object can identify it.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.f, 1e-3f); // from the ground toward the crate
    EXPECT_NEAR(c.GetContact(0).point.y, 0.f, 0.05f);
    // Relative velocity is the other side's minus the receiver's: 0 - (-4.4) gives about +4.4 m/s
    // after a 1 m fall.
    EXPECT_GT(c.relativeVelocity.y, 2.f); // the ground rushes up at the falling crate
    ASSERT_FALSE(Rec(ground)->collisions.empty());
    EXPECT_EQ(Rec(ground)->collisions.front().gameObject, crate);
    // Each side gets the contact from its own point of view, so the ground sees the crate's normal
    // reversed.
    EXPECT_NEAR(Rec(ground)->collisions.front().GetContact(0).normal.y, -1.f, 1e-3f);
    EXPECT_GT(r->Count("CollisionStay"), 10);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
}

// One way of ending an overlap without moving anything: which side is acted on, and by which
// switch.
struct EndCase {
    const char* name;
    bool onTrigger;   // act on the trigger's side, else on the body's
    bool deactivate;  // deactivate the object, else disable the collider
};
std::ostream& operator<<(std::ostream& os, const EndCase& c) { return os << c.name; }

class EndOverlap : public PhysicsTest, public ::testing::WithParamInterface<EndCase> {};

// Switching a side off ends the overlap silently; switching it back on starts a new one.
TEST_P(EndOverlap, WithoutExitEvents) {
    const EndCase& c = GetParam();
    Physics::gravity = Vector3::zero();
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, Motion::Static, true);
    GameObject* cart = Box("cart", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Dynamic);
    Steps(2);
    // The target is switched; the watcher stays active and would be the one to notice a wrong exit
    // or stay.
    GameObject* target = c.onTrigger ? zone : cart;
    GameObject* watcher = c.onTrigger ? cart : zone;
    // The argument is the new state, not a request to switch off: off(false) disables the target
    // and off(true) enables it again.
    auto off = [&](bool on) {
        if (c.deactivate)
            target->SetActive(on);
        else
            target->GetComponent<BoxCollider>()->SetEnabled(on);
    };
    off(false);
    Steps(3);
    EXPECT_EQ(Rec(watcher)->Count("TriggerExit"), 0);
    EXPECT_EQ(Rec(target)->Count("TriggerExit"), 0);
    // Silence alone could hide a pair that is still tracked, so the world's own count must drop to
    // zero as well.
    EXPECT_EQ(world.GetSystem<PhysicsWorld>()->stats().overlappingPairs, 0);
    // Stays from before the switch are already in the log, so the test compares with this number
    // rather than with zero.
    int stays = Rec(watcher)->Count("TriggerStay");
    Steps(2);
    EXPECT_EQ(Rec(watcher)->Count("TriggerStay"), stays);
    off(true);
    Steps(1);
    // One enter came from the first overlap and one from the renewed one. Neither object has
    // moved, so enabling the target is enough to start it.
    EXPECT_EQ(Rec(watcher)->Count("TriggerEnter"), 2);
}

INSTANTIATE_TEST_SUITE_P(Sides, EndOverlap,
                         ::testing::Values(EndCase{"disableTrigger", true, false},
                                           EndCase{"deactivateTrigger", true, true},
                                           EndCase{"disableBodyCollider", false, false},
                                           EndCase{"deactivateBody", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Handlers that tear down either side while events are still being delivered.
class Wrecker : public Component {
public:
    // Selects what the handler tears down: both objects, the other object, or only the collider
    // whose message is being delivered.
    enum class Mode { DestroyBoth, DeactivateOther, DisableOwnCollider } mode = Mode::DestroyBoth;
    int calls = 0;
    void OnTriggerEnter(Collider* other) override { Act(other); }
    // Stays act as well, so a pair that wrongly outlives the first teardown shows up as an extra
    // call.
    void OnTriggerStay(Collider* other) override { Act(other); }
    void Act(Collider* other) {
        ++calls;
        switch (mode) {
        case Mode::DestroyBoth:
            // Destruction takes effect at the end of the frame, so both objects still exist while
            // the rest of this step's messages go out.
            Destroy(other->gameObject());
            Destroy(gameObject());
            break;
        case Mode::DeactivateOther: other->gameObject()->SetActive(false); break;
        case Mode::DisableOwnCollider: GetComponent<BoxCollider>()->SetEnabled(false); break;
        }
    }
};

TEST_F(PhysicsTest, TearingDownInsideACallbackIsSafe) {
    Physics::gravity = Vector3::zero();
    for (auto mode : {Wrecker::Mode::DestroyBoth, Wrecker::Mode::DeactivateOther, Wrecker::Mode::DisableOwnCollider}) {
        // Each mode gets a world of its own, so objects wrecked in one round cannot affect the
        // next.
        World w;
        auto box = [&](const std::string& n, float x, Motion m, bool trig) {
            GameObject* go = w.CreateGameObject(n);
            go->transform()->localPosition = {x, 0, 0};
            go->AddComponent<BoxCollider>()->isTrigger = trig;
            if (m != Motion::Static) go->AddComponent<Rigidbody>()->isKinematic = m == Motion::Kinematic;
            go->AddComponent<Recorder>();
            return go;
        };
        GameObject* zone = box("zone", 0, Motion::Static, true);
        // The zone spans x -2 to 2 and holds both unit boxes, at -1 and 1, from the start. Two
        // enters are therefore due in the same step, and the first handler runs while the second
        // is still pending.
        zone->GetComponent<BoxCollider>()->size = {4, 1, 1};
        auto* wrecker = zone->AddComponent<Wrecker>();
        wrecker->mode = mode;
        GameObject* first = box("first", -1, Motion::Kinematic, false);
        GameObject* second = box("second", 1, Motion::Kinematic, false);
        // These references turn false once their object is destroyed, whereas the raw pointers
        // must not be used after that.
        Ref<GameObject> zoneRef = zone, firstRef = first, secondRef = second;
        w.StepFrames(5, kStep);
        // Expected calls differ by mode. Disabling the zone's own collider cancels the second
        // pair, leaving one call; deactivating the other object affects only that pair, so both
        // enters arrive and no stay follows.
        if (mode == Wrecker::Mode::DestroyBoth) {
            EXPECT_FALSE(zoneRef || firstRef || secondRef) << "everything was destroyed at the end of the frame";
        } else {
            // The first handler call switched a side off: nothing further arrives, and no exits.
            EXPECT_EQ(wrecker->calls, mode == Wrecker::Mode::DisableOwnCollider ? 1 : 2);
            EXPECT_EQ(Rec(zone)->Count("TriggerExit"), 0);
            EXPECT_EQ(Rec(first)->Count("TriggerExit"), 0);
        }
    }
}


// A trigger on a kinematic body's child object, on a layer of its own that meets only layer 3:
// it pairs with static triggers by its own layer, not its body's, whether the layer was set before
// the collider was placed or changed afterwards.
TEST_F(PhysicsTest, ChildTriggerOnItsOwnLayerMeetsTriggersByThatLayer) {
    Physics::gravity = Vector3::zero();
    // The last argument means ignore, so layer 8 is cut off from every layer, itself included,
    // except 3.
    for (int layer = 0; layer < 32; ++layer) Physics::IgnoreLayerCollision(8, layer, layer != 3);
    for (bool layerFirst : {true, false}) {
        SCOPED_TRACE(layerFirst ? "layer set before placing" : "layer changed after placing");
        // Objects of the first round stay in the world, so the second round is built 50 m away
        // along z.
        const float z = layerFirst ? 0.f : 50.f;
        GameObject* right = Box("RightSide", {2, 0, z}, {2, 2, 2}, Motion::Static, true);
        GameObject* left = Box("LeftSide", {-2, 0, z}, {2, 2, 2}, Motion::Static, true);
        // LeftSide and the machine stay on layer 0. If the trigger were filtered by its body's
        // layer, it would still meet LeftSide.
        right->layer = 3;
        world.BeginBuild();
        GameObject* machine = world.CreateGameObject("machine");
        machine->transform()->localPosition = {0, 0, z + 20}; // its own solid stays clear of the zones
        machine->AddComponent<BoxCollider>()->size = Vector3::one();
        machine->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* centre = world.CreateGameObject("centre");
        centre->transform()->SetParent(machine->transform(), false);
        // Cancels the machine's offset of 20, which puts the trigger between the two sides. It
        // spans x -3 to 3, while they cover -3 to -1 and 1 to 3.
        centre->transform()->localPosition = {0, 0, -20};
        auto* box = centre->AddComponent<BoxCollider>();
        box->size = {6, 1, 1}; // reaches into both sides
        box->isTrigger = true;
        if (layerFirst) centre->layer = 8;
        centre->AddComponent<Recorder>();
        world.EndBuild();
        Steps(2);
        if (!layerFirst) {
            centre->layer = 8;
            // Until now the trigger was on layer 0 and met both sides. Clearing the logs leaves
            // only what the layer change causes.
            for (GameObject* go : {right, left, centre}) Rec(go)->log.clear();
            Steps(2);
        }
        // Moved to layer 8 while inside, the pair with RightSide goes on without a new enter.
        EXPECT_EQ(Rec(right)->Count("TriggerEnter"), layerFirst ? 1 : 0);
        EXPECT_EQ(Rec(right)->Count("TriggerExit"), 0);
        EXPECT_GE(Rec(right)->Count("TriggerStay"), 1);
        EXPECT_GE(Rec(centre)->Count("TriggerStay"), 1);
        // Layer 8 does not meet LeftSide's layer 0: nothing, or the exit of the pair it had before.
        const std::vector<std::string> leftSeen =
            layerFirst ? std::vector<std::string>{} : std::vector<std::string>{"TriggerExit:centre"};
        EXPECT_EQ(Rec(left)->log, leftSeen);
        for (const std::string& l : Rec(centre)->log)
            if (l.find("LeftSide") != std::string::npos) { EXPECT_EQ(l, "TriggerExit:LeftSide"); }
    }
}

} // namespace
} // namespace physics_test
