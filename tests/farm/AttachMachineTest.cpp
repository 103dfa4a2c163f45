// Hitching a machine by backing the tractor into it, towing it, detaching it, hitching it again, the
// camera's zoom, and the harvester's approach side at the selling point.
#include "farm/machinery/ComingDirection.h"
#include "farm/machinery/TowedWheels.h"
#include "tests/farm/MachineTestScene.h"

namespace farm {
namespace {

using engine::GameObject;
using engine::Vector3;
using testing::MachineTest;

// Drives a tractor backwards into a standing machine, or calls the attach zone directly where the
// approach does not matter, and checks what hitching and detaching change: the parent, the joint,
// the colliders, the stored keys, the button and the camera. Yard builds the scene and BackInto
// makes the hitch; Hitched, Behind and LabelShown read the outcome. The stored keys and the static
// GameManager fields are shared by all steps of a test, so loops over cases put MachineAttached
// back to 0 or detach before the next attach. Two parameterised suites cover refused hitches and
// hitches restored from a saved game.
class AttachTest : public MachineTest {
protected:
    // A tractor at the origin facing +z and a machine standing 6 m behind it.
    MachineJob* Yard(JobToDo job = JobToDo::plowing, bool unlocked = true, std::vector<Vector3> hitch = {}) {
        BuildFarm({});
        MakeTractor({0, 0, 0});
        MachineJob* m = MakeMachine(job, {0, 0, -6}, unlocked, hitch);
        Frames(5); // the machine settles on the ground
        return m;
    }
    // Stops 3.4 m in front of the machine at z -6, close to the 3.2 m at which the hitch holds it.
    void BackInto() { DriveTo(tractor, {0, 0, -2.6f}, 2); }
    // Looks at the parent only; the joint is separate and is checked through Hitch().
    bool Hitched(const MachineJob* m) const { return m->transform()->parent() == tractor->transform(); }
    // Measured in the tractor's own frame, so the value stays the same while towing, whichever way
    // the tractor has turned.
    Vector3 Behind(const MachineJob* m) const {
        return tractor->transform()->InverseTransformPoint(m->transform()->position());
    }
    bool LabelShown(const MachineJob* m) const { return layout::TagOwnedOf(m->Tag.get())->activeSelf(); }
};

TEST_F(AttachTest, BackingIntoAnOwnedMachineHitchesIt) {
    MachineJob* plough = Yard();
    BackInto();

    ASSERT_TRUE(Hitched(plough));
    EXPECT_TRUE(GameManager::FreezeGamePlay);
    Frames(30); // the hitch takes up the jolt of the tractor backing into it
    EXPECT_LT(Vector3::Distance(plough->transform()->localPosition, {0, 0.1f, -3.2f}), 0.02f);
    ASSERT_NE(plough->Hitch(), nullptr);
    // The parent alone would not tie the two bodies together in the physics; the joint has to name
    // the tractor's body.
    EXPECT_EQ(plough->Hitch()->connectedBody.get(), tractor->GetComponent<engine::Rigidbody>());
    EXPECT_FALSE(plough->RootCollider()->enabled());
    for (auto* box : plough->BodyColliders()) EXPECT_TRUE(box->isTrigger) << "the body no longer collides";
    EXPECT_TRUE(plough->ThisMachineIsSelected);
    // These three keys are what a later start reads to hang the machine back on, so they have to
    // be stored at the moment of hitching.
    EXPECT_EQ(keys::MachineAttached.Get(), 1);
    EXPECT_EQ(keys::MachineName.Get(), "plowing");
    EXPECT_EQ(keys::JobToDo.Get(), "plowing");
    EXPECT_TRUE(gm->DetachButton->activeSelf());
    EXPECT_EQ(GameManager::Job, JobToDo::plowing);
    EXPECT_FALSE(LabelShown(plough));
    // Together with the thirty frames above, this outlasts the freeze that began at the hitch.
    Seconds(0.5);
    EXPECT_FALSE(GameManager::FreezeGamePlay) << "play goes on a second later";

    // Towed: it keeps its place behind the tractor along a straight and through a turn.
    const Vector3 hitched = Behind(plough);
    // The gap is compared with the one measured after the jolt had settled, so only drift from
    // towing counts.
    DriveTo(tractor, {0, 0, 30}, 4);
    EXPECT_LT(Vector3::Distance(Behind(plough), hitched), 0.1f);
    DriveTo(tractor, {30, 0, 45}, 4);
    EXPECT_LT(Vector3::Distance(Behind(plough), hitched), 0.1f);
    EXPECT_LT(engine::Quaternion::Angle(plough->transform()->rotation(), tractor->transform()->rotation()), 3.f);
}

TEST_F(AttachTest, ATowedMachinesWheelsRollWithIt) {
    MachineJob* seeder = Yard(JobToDo::seeding);
    GameObject* wheel = world.CreateGameObject("Wheel L");
    // Keeps the wheel's local values, so it starts at the seeder's origin with no turn of its own.
    wheel->transform()->SetParent(seeder->transform(), false);
    auto* rolling = seeder->gameObject()->AddComponent<TowedWheels>();
    rolling->Wheels = {wheel->transform()};
    rolling->Radius = 0.5f;
    BackInto();
    Frames(30);
    // Taken after the frames that let the hitch settle, so the jolt does not count as rolling.
    const engine::Quaternion start = wheel->transform()->localRotation;
    DriveTo(tractor, {0, 0, 7.4f}, 3); // 10 m on: 20 radians, 66 degrees past whole turns
    Frames(30);
    // 10 m over a radius of 0.5 m is 20 radians, or 1145.9 degrees; less three whole turns (1080)
    // that leaves 65.9. The 3 degrees of slack are only about 2.6 cm of travel.
    EXPECT_NEAR(engine::Quaternion::Angle(start, wheel->transform()->localRotation), 65.9f, 3.f);
    DriveTo(tractor, {0, 0, -2.6f}, 3); // and back again
    Frames(30);
    // Only a roll that follows the direction of travel comes back to the start; one that added up
    // plain distance would stand at 40 radians.
    EXPECT_LT(engine::Quaternion::Angle(start, wheel->transform()->localRotation), 3.f);
}

struct RefusalCase {
    const char* name;
    bool unlocked;
    int alreadyAttached; // "MachineAttached" before the tractor backs in
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// AttachTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring a second one.
class AttachRefusalTest : public AttachTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AttachRefusalTest, TheZoneLeavesTheMachineAlone) {
    const RefusalCase& c = GetParam();
    MachineJob* m = Yard(JobToDo::plowing, c.unlocked);
    // Set only after the farm is up: a 1 stored before the start would be taken as a hitch to
    // restore and let go again.
    keys::MachineAttached.Set(c.alreadyAttached); // another machine was hitched since the farm started
    BackInto();
    EXPECT_FALSE(Hitched(m));
    EXPECT_EQ(m->Hitch(), nullptr);
    EXPECT_TRUE(m->RootCollider()->enabled());
    // A refusal must not write the key either way, or the tractor would lose track of what it
    // tows.
    EXPECT_EQ(keys::MachineAttached.Get(), c.alreadyAttached);
    EXPECT_FALSE(gm->DetachButton->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, AttachRefusalTest,
                         ::testing::Values(RefusalCase{"NotOwned", false, 0}, RefusalCase{"AnotherIsAttached", true, 1}),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST_F(AttachTest, TheTutorialMovesOnOnlyForThePlough) {
    struct Case {
        JobToDo job;
        int tutorialBefore, tutorialAfter, timerAfter;
    };
    // Only the plough at step 1 moves on, to 2 with the timer at 20. The other two keep the 5 set
    // below, which differs from 20 so that an untouched timer can be told apart.
    const Case cases[] = {{JobToDo::plowing, 1, 2, 20}, {JobToDo::seeding, 1, 1, 5}, {JobToDo::plowing, 3, 3, 5}};
    BuildFarm({});
    MakeTractor({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(JobName(c.job)) + " at tutorial " + std::to_string(c.tutorialBefore));
        keys::TutorialID.Set(c.tutorialBefore);
        keys::TutorialTimer.Set(5);
        keys::MachineAttached.Set(0);
        MachineJob* m = MakeMachine(c.job, {50, 0, 0});
        // Called directly, so the machine can stand 50 m away and no driving is needed.
        ASSERT_TRUE(attachZone->Attach(*m));
        EXPECT_EQ(keys::TutorialID.Get(), c.tutorialAfter);
        EXPECT_EQ(keys::TutorialTimer.Get(), c.timerAfter);
        m->DetachMachine();
    }
}

TEST_F(AttachTest, ADetachedMachineStaysWhereItIsUntilTheTractorHasMovedAway) {
    MachineJob* plough = Yard();
    BackInto();
    ASSERT_TRUE(Hitched(plough));
    // Waits out the freeze that follows a hitch, so that the tractor can drive off.
    Seconds(1.5);
    DriveTo(tractor, {0, 0, 10}, 3);
    const Vector3 where = plough->transform()->position();
    // Switched on here so that the check below can see the detaching switch it off.
    GameManager::StartJob = true;

    gm->DetachMachine();
    Frames(2);
    EXPECT_EQ(plough->transform()->parent(), nullptr);
    EXPECT_LT(Vector3::Distance(plough->transform()->position(), where), 0.15f) << "left standing where it was";
    EXPECT_EQ(plough->Hitch(), nullptr);
    EXPECT_FALSE(plough->Body()->isKinematic);
    EXPECT_TRUE(plough->Body()->useGravity);
    for (auto* box : plough->BodyColliders()) EXPECT_FALSE(box->isTrigger);
    EXPECT_EQ(keys::MachineAttached.Get(), 0);
    EXPECT_FALSE(plough->ThisMachineIsSelected);
    EXPECT_FALSE(GameManager::StartJob) << "a towed machine's job stops with it";
    EXPECT_TRUE(LabelShown(plough));
    EXPECT_FALSE(gm->DetachButton->activeSelf());
    EXPECT_FALSE(plough->RootCollider()->enabled()) << "the tractor is still right in front of it";

    // Still touching the tractor's attach zone, it is not taken again; away and back again, it is.
    Frames(20);
    EXPECT_FALSE(Hitched(plough));
    // The root collider comes back only once the tractor has drawn away, here by 6 m; until then
    // it is off and the zone cannot take the machine again.
    DriveTo(tractor, {0, 0, 16}, 4);
    EXPECT_TRUE(plough->RootCollider()->enabled());
    // The machine was left near z 6.8, so this stops about 3.4 m in front of it, the same gap as
    // in BackInto.
    DriveTo(tractor, {0, 0, 10.2f}, 2);
    EXPECT_TRUE(Hitched(plough));
}

TEST_F(AttachTest, TheSprayersArmsKeepMovingFourSecondsAfterDetaching) {
    struct Case {
        JobToDo job;
        double secondsStillOn;
    };
    const Case cases[] = {{JobToDo::spraying, 4}, {JobToDo::plowing, 0}, {JobToDo::seeding, 0}};
    BuildFarm({});
    MakeTractor({0, 0, 0});
    float x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(JobName(c.job)));
        // Each machine gets a spot of its own, at x 40, 60 and 80, clear of the others.
        MachineJob* m = MakeMachine(c.job, {x += 20, 0, 0});
        ASSERT_TRUE(attachZone->Attach(*m));
        m->MachineAnimator()->SetBool("On", true);
        Frames(1);
        m->DetachMachine();
        // The parameter drops at once for each machine; what differs is how long the animator
        // itself stays enabled.
        EXPECT_FALSE(m->MachineAnimator()->GetBool("On"));
        if (c.secondsStillOn > 0) {
            // Checked at 3.9 s and again at 4.1 s, which pins the switch-off to 4 s within a
            // tenth.
            Seconds(c.secondsStillOn - 0.1);
            EXPECT_TRUE(m->MachineAnimator()->enabled());
            Seconds(0.2);
        } else {
            Frames(1);
        }
        EXPECT_FALSE(m->MachineAnimator()->enabled());
    }
}

TEST_F(AttachTest, TheCameraZoomsOutFromWhereItStartedAndSettlesBackAfterDetaching) {
    MachineJob* plough = Yard();
    plough->DistanceOfCam = 14;
    plough->HeightOfCam = 6;
    // Something else moved the camera since the zone was made: the zoom still starts at 8 and 3.
    cam->distance = 30;
    cam->height = 12;
    ASSERT_TRUE(attachZone->Attach(*plough));
    EXPECT_TRUE(cam->zoomOut);
    EXPECT_FALSE(cam->orbitInTPS);
    Seconds(1.5);
    // Halfway through the 3 s zoom: 8 to 14 gives 11, and 3 to 6 gives 4.5. A zoom from 30 and 12
    // would stand at 22 and 9 here.
    EXPECT_NEAR(cam->distance, 11, 0.1);
    EXPECT_NEAR(cam->height, 4.5, 0.05);
    Seconds(1.6);
    // The zoom must land on the machine's own values exactly, not merely come near them.
    EXPECT_FLOAT_EQ(cam->distance, 14);
    EXPECT_FLOAT_EQ(cam->height, 6);
    EXPECT_FALSE(cam->zoomOut);
    // Orbiting is handed back a frame after the zoom has ended, not in the same step.
    Frames(1);
    EXPECT_TRUE(cam->orbitInTPS);

    // A second machine later: again from 8 and 3, not from where the camera is now.
    plough->DetachMachine();
    keys::MachineAttached.Set(0);
    MachineJob* seeder = MakeMachine(JobToDo::seeding, {40, 0, 0});
    seeder->DistanceOfCam = 10;
    ASSERT_TRUE(attachZone->Attach(*seeder));
    Frames(1);
    // One frame in, the distance has hardly left its start, so 8 shows where the zoom began; the
    // camera had been left at 14.
    EXPECT_NEAR(cam->distance, 8, 0.1);

    // Detached, the height moves from where it is to the tractor's own (3) over 3 s.
    Seconds(3.1);
    cam->height = 5;
    seeder->DetachMachine();
    EXPECT_TRUE(cam->zoomIn);
    Seconds(1.5);
    // Half of the 3 s from 5 down to 3 gives 4.
    EXPECT_NEAR(cam->height, 4, 0.05);
    Seconds(2);
    EXPECT_FLOAT_EQ(cam->height, 3);
}

TEST_F(AttachTest, AHitchListWithoutTheTractorsEntryIsNeverReadPastItsEnd) {
    struct Case {
        const char* name;
        int vehicleId;
        std::vector<Vector3> hitch;
        bool attaches;
        // Read only when the machine attaches.
        Vector3 at;
    };
    const Case cases[] = {
        {"its own entry", 1, {{0, 0.1f, -3.2f}, {0, 0.1f, -3.4f}}, true, {0, 0.1f, -3.4f}},
        {"fewer entries than tractors: the last one", 4, {{0, 0.1f, -3.2f}, {0, 0.1f, -3.5f}}, true, {0, 0.1f, -3.5f}},
        {"no entries: not attached", 0, {}, false, {}},
    };
    BuildFarm({});
    MakeTractor({0, 0, 0});
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tractor object stays the same through the loop, so Attach has to look the index up
        // in the key each time.
        keys::VehicleId.Set(c.vehicleId);
        keys::MachineAttached.Set(0);
        MachineJob* m = MakeMachine(JobToDo::plowing, {x += 20, 0, 0});
        // MakeMachine gives a usable hitch list when it is passed none, so the case's list, the
        // empty one included, is put in afterwards.
        m->AttachedPos = c.hitch;
        EXPECT_EQ(attachZone->Attach(*m), c.attaches);
        EXPECT_EQ(Hitched(m), c.attaches);
        if (c.attaches) {
            // No frame has run since the attach, so the place is exact and needs no slack for a
            // jolt.
            EXPECT_LT(Vector3::Distance(m->transform()->localPosition, c.at), 1e-4f);
            m->DetachMachine();
        } else {
            // A refused attach leaves the key and the collider as they were, so the tractor stays
            // free to take another machine.
            EXPECT_EQ(keys::MachineAttached.Get(), 0);
            EXPECT_TRUE(m->RootCollider()->enabled());
        }
    }
}

struct RestoreCase {
    const char* name;
    const char* attached; // "MachineName" stored with "MachineAttached" 1
    // When false, the seeder's list of hitch places is emptied before the first frame.
    bool hitchList;
    bool owned;
    bool hitched;
};
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class AttachRestoreTest : public AttachTest, public ::testing::WithParamInterface<RestoreCase> {};

// A stored hitch is hung back when it can be; otherwise it is let go with one warning, so the tractor
// can take a machine again.
TEST_P(AttachRestoreTest, TheMachineThatHungOnTheTractorWhenTheGameWasLeftHangsThereAgain) {
    const RestoreCase& c = GetParam();
    // Stored before the farm is built, as a saved game would be.
    keys::MachineAttached.Set(1);
    keys::MachineName.Set(c.attached);
    std::vector<std::string> log;
    engine::Debug::SetQuiet(false);
    // The sink holds a reference to the local log, so it has to be taken off again before the test
    // can return; no assertion that returns early may come before that.
    engine::Debug::SetSink([&log](std::string_view line) { log.emplace_back(line); });
    BuildFarm({});
    MakeTractor({0, 0, 0});
    // Both machines stand 30 m from the tractor, so a hitch can come only from the stored keys and
    // not from touching the zone.
    MachineJob* plough = MakeMachine(JobToDo::plowing, {-30, 0, 0});
    MachineJob* seeder = MakeMachine(JobToDo::seeding, {30, 0, 0}, c.owned);
    if (!c.hitchList) seeder->AttachedPos.clear();
    Frames(2);
    engine::Debug::SetSink({});
    EXPECT_EQ(Hitched(seeder), c.hitched);
    EXPECT_EQ(seeder->ThisMachineIsSelected, c.hitched);
    EXPECT_EQ(gm->DetachButton->activeSelf(), c.hitched);
    EXPECT_EQ(keys::MachineAttached.Get(), c.hitched ? 1 : 0);
    EXPECT_FALSE(GameManager::FreezeGamePlay) << "nothing to brake at farm start";
    size_t warnings = 0;
    // rfind with position 0 matches only at the start of the line, so this counts lines that begin
    // with the warning.
    for (const std::string& line : log) warnings += line.rfind("warning: farm: the stored hitch", 0) == 0 ? 1 : 0;
    // Exactly one: a restore tried again on the second frame would warn twice.
    EXPECT_EQ(warnings, c.hitched ? 0u : 1u) << ::testing::PrintToString(log);
    if (c.hitched) return;
    // Nothing holds the hitch: the plough can be taken.
    EXPECT_TRUE(attachZone->Attach(*plough));
    EXPECT_TRUE(Hitched(plough));
}

// The first case is the one that succeeds; each of the others changes a single thing in it, so a
// failure points at one condition.
INSTANTIATE_TEST_SUITE_P(Cases, AttachRestoreTest,
                         ::testing::Values(RestoreCase{"Seeder", "seeding", true, true, true},
                                           RestoreCase{"NowhereToHang", "seeding", false, true, false},
                                           RestoreCase{"NotOwned", "seeding", true, false, false},
                                           RestoreCase{"NoName", "", true, true, false},
                                           RestoreCase{"UnknownName", "digging", true, true, false},
                                           RestoreCase{"TheHarvesterDrivesItself", "harvesting", true, true, false}),
                         [](const ::testing::TestParamInfo<RestoreCase>& i) { return std::string(i.param.name); });

TEST_F(MachineTest, TheSellingPointTellsFromWhichSideTheHarvesterCame) {
    BuildFarm({});
    world.Build([&] {
        GameObject* selling = BuildSellingPoint(world, PlaceLayout{"SellingPoint", {}, {20, 4}}, 10);
        // Each side of the selling point reports for itself, but into static flags that both sides
        // share.
        for (engine::Transform* side : selling->transform()->children()) side->gameObject()->AddComponent<ComingDirection>();
    });
    MachineJob* harvester = MakeHarvester({0, 0, 20});

    DriveTo(harvester->gameObject(), {10, 0, 0});
    EXPECT_TRUE(ComingDirection::RightSide);
    EXPECT_FALSE(ComingDirection::LeftSide);
    // Crosses from one side to the other, so reaching the left has to clear the right flag as well
    // as set its own.
    DriveTo(harvester->gameObject(), {-10, 0, 0}, 8);
    EXPECT_FALSE(ComingDirection::RightSide);
    EXPECT_TRUE(ComingDirection::LeftSide);
}

} // namespace
} // namespace farm
