/*
 * Builds the workers in the fields and the cows on the pasture from workers.json, with meshes,
 * joints and animation clips all made in code. The loader checks the data and fills a WorkersData;
 * BuildFarmWorkers then sets up the seedling layer and template, and hands one WorkersBuilder each
 * field's "Farmers" node, then the pasture. The figures and the clips are tied together only by
 * joint paths, so a joint's name, its place in the tree and its path constant must change
 * together. Field needs the seedling template registered first, since it instantiates plants from
 * it.
 */
#include "scenes/FarmWorkers.h"

#include <cmath>
#include <algorithm>
#include <memory>

#include "farm/fields/EnableProp.h"
#include "farm/fields/FarmerAnimation.h"
#include "farm/fields/FollowPath.h"
#include "farm/fields/PlantPool.h"
#include "farm/gameplay/Tags.h"
#include "farm/presentation/PoolingItems.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/ParticleSystem.h"

namespace farm {

using engine::AnimationClip;
using engine::AnimationClipPtr;
using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// The loader accepts only these values for a worker's work. The same strings name states and flags
// in WorkerController, so a new kind of work has to be added in both places.
constexpr const char* kWorks[] = {"PullPlant", "PlantingPlant", "Watering"};

// Seedlings and hands meet only each other, so the fields' volumes and the farm do not pay for them;
// a plant let go falls onto the ground on its worker's own layer.
constexpr int kPlantsLayer = 9;

// ------------------------------------------------------------------ the figures

// A worker's joints, as the clips name them from the worker's root.
constexpr const char* kHips = "Model/Hips";
constexpr const char* kTorso = "Model/Hips/Torso";
constexpr const char* kHead = "Model/Hips/Torso/Head";
constexpr const char* kArmL = "Model/Hips/Torso/ArmL";
constexpr const char* kArmR = "Model/Hips/Torso/ArmR";
constexpr const char* kThighL = "Model/Hips/ThighL";
constexpr const char* kThighR = "Model/Hips/ThighR";
constexpr const char* kShinL = "Model/Hips/ThighL/ShinL";
constexpr const char* kShinR = "Model/Hips/ThighR/ShinR";

// Chosen with the leg lengths: 0.02 down to the thigh, 0.44 of thigh, 0.42 of shin and 0.09 of
// boot make 0.97, so straight legs reach about the ground from here. Crouch lowers the hips and
// bends the legs to match.
constexpr float kHipHeight = 0.95f;
// Distance from shoulder to hand along the arm; both the skin-coloured fist and the "Hand" object
// are placed by it, so props stay in the fist if it changes.
constexpr float kArmLength = 0.64f;

const Color kSkin{0.93f, 0.74f, 0.58f, 1}, kJeans{0.22f, 0.30f, 0.48f, 1}, kBoots{0.28f, 0.18f, 0.10f, 1};

// Makes one joint or piece under `parent`. With a mesh, Spawn does the parenting; without one the
// object is bare and is parented here. Either way `at` is set last, as a position local to the
// parent.
GameObject* Part(engine::World& world, const std::string& name, Transform* parent, Vector3 at,
                 engine::MeshPtr mesh = nullptr) {
    GameObject* go = mesh ? engine::Models::Spawn(world, name, std::move(mesh), nullptr, parent)
                          : world.CreateGameObject(name);
    if (!mesh) go->transform()->SetParent(parent, false);
    go->transform()->localPosition = at;
    return go;
}

// The box hangs down from the origin instead of being centred on it, so turning the joint swings
// the limb from its top end. An `endSize` of 0 leaves off the end piece; otherwise it sits below
// the limb, pushed forward by 0.4 of its size, which makes a boot or a hoof.
engine::MeshPtr Limb(Vector3 size, Color c, Color end, float endSize) {
    engine::MeshBuilder b;
    b.Box({0, -size.y / 2, 0}, size, c);
    if (endSize > 0) b.Box({0, -size.y - endSize / 2, endSize * 0.4f}, {size.x * 1.05f, endSize, size.z * 1.5f}, end);
    return b.Build("Limb");
}

// A worker standing on y = 0 facing +z: hips, torso with head and arms, legs with knees. Returns the
// right hand, where the props go.
GameObject* WorkerFigure(engine::World& world, Transform* root, Color shirt) {
    // This middle node is the first step of all the worker joint paths, which are resolved from
    // the worker's root. The root itself stays free for the position and heading set in Field.
    GameObject* model = Part(world, "Model", root, {});
    engine::MeshBuilder pelvis;
    pelvis.Box({0, 0, 0}, {0.36f, 0.16f, 0.22f}, kJeans);
    GameObject* hips = Part(world, "Hips", model->transform(), {0, kHipHeight, 0}, pelvis.Build("Pelvis"));

    engine::MeshBuilder chest;
    chest.Box({0, 0.28f, 0}, {0.42f, 0.5f, 0.24f}, shirt);
    chest.Box({0, 0.04f, 0}, {0.38f, 0.08f, 0.23f}, {0.35f, 0.24f, 0.14f, 1}); // belt
    GameObject* torso = Part(world, "Torso", hips->transform(), {0, 0.06f, 0}, chest.Build("Torso"));

    engine::MeshBuilder face;
    face.Box({0, 0.04f, 0}, {0.1f, 0.08f, 0.1f}, kSkin);
    face.Sphere({0, 0.17f, 0.01f}, 0.13f, 6, 10, kSkin);
    Part(world, "Head", torso->transform(), {0, 0.54f, 0}, face.Build("Head"));

    for (const char* side : {"ArmL", "ArmR"}) {
        // The fourth character of "ArmL" or "ArmR" picks the side, so the left arm goes to
        // negative x.
        const float x = side[3] == 'L' ? -0.27f : 0.27f;
        engine::MeshBuilder arm;
        arm.Box({0, -0.28f, 0}, {0.11f, 0.56f, 0.12f}, shirt);
        arm.Sphere({0, -kArmLength + 0.03f, 0}, 0.06f, 4, 8, kSkin);
        Part(world, side, torso->transform(), {x, 0.48f, 0}, arm.Build("Arm"));
    }
    for (const char* side : {"L", "R"}) {
        const float x = side[0] == 'L' ? -0.1f : 0.1f;
        GameObject* thigh = Part(world, std::string("Thigh") + side, hips->transform(), {x, -0.02f, 0},
                                 Limb({0.15f, 0.44f, 0.17f}, kJeans, kJeans, 0));
        // Placed 0.44 down, the full length of the thigh, and parented to it, so the shin turns
        // about the knee and follows the thigh.
        Part(world, std::string("Shin") + side, thigh->transform(), {0, -0.44f, 0},
             Limb({0.14f, 0.42f, 0.15f}, kJeans, kBoots, 0.09f));
    }
    GameObject* hand = world.CreateGameObject("Hand");
    // The arm is looked up by name, so this has to come after the loop that makes it. As a child
    // of the arm, the hand and whatever it holds follow the arm's swing.
    hand->transform()->SetParent(hips->transform()->Find("Torso/ArmR"), false);
    hand->transform()->localPosition = {0, -kArmLength, 0.02f};
    return hand;
}

// Hats: one of them shown at random on each worker.
std::vector<engine::Ref<GameObject>> Hats(engine::World& world, Transform* head) {
    // The hats are parented to the head so they nod with it, and their heights are measured from
    // the head joint. They all start inactive; the list goes to the hand's EnableProp.
    std::vector<engine::Ref<GameObject>> hats;
    engine::MeshBuilder straw;
    straw.Cylinder({0, 0.27f, 0}, 0.26f, 0.02f, 16, {0.86f, 0.76f, 0.42f, 1});
    straw.Frustum({0, 0.27f, 0}, 0.14f, 0.11f, 0.12f, 12, {0.86f, 0.76f, 0.42f, 1});
    straw.Cylinder({0, 0.3f, 0}, 0.142f, 0.03f, 12, {0.55f, 0.25f, 0.18f, 1});
    engine::MeshBuilder cap;
    cap.Frustum({0, 0.24f, 0.01f}, 0.14f, 0.12f, 0.1f, 12, {0.85f, 0.3f, 0.2f, 1});
    cap.Box({0, 0.25f, 0.17f}, {0.22f, 0.025f, 0.14f}, {0.85f, 0.3f, 0.2f, 1});
    engine::MeshBuilder scarf;
    scarf.Sphere({0, 0.2f, -0.005f}, 0.138f, 6, 10, {0.9f, 0.88f, 0.8f, 1});
    for (auto* b : {&straw, &cap, &scarf}) {
        GameObject* hat = engine::Models::Spawn(world, "Hat", b->Build("Hat"), nullptr, head);
        hat->SetActive(false);
        hats.push_back(hat);
    }
    return hats;
}

engine::MeshPtr CanMesh() {
    engine::MeshBuilder b;
    const Color green{0.2f, 0.55f, 0.35f, 1};
    b.Cylinder({0, 0, 0}, 0.11f, 0.22f, 12, green);
    b.Box({0, 0.14f, 0}, {0.03f, 0.06f, 0.16f}, green); // handle
    // The pushed offset and tilt apply to the spout alone; Pop ends them before the mesh is built.
    b.Push({0, 0.02f, 0.12f}, engine::Quaternion::Euler(-50, 0, 0));
    b.Cylinder({0, 0.08f, 0}, 0.02f, 0.2f, 6, green); // spout
    b.Pop();
    return b.Build("WateringCan");
}

// A cow standing on y = 0 facing +z, legs as joints for its walk.
GameObject* CowFigure(engine::World& world, const std::string& name, int coat) {
    // The root comes back without a parent; Animals parents it and places it. `coat` matters only
    // by whether it is odd: 0 gives dark patches, 1 brown ones, 2 dark again.
    GameObject* root = world.CreateGameObject(name);
    GameObject* model = Part(world, "Model", root->transform(), {});
    const Color white{0.93f, 0.92f, 0.88f, 1}, patch = coat % 2 ? Color{0.45f, 0.28f, 0.16f, 1} : Color{0.12f, 0.12f, 0.12f, 1};
    const Color pink{0.92f, 0.66f, 0.62f, 1}, horn{0.85f, 0.82f, 0.7f, 1};
    engine::MeshBuilder body;
    body.Box({0, 1.05f, 0}, {0.72f, 0.72f, 1.7f}, white);
    body.Box({0.37f, 1.12f, 0.25f}, {0.02f, 0.4f, 0.5f}, patch);
    body.Box({-0.37f, 1.0f, -0.35f}, {0.02f, 0.36f, 0.6f}, patch);
    body.Box({0, 1.42f, -0.2f}, {0.5f, 0.02f, 0.55f}, patch);
    body.Box({0, 0.66f, -0.45f}, {0.26f, 0.12f, 0.26f}, pink); // udder
    body.Push({0, 1.25f, -0.86f}, engine::Quaternion::Euler(20, 0, 0));
    body.Box({0, -0.3f, 0}, {0.05f, 0.6f, 0.05f}, white); // tail
    body.Pop();
    engine::Models::Spawn(world, "Body", body.Build("CowBody"), nullptr, model->transform());
    engine::MeshBuilder head;
    head.Box({0, 0, 0.22f}, {0.36f, 0.36f, 0.44f}, white);
    head.Box({0, -0.08f, 0.46f}, {0.3f, 0.2f, 0.1f}, pink);
    head.Box({0.12f, 0.1f, 0.2f}, {0.14f, 0.16f, 0.02f}, patch);
    for (float x : {-0.2f, 0.2f}) {
        head.Box({x * 1.2f, 0.1f, 0.1f}, {0.14f, 0.06f, 0.08f}, white); // ears
        head.Cone({x * 0.7f, 0.18f, 0.12f}, 0.03f, 0.12f, 6, horn);
    }
    Part(world, "Head", model->transform(), {0, 1.25f, 0.85f}, head.Build("CowHead"));
    // The joints sit 0.75 up because the leg below them is 0.66 of limb plus 0.09 of hoof, which
    // brings the hooves to y = 0. The names must match the paths keyed in CowWalk.
    for (const auto& [legName, at] : {std::pair{"LegFL", Vector3{-0.25f, 0.75f, 0.62f}},
                                      std::pair{"LegFR", Vector3{0.25f, 0.75f, 0.62f}},
                                      std::pair{"LegBL", Vector3{-0.25f, 0.75f, -0.62f}},
                                      std::pair{"LegBR", Vector3{0.25f, 0.75f, -0.62f}}})
        Part(world, legName, model->transform(), at, Limb({0.16f, 0.66f, 0.16f}, white, {0.2f, 0.16f, 0.12f, 1}, 0.09f));
    return root;
}

// ------------------------------------------------------------------ the clips

// Key helper: every clip poses every joint, so a clip never keeps a limb where the last one left it.
struct Pose {
    // The defaults are the standing pose: hips at full height and all angles 0, in degrees. A clip
    // therefore sets just what differs from standing, and Pose{} brings the worker back upright.
    float hips = kHipHeight, torso = 0, head = 0, armL = 0, armR = 0, thighL = 0, thighR = 0, shinL = 0, shinR = 0;
    float armRSide = 0;
};

// Writes all nine tracks at time `t`, whatever the pose changes. A joint added to Pose needs its
// line here too, or clips would leave it as it was. Only the hips are moved; the other joints just
// turn.
void Key(AnimationClip& c, float t, const Pose& p) {
    c.Position(kHips, t, {0, p.hips, 0});
    c.Rotation(kTorso, t, {p.torso, 0, 0});
    c.Rotation(kHead, t, {p.head, 0, 0});
    c.Rotation(kArmL, t, {p.armL, 0, 0});
    c.Rotation(kArmR, t, {p.armR, 0, p.armRSide});
    c.Rotation(kThighL, t, {p.thighL, 0, 0});
    c.Rotation(kThighR, t, {p.thighR, 0, 0});
    c.Rotation(kShinL, t, {p.shinL, 0, 0});
    c.Rotation(kShinR, t, {p.shinR, 0, 0});
}

// Crouched to the ground with the right hand at it, about `handReach` ahead of the feet.
Pose Crouch() {
    Pose p;
    // The hip height and leg angles belong together. The thigh turned by -72 goes forward, and the
    // shin, at -72 + 118 = 46 overall, comes back under the body, which leaves the boots near the
    // ground almost below the hips. Changing one value alone lifts or sinks the feet.
    p.hips = 0.52f;
    p.thighL = p.thighR = -72;
    p.shinL = p.shinR = 118;
    p.torso = 58;
    p.head = -30;
    // The arm is a child of the torso, so its lean adds up: 58 - 56 = 2 degrees, almost straight
    // down. The shoulder is 0.48 along the leaning torso, which puts the hand about 0.4 ahead of
    // the hips and 0.2 above the ground.
    p.armR = -56;
    p.armL = -30;
    return p;
}

// A slow breath: the hips sink by 0.008 and the arms drift by 3 degrees at one second. The last
// key is a fresh Pose, equal to the first, so the loop closes without a jump.
AnimationClipPtr Idle() {
    auto c = std::make_shared<AnimationClip>("Idle", 2.f, true);
    Pose p;
    Key(*c, 0, p);
    p.hips = kHipHeight - 0.008f;
    p.armL = p.armR = 3;
    Key(*c, 1, p);
    Key(*c, 2, Pose{});
    return c;
}

// One cycle is two steps: stride, passing, opposite stride, passing, and the first stride again at
// `seconds` to close the loop. With s = 1 the left thigh and right arm are forward; s = -1 mirrors
// that.
AnimationClipPtr Walk(float seconds) {
    auto c = std::make_shared<AnimationClip>("PickWalk", seconds, true);
    auto stride = [](float s) {
        Pose p;
        p.thighL = -24 * s;
        p.thighR = 24 * s;
        p.armL = 20 * s;
        p.armR = -20 * s;
        p.shinL = s > 0 ? 8 : 4;
        p.shinR = s > 0 ? 4 : 8;
        p.hips = kHipHeight - 0.03f;
        p.torso = 4;
        return p;
    };
    // The moment when one leg passes the other: hips at full height, the swinging knee bent by 38
    // so its foot clears the ground. After stride(1) the right leg is behind and must swing, hence
    // passing(false) at a quarter of the cycle.
    auto passing = [](bool leftSwings) {
        Pose p;
        p.hips = kHipHeight;
        p.torso = 4;
        (leftSwings ? p.shinL : p.shinR) = 38;
        (leftSwings ? p.thighL : p.thighR) = -6;
        return p;
    };
    Key(*c, 0, stride(1));
    Key(*c, seconds * 0.25f, passing(false));
    Key(*c, seconds * 0.5f, stride(-1));
    Key(*c, seconds * 0.75f, passing(true));
    Key(*c, seconds, stride(1));
    return c;
}

// Down to the plant, up with it, and (at `letGo`) a toss aside.
AnimationClipPtr Pull(float work, float letGo) {
    // The toss is keyed exactly at `letGo`, the same data value FarmerAnimation receives as
    // LetGoAfter, so the gesture and the release share one time. With letGo 3 and work 5 the keys
    // fall at 0, 1.2, 1.55, 1.8, 2.7, 3, 3.8 and 5.
    auto c = std::make_shared<AnimationClip>("PullPlant", work, true);
    // Going down takes 0.4 of the time before letting go, but at most 1.2 seconds: letGo 2 gives
    // 0.8, letGo 5 gives 1.2 and not 2.
    const float down = std::min(1.2f, letGo * 0.4f);
    Key(*c, 0, Pose{});
    Key(*c, down, Crouch());
    Pose tug = Crouch();
    tug.torso = 50;
    tug.armR = -44;
    Key(*c, down + 0.35f, tug);
    Key(*c, down + 0.6f, Crouch());
    Pose up;
    up.armR = -70;
    up.torso = 6;
    Key(*c, letGo - 0.3f, up);
    Pose toss = up;
    toss.armR = -95;
    toss.armRSide = 35;
    Key(*c, letGo, toss);
    // Capped at the clip's length, since letting go may come less than 0.8 seconds before the end
    // of the work.
    Key(*c, std::min(work, letGo + 0.8f), Pose{});
    Key(*c, work, Pose{});
    return c;
}

// Down with a seedling, pressed into the ground at `letGo`, and up again.
AnimationClipPtr Plant(float work, float appear, float letGo) {
    // Timed from the same two values FarmerAnimation gets for showing and releasing the seedling.
    // With appear 1, letGo 3 and work 6, the arm reaches out at 0.6, the worker is down at 1.6,
    // presses at 2.3, lets go at 3 and stands at 4.1.
    auto c = std::make_shared<AnimationClip>("PlantingPlant", work, true);
    Key(*c, 0, Pose{});
    Pose reach;
    reach.armR = -40;
    Key(*c, appear * 0.6f, reach);
    Key(*c, appear + 0.6f, Crouch());
    Pose press = Crouch();
    press.armR = -50;
    press.armL = -50;
    // Both arms push a little after the middle of the time between the seedling's appearance and
    // its release.
    Key(*c, (appear + letGo) / 2 + 0.3f, press);
    Key(*c, letGo, Crouch());
    Key(*c, std::min(work, letGo + 1.1f), Pose{});
    Key(*c, work, Pose{});
    return c;
}

// The can held out and swung gently over the plants.
AnimationClipPtr Water(float work) {
    auto c = std::make_shared<AnimationClip>("Watering", work, true);
    Pose p;
    p.armR = -62;
    p.torso = 12;
    p.head = 10;
    p.armL = -10;
    Key(*c, 0, p);
    // About one swing for each 1.25 seconds, rounded down but at least one, so a very short work
    // still moves the can. Work of 5 seconds gives 4 swings.
    const int swings = std::max(1, static_cast<int>(work / 1.25f));
    for (int i = 1; i <= swings; ++i) {
        Pose s = p;
        s.armRSide = i % 2 ? 12 : -6;
        s.armR = i % 2 ? -56 : -66;
        // Dividing by swings + 1 spaces the keys evenly and keeps them off the end, which belongs
        // to the closing pose: for 5 seconds and 4 swings they fall at 1, 2, 3 and 4.
        Key(*c, work * static_cast<float>(i) / static_cast<float>(swings + 1), s);
    }
    Key(*c, work, p);
    return c;
}

// Diagonal legs move together: front left with back right, front right with back left.
AnimationClipPtr CowWalk() {
    auto c = std::make_shared<AnimationClip>("Walk", 1.4f, true);
    for (int k = 0; k <= 4; ++k) {
        const float t = 1.4f * static_cast<float>(k) / 4.f;
        // For k from 0 to 4 this runs 1, 0, -1, 0, 1, so the last key equals the first and the
        // loop closes. The head dips to 14 at odd k, twice in each cycle.
        const float s = k % 4 == 0 ? 1.f : k % 4 == 2 ? -1.f : 0.f;
        c->Rotation("Model/LegFL", t, {-18 * s, 0, 0});
        c->Rotation("Model/LegBR", t, {-18 * s, 0, 0});
        c->Rotation("Model/LegFR", t, {18 * s, 0, 0});
        c->Rotation("Model/LegBL", t, {18 * s, 0, 0});
        c->Rotation("Model/Head", t, {k % 2 ? 14.f : 8.f, 0, 0});
    }
    return c;
}

engine::AnimatorControllerPtr WorkerController(const WorkersData& d) {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddState("Idle", Idle());
    // Ties the length of the walk cycle to the speed so the feet roughly keep up with the ground:
    // at speed 1 it lasts 1.45 seconds. The clamp keeps very fast or slow workers believable, so
    // speed 3 gets 0.6 and speed 0.5 gets 1.6. The test guards the division.
    c->AddState("PickWalk", Walk(d.speed > 0 ? std::clamp(1.45f / d.speed, 0.6f, 1.6f) : 1.f));
    c->AddState("PullPlant", Pull(d.timeForWork, d.letGoAfter));
    c->AddState("PlantingPlant", Plant(d.timeForWork, d.plantAppearsAfter, d.letGoAfter));
    c->AddState("Watering", Water(d.timeForWork));
    using Mode = engine::AnimatorCondition::Mode;
    for (const char* flag : {"PickWalk", "PullPlant", "PlantingPlant", "Watering"}) c->AddBool(flag);
    // The work wins over walking when both are on; with none on the worker stands.
    for (const char* flag : {"PullPlant", "PlantingPlant", "Watering", "PickWalk"})
        c->AddTransition("", flag, {{flag, Mode::If, 0}});
    // Standing needs all four flags off. A new work flag must be added to this list as well, or
    // Idle would compete with it.
    c->AddTransition("", "Idle",
                     {{"PickWalk", Mode::IfNot, 0}, {"PullPlant", Mode::IfNot, 0}, {"PlantingPlant", Mode::IfNot, 0},
                      {"Watering", Mode::IfNot, 0}});
    return c;
}

// ------------------------------------------------------------------ the pieces

void RegisterPlantTemplate(engine::World& world) {
    // Makes a second build in the same world harmless, as the template is registered once under
    // its name.
    if (world.HasTemplate(kWorkerPlantTemplate)) return;
    world.RegisterTemplate(kWorkerPlantTemplate, [](engine::World& w) {
        GameObject* plant = w.CreateGameObject("Seedling");
        plant->tag = tags::Plant;
        plant->layer = kPlantsLayer;
        auto* box = plant->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        // With the centre 0.2 up, the 0.4 high box starts at the plant's origin, so a seedling
        // placed at ground height has its volume wholly above the ground.
        box->size = {0.2f, 0.4f, 0.2f};
        box->center = {0, 0.2f, 0};
        engine::Models::Spawn(w, "Leaves", engine::Models::CropPlant(engine::CropKind::Corn, 0.55f),
                              engine::Models::CropMaterial(), plant->transform());
        engine::MeshBuilder roots;
        roots.Sphere({0, 0.03f, 0}, 0.06f, 4, 6, {0.36f, 0.25f, 0.15f, 1});
        engine::Models::Spawn(w, "Roots", roots.Build("Roots"), nullptr, plant->transform());
        return plant;
    });
}

// `local` is relative to `parent`. The parents used here are path and circle objects, not the
// walker, so the points do not travel with whoever follows them.
GameObject* Waypoint(engine::World& world, Transform* parent, Vector3 local) {
    GameObject* wp = world.CreateGameObject("WayPoint");
    wp->transform()->SetParent(parent, false);
    wp->transform()->localPosition = local;
    return wp;
}

// Holds what the figures share while a farm is populated: one controller for the workers, one walk
// clip for the cows and the running count behind the shirt colours. One instance has to serve all
// the fields for that count to carry on. It keeps references to the world and the data, so both
// must outlive it.
class WorkersBuilder {
public:
    WorkersBuilder(engine::World& w, const WorkersData& d) : world(w), data(d), controller(WorkerController(d)) {}

    void Field(const FieldLayout& f, Transform* farmers) {
        // Plans are written for a field entered from the side of larger y. A field entered from
        // the other side has its plan mirrored: the point (2, 3) then lands at x 2, z -3.
        const float gate = f.entrance.y >= f.center.y ? 1.f : -1.f;
        for (size_t i = 0; i < data.fieldWorkers.size(); ++i) {
            const WorkerPlan& plan = data.fieldWorkers[i];
            auto local = [&](Vector2 p) { return Vector3{p.x, 0, p.y * gate}; };
            GameObject* worker = world.CreateGameObject("Worker" + std::to_string(i));
            worker->transform()->SetParent(farmers, false);
            // `i` starts again in each field while `count` runs on, so fields do not all begin
            // with the same colour. With 5 shirts and 3 workers a field, the first field takes
            // colours 0, 2, 4 and the next 3, 0, 2. An empty list falls back to one blue, which
            // also avoids a modulo by zero.
            const Color shirt = data.shirts.empty() ? Color{0.3f, 0.4f, 0.7f, 1}
                                                    : data.shirts[(i + static_cast<size_t>(count++)) % data.shirts.size()];
            GameObject* hand = WorkerFigure(world, worker->transform(), shirt);
            auto* animator = worker->AddComponent<engine::Animator>();
            animator->controller = controller;
            auto* farmer = worker->AddComponent<FarmerAnimation>();
            farmer->AnimToPlay = plan.work;
            farmer->speed = data.speed;
            farmer->TimeForWork = data.timeForWork;
            farmer->PlantAppearsAfter = data.plantAppearsAfter;
            farmer->LetGoAfter = data.letGoAfter;
            farmer->PulledPlantLies = data.pulledPlantLies;
            farmer->PlantsKept = data.plantsKept;
            farmer->OnlyDoWork = plan.onlyDoWork;
            // Must follow WorkerFigure, which creates the hand and the head found by this path.
            Props(hand, worker->transform()->Find("Model/Hips/Torso/Head"), plan.work == "Watering");

            if (plan.onlyDoWork) {
                worker->transform()->localPosition = local(plan.position);
                worker->transform()->localRotation = engine::Quaternion::Euler(0, plan.yaw * gate, 0);
                // A worker who stays in place gets no path, waypoints or waiting plants.
                continue;
            }
            // A sibling of the worker, not its child: the stops have to stay put in the field
            // while the worker moves.
            GameObject* path = world.CreateGameObject("Path" + std::to_string(i));
            path->transform()->SetParent(farmers, false);
            for (size_t k = 0; k < plan.waypoints.size(); ++k) {
                const Vector3 at = local(plan.waypoints[k]);
                farmer->wayPointList.push_back(Waypoint(world, path->transform(), at)->transform());
                // A plant waits at each stop of a worker who starts by pulling, where its hand will reach.
                if (plan.work != "PullPlant") continue;
                // The stop before this one, wrapping round: with 4 stops, k = 0 gives (0 + 3) % 4
                // = 3. The worker arrives from there, so that line tells which way it will face.
                const Vector3 from = local(plan.waypoints[(k + plan.waypoints.size() - 1) % plan.waypoints.size()]);
                Vector3 ahead = at - from;
                // Two stops in the same place give no direction to normalize, so forward is used
                // instead.
                ahead = ahead.sqrMagnitude() > 1e-6f ? ahead.normalized() : Vector3::forward();
                GameObject* weed = world.Instantiate(kWorkerPlantTemplate, farmers);
                // Put past the stop along the way of arrival: coming from (0, 0, 0) to (0, 0, 4)
                // with a handReach of 0.4, the plant stands at z 4.4.
                if (weed) weed->transform()->localPosition = at + ahead * data.handReach;
            }
            // Starts at its last stop, facing the first.
            const Vector3 start = local(plan.waypoints.back());
            worker->transform()->localPosition = start;
            const Vector3 toFirst = local(plan.waypoints.front()) - start;
            if (toFirst.sqrMagnitude() > 1e-6f)
                worker->transform()->localRotation = engine::Quaternion::LookRotation(toFirst.normalized());
        }
    }

    void Animals(Transform* parent) {
        // Counts on through both loops, so the cows' names stay unique and the coats keep
        // alternating from walkers to circlers.
        int n = 0;
        for (const CowPath& p : data.walkers) {
            GameObject* path = world.CreateGameObject("CowPath");
            path->transform()->SetParent(parent, false);
            GameObject* cow = CowFigure(world, "Cow" + std::to_string(n), n);
            ++n;
            cow->transform()->SetParent(parent, false);
            auto* follow = cow->AddComponent<FollowPath>();
            follow->speed = p.speed;
            for (Vector2 w : p.waypoints) follow->wayPointList.push_back(Waypoint(world, path->transform(), {w.x, 0, w.y})->transform());
            cow->transform()->localPosition = {p.waypoints.back().x, 0, p.waypoints.back().y};
            Walking(cow, p.speed);
        }
        for (const CowCircle& c : data.circlers) {
            // The cow and its points are children of this object, so their coordinates are
            // measured from the circle's centre.
            GameObject* centre = world.CreateGameObject("CowCircle");
            centre->transform()->SetParent(parent, false);
            centre->transform()->localPosition = {c.center.x, 0, c.center.y};
            GameObject* cow = CowFigure(world, "Cow" + std::to_string(n), n);
            ++n;
            cow->transform()->SetParent(centre->transform(), false);
            auto* follow = cow->AddComponent<FollowPath>();
            follow->CowMove = true;
            follow->circumference = c.radius;
            follow->rotspeed = c.turnSpeed;
            follow->speed = 3; // turns quickly to face its next point on the circle
            // Points on the circle a little ahead of one another, in the way it goes round: it faces along it.
            const int points = 8;
            for (int k = 1; k <= points; ++k) {
                // The sign of the turn speed sets the order of the points. The first lies 45
                // degrees on from the cow's start at angle 0, and the eighth, at 360, is back at
                // the start. With a negative speed the angles run -45, -90 and so on.
                const float a = static_cast<float>(k) * 2.f * engine::Mathf::PI / points * (c.turnSpeed < 0 ? -1.f : 1.f);
                follow->wayPointList.push_back(
                    Waypoint(world, centre->transform(), {std::cos(a) * c.radius, 0, std::sin(a) * c.radius})->transform());
            }
            cow->transform()->localPosition = {c.radius, 0, 0};
            Walking(cow, std::fabs(c.turnSpeed) * c.radius);
        }
    }

private:
    void Walking(GameObject* cow, float speed) {
        auto* walk = cow->AddComponent<engine::Animation>();
        // The clip is shared by all the cows, so a change to it shows on each of them.
        walk->clip = cowWalk;
        walk->playAutomatically = true;
        (void)speed;
    }

    void Props(GameObject* hand, Transform* head, bool watering) {
        auto* props = hand->AddComponent<EnableProp>();
        // Same layer as the seedlings, the only one this layer still collides with after
        // BuildFarmWorkers, so the reach volume can meet plants and nothing else.
        hand->layer = kPlantsLayer;
        auto* reach = hand->AddComponent<engine::SphereCollider>();
        reach->isTrigger = true;
        reach->radius = 0.3f;
        reach->SetEnabled(false); // open only while pulling
        props->EnableRandomProp = true;
        if (head) props->Props = Hats(world, head);

        GameObject* can = engine::Models::Spawn(world, "WateringCan", CanMesh(), nullptr, hand->transform());
        can->transform()->localPosition = {0, -0.12f, 0.04f};
        can->transform()->localRotation = engine::Quaternion::Euler(-70, 0, 0);
        GameObject* water = world.CreateGameObject("Water");
        water->transform()->SetParent(can->transform(), false);
        water->transform()->localPosition = {0, 0.17f, 0.24f};
        water->transform()->localRotation = engine::Quaternion::Euler(40, 0, 0);
        auto* drops = water->AddComponent<engine::ParticleSystem>();
        drops->emissionRate = 28;
        drops->startLifetime = 0.5f;
        drops->startSpeed = 1.2f;
        drops->startSize = 0.09f;
        drops->endSizeMultiplier = 1.6f;
        drops->shapeAngle = 12;
        drops->shapeRadius = 0.02f;
        drops->gravityModifier = 0.9f;
        drops->startColor = {0.72f, 0.86f, 1.f, 0.85f};
        drops->endColor = {0.8f, 0.9f, 1.f, 0.f};
        drops->randomness = 0.3f;
        // 28 drops a second living half a second make about 14 at a time, so the cap leaves some
        // room.
        drops->maxParticles = 20;
        water->SetActive(false);
        // The can is made for every worker but shown from the start only for those who water; its
        // drops start off for all.
        can->SetActive(watering);
        props->WateringCan = can;

        GameObject* hold = world.Instantiate(kWorkerPlantTemplate, hand->transform());
        if (hold) {
            hold->name = "PlantToHold";
            hold->transform()->localPosition = {0, -0.08f, 0.05f};
            hold->SetActive(false); // the template and the place in the hand, never a plant itself
            props->PlantToHold = hold;
        }
    }

    engine::World& world;
    const WorkersData& data;
    engine::AnimatorControllerPtr controller;
    AnimationClipPtr cowWalk = CowWalk();
    int count = 0;
};

std::vector<Vector2> Points(const DataEntry& e, size_t atLeast) {
    // Two points are the least the callers ask for, since the builder takes the last as the start
    // and needs somewhere to go from there.
    if (e.size() < atLeast) e.Fail("expected at least " + std::to_string(atLeast) + " points");
    std::vector<Vector2> out;
    for (size_t i = 0; i < e.size(); ++i) out.push_back(e[i].Vec2());
    return out;
}

float SecondsFrom0(const DataEntry& e) {
    const float v = e.Float();
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative values.
    if (!(v >= 0)) e.Fail("expected seconds from 0");
    return v;
}

} // namespace

WorkersData LoadWorkersData(const DataFile& file) {
    const DataEntry root = file.root();
    WorkersData d;
    const DataEntry w = root["worker"];
    d.speed = w["speed"].FloatAbove0();
    d.timeForWork = w["timeForWork"].FloatAbove0();
    d.plantAppearsAfter = SecondsFrom0(w["plantAppearsAfter"]);
    d.letGoAfter = SecondsFrom0(w["letGoAfter"]);
    // Together with the next check this keeps 0 <= plantAppearsAfter <= letGoAfter <= timeForWork,
    // the order in which the clips and the worker use these times.
    if (d.plantAppearsAfter > d.letGoAfter) w["plantAppearsAfter"].Fail("expected no later than letGoAfter");
    if (d.letGoAfter > d.timeForWork) w["letGoAfter"].Fail("expected no later than timeForWork");
    d.pulledPlantLies = SecondsFrom0(w["pulledPlantLies"]);
    d.plantsKept = w["plantsKept"].Int();
    if (d.plantsKept < 0 || d.plantsKept > 100) w["plantsKept"].Fail("expected 0 to 100 plants");
    d.handReach = w["handReach"].FloatAbove0();
    const DataEntry shirts = w["shirts"];
    for (size_t i = 0; i < shirts.size(); ++i) d.shirts.push_back(shirts[i].Colour());
    if (d.shirts.empty()) shirts.Fail("expected at least 1 colour");

    const DataEntry workers = root["fieldWorkers"];
    for (size_t i = 0; i < workers.size(); ++i) {
        const DataEntry e = workers[i];
        WorkerPlan p;
        p.work = e["work"].Text();
        if (std::find(std::begin(kWorks), std::end(kWorks), p.work) == std::end(kWorks))
            e["work"].Fail("expected PullPlant, PlantingPlant or Watering");
        // The key may be left out and then counts as false. It decides which others are read:
        // position and yaw for a worker who stays, waypoints for one who walks.
        p.onlyDoWork = e.Has("onlyDoWork") && e["onlyDoWork"].Bool();
        if (p.onlyDoWork) {
            p.position = e["position"].Vec2();
            p.yaw = e["yaw"].Float();
        } else {
            p.waypoints = Points(e["waypoints"], 2);
        }
        d.fieldWorkers.push_back(p);
    }

    const DataEntry animals = root["animals"];
    d.pasture = animals["pasture"].Vec2();
    const DataEntry walkers = animals["walkers"];
    for (size_t i = 0; i < walkers.size(); ++i)
        d.walkers.push_back({walkers[i]["speed"].FloatAbove0(), Points(walkers[i]["waypoints"], 2)});
    const DataEntry circlers = animals["circlers"];
    for (size_t i = 0; i < circlers.size(); ++i) {
        CowCircle c{circlers[i]["center"].Vec2(), circlers[i]["radius"].FloatAbove0(), circlers[i]["turnSpeed"].Float()};
        // A circling cow needs a direction, and the builder takes it from the sign of this value;
        // infinity and NaN are refused too.
        if (c.turnSpeed == 0 || !std::isfinite(c.turnSpeed)) circlers[i]["turnSpeed"].Fail("expected a turn other than 0");
        d.circlers.push_back(c);
    }
    return d;
}

WorkersData LoadWorkersData() { return LoadWorkersData(DataFile("workers.json")); }

void BuildFarmWorkers(engine::World& world, const FarmLayout& layout, const WorkersData& data) {
    world.Build([&] {
        world.layerNames[kPlantsLayer] = "FarmPlants";
        // Switches off all pairs but the layer with itself, which leaves hands and seedlings able
        // to meet.
        for (int layer = 0; layer < 32; ++layer)
            if (layer != kPlantsLayer) engine::Physics::IgnoreLayerCollision(kPlantsLayer, layer);
        RegisterPlantTemplate(world);
        // Where the workers leave what they plant.
        world.CreateGameObject("PoolingItems")->AddComponent<PoolingItems>();

        WorkersBuilder builder(world, data);
        GameObject* holder = world.Find("Fields");
        for (const FieldLayout& f : layout.fields) {
            // A missing "Fields" object, field or "Farmers" node is passed over quietly: that
            // field gets no workers and the rest are still built.
            Transform* root = holder ? holder->transform()->Find(f.fieldName) : nullptr;
            Transform* farmers = root ? root->Find("Farmers") : nullptr;
            if (farmers) builder.Field(f, farmers);
        }
        GameObject* pasture = world.CreateGameObject("Pasture");
        // The cows' waypoints and circle centres are local to this object, so moving the pasture
        // moves all of them together.
        pasture->transform()->localPosition = {data.pasture.x, 0, data.pasture.y};
        builder.Animals(pasture->transform());
    });
}

void BuildFarmWorkers(engine::World& world, const FarmLayout& layout) {
    BuildFarmWorkers(world, layout, LoadWorkersData());
}

} // namespace farm
