/*
 * Reads the driver's numbers and builds the seated driver, with the controls in front of him, out
 * of generated meshes. The figure is laid out as fixed joint positions in one space; its meshes
 * are made once from those positions and then shared by the cars. AddDriver places that space in a
 * car's cabin, hangs the joints in a parent-child chain and gives the limbs to the Animator. It
 * then fills a Mako_IKDriver with the places hands and feet can go and with the movable targets
 * that start on them.
 */
#include "scenes/RacingDriver.h"

#include <cmath>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "racing/race/Mako_IKDriver.h"
#include "scenes/FarmDataFile.h"

namespace racing {

using engine::Color;
using engine::GameObject;
using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The figure's joints in its own space (origin at the seat's reference point, +z ahead), metres.
const Vector3 kPelvis{0, -0.2f, 0};
const Vector3 kChest{0, 0.06f, -0.05f};
const Vector3 kHead{0, 0.4f, -0.07f};
const Vector3 kShoulder{0.2f, 0.24f, -0.07f}; // the right one; the left is mirrored
const Vector3 kElbow{0.28f, 0.02f, 0.14f};
const Vector3 kWrist{0.2f, 0.1f, 0.42f};
const Vector3 kHip{0.1f, -0.2f, 0.02f};
const Vector3 kKnee{0.13f, -0.04f, 0.44f};
const Vector3 kAnkle{0.12f, -0.36f, 0.76f};
const Vector3 kWheel{0, 0.13f, 0.5f}; // the steering wheel's hub
// The tilt is in degrees about x. The radius sets both the rim mesh and the ring of hand grips, so
// the two stay together.
constexpr float kWheelTilt = 25, kWheelRadius = 0.18f;
const Vector3 kLever{0.34f, -0.12f, 0.3f};
constexpr float kLeverLength = 0.17f;
// Pedals and the footrest, where the balls of the feet go.
const Vector3 kClutch{-0.13f, -0.38f, 0.86f}, kFootrest{-0.22f, -0.4f, 0.74f}, kBrake{0.02f, -0.38f, 0.87f},
    kGas{0.14f, -0.4f, 0.86f}, kRightRest{0.12f, -0.42f, 0.76f};

// Only x changes sign, since x = 0 is the figure's middle plane: the right elbow at 0.28 gives a
// left one at -0.28.
Vector3 Mirror(Vector3 v) { return {-v.x, v.y, v.z}; }

// A limb segment from a joint to the next, as a rounded rod in the joint's space.
void Segment(MeshBuilder& b, Vector3 from, Vector3 to, float r0, float r1, Color c) {
    // The rod is built along +y and turned so that +y points down the limb. Its length is the
    // distance between the joints, about 0.31 m for the upper arm, so the two joints must not
    // coincide.
    const Vector3 d = to - from;
    b.Push(from, Quaternion::FromToRotation(Vector3::up(), d));
    b.Frustum({}, r0, r1, d.magnitude(), 10, c, true);
    b.Sphere({}, r0, 6, 10, c);
    b.Pop();
}

struct FigureMeshes {
    MeshPtr torso, upperArm[2], forearm[2], hand, thigh[2], shin[2], foot, helmetShell, helmetTrim, wheel, lever, pedals, dash;
};

// Limb meshes are built from joint differences, with the upper joint at the origin, because each
// is hung on that joint's transform. The torso keeps figure coordinates, since its joint sits at
// the figure's origin.
FigureMeshes BuildMeshes(const DriverNumbers& n) {
    FigureMeshes m;
    {
        MeshBuilder b; // hips to shoulders, seat belts over the chest, the neck
        b.Push(kPelvis, Quaternion::identity());
        b.Box({0, 0.02f, 0}, {0.36f, 0.18f, 0.26f}, n.suit);
        b.Pop();
        b.Push(kChest, Quaternion::Euler(-8, 0, 0));
        b.Box({0, 0, 0}, {0.38f, 0.32f, 0.24f}, n.suit);
        b.Box({0, 0.15f, 0}, {0.46f, 0.1f, 0.22f}, n.suit); // shoulders
        // The chest's front face is at z = 0.12. A belt centred at 0.122 and 0.01 thick reaches
        // 0.127, so it stands 7 mm proud of the suit.
        for (float x : {-0.09f, 0.09f}) b.Box({x, 0.02f, 0.122f}, {0.05f, 0.34f, 0.01f}, n.trim); // belts
        b.Box({0, -0.09f, 0.123f}, {0.3f, 0.04f, 0.01f}, n.trim);
        b.Pop();
        b.Cylinder(kHead + Vector3{0, -0.13f, 0.01f}, 0.055f, 0.12f, 10, n.suit);
        m.torso = b.Build("Driver Torso");
    }
    for (int side = 0; side < 2; ++side) {
        auto s = [side](Vector3 v) { return side ? v : Mirror(v); };
        MeshBuilder ua;
        Segment(ua, {}, s(kElbow) - s(kShoulder), 0.058f, 0.048f, n.suit);
        m.upperArm[side] = ua.Build("Driver Upper Arm");
        MeshBuilder fa;
        Segment(fa, {}, s(kWrist) - s(kElbow), 0.046f, 0.038f, n.suit);
        fa.Cylinder((s(kWrist) - s(kElbow)) * 0.92f, 0.045f, 0.05f, 10, n.gloves); // glove cuff
        m.forearm[side] = fa.Build("Driver Forearm");
        MeshBuilder th;
        Segment(th, {}, s(kKnee) - s(kHip), 0.085f, 0.065f, n.suit);
        m.thigh[side] = th.Build("Driver Thigh");
        MeshBuilder sh;
        Segment(sh, {}, s(kAnkle) - s(kKnee), 0.06f, 0.045f, n.suit);
        m.shin[side] = sh.Build("Driver Shin");
    }
    {
        MeshBuilder b; // a gloved fist
        b.Box({0, 0, 0.02f}, {0.085f, 0.075f, 0.1f}, n.gloves);
        b.Box({0, 0.035f, 0.02f}, {0.02f, 0.03f, 0.06f}, n.gloves);
        m.hand = b.Build("Driver Hand");
        MeshBuilder f; // a racing boot
        f.Box({0, -0.02f, 0.06f}, {0.09f, 0.08f, 0.22f}, n.gloves);
        m.foot = f.Build("Driver Foot");
    }
    {
        MeshBuilder b; // the helmet's painted shell, open at the face
        // The shell is a mesh apart from the trim, so the helmet paint leaves the visor and stripe
        // alone.
        b.Sphere({0, 0.01f, 0}, 0.135f, 10, 16, Color::white());
        b.Box({0, -0.1f, -0.02f}, {0.2f, 0.07f, 0.2f}, Color::white()); // chin guard
        m.helmetShell = b.Build("Helmet Shell");
        MeshBuilder t; // the visor and a stripe
        t.Push({0, 0.01f, 0.095f}, Quaternion::Euler(-4, 0, 0));
        t.Box({}, {0.2f, 0.07f, 0.08f}, n.visor);
        t.Pop();
        t.Box({0, 0.1f, 0}, {0.05f, 0.07f, 0.27f}, n.trim);
        m.helmetTrim = t.Build("Helmet Visor");
    }
    {
        MeshBuilder b; // rim, three spokes and the hub, in the wheel's own plane (z is the column)
        const Color rim{0.12f, 0.12f, 0.13f, 1}, hub{0.3f, 0.3f, 0.32f, 1};
        constexpr int kPieces = 18;
        // Eighteen boxes, 20 degrees apart, make the ring. Each is an eighteenth of the
        // circumference long, 0.063 m, plus 0.01 so that neighbours overlap and no wedge-shaped
        // gaps show on the outer side.
        for (int i = 0; i < kPieces; ++i) {
            const float a = 360.f * static_cast<float>(i) / kPieces;
            b.Push({}, Quaternion::Euler(0, 0, a));
            b.Box({kWheelRadius, 0, 0}, {0.035f, 2 * 3.1416f * kWheelRadius / kPieces + 0.01f, 0.035f}, rim);
            b.Pop();
        }
        for (float a : {0.f, 180.f, 270.f}) {
            b.Push({}, Quaternion::Euler(0, 0, a));
            b.Box({kWheelRadius / 2, 0, 0.01f}, {kWheelRadius, 0.035f, 0.015f}, hub);
            b.Pop();
        }
        b.Cylinder({0, 0, 0.02f}, 0.05f, 0.05f, 12, hub);
        b.Box({0, kWheelRadius, -0.01f}, {0.02f, 0.04f, 0.04f}, {0.9f, 0.2f, 0.1f, 1}); // the top mark
        b.Push({0, 0, 0.2f}, Quaternion::FromToRotation(Vector3::up(), Vector3::forward())); // the column, along z
        b.Cylinder({}, 0.03f, 0.3f, 8, rim);
        b.Pop();
        m.wheel = b.Build("Steering Wheel");
    }
    {
        MeshBuilder b;
        // The rod is centred at half its length, so the lever's foot is at y = 0 and turning the
        // object pivots it there.
        b.Cylinder({0, kLeverLength / 2, 0}, 0.012f, kLeverLength, 8, {0.6f, 0.62f, 0.66f, 1});
        b.Sphere({0, kLeverLength, 0}, 0.03f, 6, 10, {0.1f, 0.1f, 0.1f, 1});
        b.Box({0, 0.01f, 0}, {0.1f, 0.02f, 0.12f}, {0.1f, 0.1f, 0.1f, 1});
        m.lever = b.Build("Gear Lever");
        MeshBuilder p;
        // Each plate lies 0.03 below and 0.06 ahead of the foot's point, which leaves that point
        // on the driver's side of the plate.
        for (Vector3 at : {kClutch, kBrake, kGas}) p.Box(at + Vector3{0, -0.03f, 0.06f}, {0.07f, 0.1f, 0.02f}, {0.5f, 0.5f, 0.52f, 1});
        m.pedals = p.Build("Pedals");
    }
    return m;
}

// The static is filled by the first call and n is ignored afterwards, so a second set of colours
// in the same run has no effect.
const FigureMeshes& Meshes(const DriverNumbers& n) {
    static const FigureMeshes m = BuildMeshes(n); // one figure look per run; every car shares it
    return m;
}

GameObject* Empty(engine::World& w, const char* name, Transform* parent, Vector3 local,
                  Quaternion rot = Quaternion::identity()) {
    GameObject* go = w.CreateGameObject(name);
    go->transform()->SetParent(parent, false);
    go->transform()->localPosition = local;
    go->transform()->localRotation = rot;
    return go;
}

// The mesh goes on a child object, which leaves the joint itself a bare transform for the IK to
// turn. A null mesh gives a joint with nothing drawn.
Transform* Joint(engine::World& w, const char* name, Transform* parent, Vector3 local, const MeshPtr& mesh,
                 const engine::MaterialPtr& material = nullptr) {
    GameObject* go = Empty(w, name, parent, local);
    if (mesh) engine::Models::Spawn(w, std::string(name) + " Mesh", mesh, material, go->transform());
    return go->transform();
}

} // namespace

// FloatAbove0 guards values such as times and distances, where zero would make no sense. The look
// limits and the helmet pitch use Float, because they may be zero or negative, as maxLookLeft is
// by default.
DriverNumbers ReadDriverNumbers() {
    const farm::DataFile file("racing/race.json");
    const farm::DataEntry f = file.root()["figure"];
    DriverNumbers n;
    n.steeringWheelRotation = f["steeringWheelRotation"].FloatAbove0();
    n.maxLookRight = f["maxLookRight"].Float();
    n.maxLookLeft = f["maxLookLeft"].Float();
    n.minLookSpeed = f["minLookSpeed"].FloatAbove0();
    n.maxLookSpeed = f["maxLookSpeed"].FloatAbove0();
    n.lookAhead = f["lookAhead"].FloatAbove0();
    n.shiftTime = f["shiftTime"].FloatAbove0();
    n.targetFollowRate = f["targetFollowRate"].FloatAbove0();
    n.ikFullDistance = f["ikFullDistance"].FloatAbove0();
    n.ikFarDistance = f["ikFarDistance"].FloatAbove0();
    if (n.ikFarDistance < n.ikFullDistance) f["ikFarDistance"].Fail("expected at least ikFullDistance");
    // Read as a float so that a fraction is reported instead of cut off: 4 passes, 4.5 differs
    // from its floor and fails, 0 is refused by FloatAbove0, and 61 is over the limit.
    const float every = f["ikFarEvery"].FloatAbove0();
    if (every != std::floor(every) || every > 60) f["ikFarEvery"].Fail("expected a whole number of frames, 1 to 60");
    n.ikFarEvery = static_cast<int>(every);
    n.helmetFOV = f["helmetFOV"].FloatAbove0();
    n.helmetPitch = f["helmetPitch"].Float();
    n.suit = f["suit"].Colour();
    n.trim = f["trim"].Colour();
    n.gloves = f["gloves"].Colour();
    n.visor = f["visor"].Colour();
    return n;
}

// The order matters: the grips must exist before the hands refer to them, and the IK targets come
// after the objects whose positions they copy. The wheel, lever, pedals and dashboard are children
// of the car, not of the returned figure.
GameObject* AddDriver(GameObject* car, engine::CarModel model, const DriverNumbers& n, const engine::MaterialPtr& helmetPaint) {
    engine::World& w = car->world();
    const FigureMeshes& m = Meshes(n);
    const engine::CarCabin cab = engine::SportsCars::Cabin(model);
    Transform* c = car->transform();
    // Left-hand drive, sunk into the seat so the helmet clears the roof.
    const Vector3 seat{-cab.width * 0.19f, cab.beltLine - 0.1f, cab.front - 0.92f};
    // The figure is not turned in the car, so adding the seat is the whole conversion. In a cabin
    // 1.6 wide the seat's x is -0.304, and the wheel's hub, at x = 0 in figure space, lands there
    // too.
    auto at = [&](Vector3 v) { return seat + v; }; // figure space to car space

    GameObject* figure = Empty(w, "Driver", c, seat);
    Transform* f = figure->transform();
    // The pelvis joint sits at the figure's origin, not at kPelvis, so figure-space constants
    // serve directly as local offsets for the head, shoulders and hips.
    Transform* pelvis = Joint(w, "Pelvis", f, {}, m.torso);
    Transform* head = Joint(w, "Head", pelvis, kHead, m.helmetShell, helmetPaint);
    engine::Models::Spawn(w, "Helmet Visor", m.helmetTrim, nullptr, head);

    auto* animator = figure->AddComponent<engine::Animator>();
    animator->ikHead = head;
    Transform* hands[2]{};
    for (int side = 0; side < 2; ++side) {
        auto s = [side](Vector3 v) { return side ? v : Mirror(v); };
        Transform* shoulder = Joint(w, side ? "Right Shoulder" : "Left Shoulder", pelvis, s(kShoulder), m.upperArm[side]);
        // Joints start unrotated, so the local offset is simply elbow minus shoulder: (0.08,
        // -0.22, 0.21) on the right.
        Transform* elbow = Joint(w, side ? "Right Elbow" : "Left Elbow", shoulder, s(kElbow) - s(kShoulder), m.forearm[side]);
        hands[side] = Joint(w, side ? "Right Hand" : "Left Hand", elbow, s(kWrist) - s(kElbow), m.hand);
        // The hint hangs on the figure rather than on the arm, so it stays put while the arm is
        // solved. It lies outward and below, to keep the elbow from folding inward.
        Transform* elbowHint = Empty(w, side ? "Right Elbow Hint" : "Left Elbow Hint", f, s({0.55f, -0.25f, 0.05f}))->transform();
        engine::IKLimb& arm = animator->limb(side ? engine::AvatarIKGoal::RightHand : engine::AvatarIKGoal::LeftHand);
        arm = {shoulder, elbow, hands[side], elbowHint};

        Transform* hip = Joint(w, side ? "Right Hip" : "Left Hip", pelvis, s(kHip), m.thigh[side]);
        Transform* knee = Joint(w, side ? "Right Knee" : "Left Knee", hip, s(kKnee) - s(kHip), m.shin[side]);
        Transform* foot = Joint(w, side ? "Right Foot" : "Left Foot", knee, s(kAnkle) - s(kKnee), m.foot);
        // Above the legs, so that the knees bend upward and not down through the seat.
        Transform* kneeHint = Empty(w, side ? "Right Knee Hint" : "Left Knee Hint", f, s({0.2f, 0.5f, 0.5f}))->transform();
        engine::IKLimb& leg = animator->limb(side ? engine::AvatarIKGoal::RightFoot : engine::AvatarIKGoal::LeftFoot);
        leg = {hip, knee, foot, kneeHint};
    }

    // The steering wheel: tilted toward the driver, turning about its column (local z).
    GameObject* wheel = Empty(w, "Steering Wheel", c, at(kWheel), Quaternion::Euler(kWheelTilt, 0, 0));
    engine::Models::Spawn(w, "Steering Wheel Mesh", m.wheel, nullptr, wheel->transform());
    auto* ik = figure->AddComponent<Mako_IKDriver>();
    ik->animator = animator;
    ik->avatarPosition = seat;
    ik->steeringWheel = wheel->transform();
    ik->defaultSteering = {kWheelTilt, 0, 0};
    ik->steeringWheelRotation = n.steeringWheelRotation;
    // Grip points round the rim; the hand's back faces outward and its knuckles forward.
    const struct {
        engine::Ref<Transform> Mako_IKDriver::*field;
        const char* name;
        float clock; // degrees from 3 o'clock, anticlockwise as the driver sees it
    } grips[] = {{&Mako_IKDriver::steeringE, "Grip E", 0},     {&Mako_IKDriver::steeringNE, "Grip NE", 45},
                 {&Mako_IKDriver::steeringN, "Grip N", 90},    {&Mako_IKDriver::steeringNW, "Grip NW", 135},
                 {&Mako_IKDriver::steeringW, "Grip W", 180},   {&Mako_IKDriver::steeringSW, "Grip SW", 225},
                 {&Mako_IKDriver::steeringS, "Grip S", 270},   {&Mako_IKDriver::steeringSE, "Grip SE", 315}};
    for (const auto& g : grips) {
        const float rad = g.clock * 3.14159265f / 180.f;
        // Clock 0 gives (0.18, 0), 90 gives (0, 0.18) and 45 about (0.127, 0.127). The small
        // negative z puts the grip on the driver's side of the rim.
        const Vector3 p{kWheelRadius * std::cos(rad), kWheelRadius * std::sin(rad), -0.03f};
        // Turned by the same angle, so the grip's x axis points outward wherever it sits. As
        // children of the wheel the grips go round with it.
        GameObject* grip = Empty(w, g.name, wheel->transform(), p, Quaternion::Euler(0, 0, g.clock));
        ik->*(g.field) = grip->transform();
    }
    // Must follow the loop that fills steeringE and come before rightHandObj is set further down,
    // which copies this field.
    ik->rightHandTarget = ik->steeringE;

    GameObject* lever = Empty(w, "Gear Lever", c, at(kLever), Quaternion::Euler(-10, 0, 0));
    engine::Models::Spawn(w, "Gear Lever Mesh", m.lever, nullptr, lever->transform());
    // The hand's place is 0.18 up the lever, just above the knob's centre at 0.17, and it moves
    // with the lever.
    ik->shiftObj = Empty(w, "Shift Knob", lever->transform(), {0, kLeverLength + 0.01f, -0.04f})->transform();

    GameObject* pedals = Empty(w, "Pedals", c, seat);
    engine::Models::Spawn(w, "Pedals Mesh", m.pedals, nullptr, pedals->transform());
    ik->leftFootClutch = Empty(w, "Clutch", pedals->transform(), kClutch)->transform();
    ik->leftFootIdle = Empty(w, "Footrest", pedals->transform(), kFootrest)->transform();
    ik->rightFootBrake = Empty(w, "Brake", pedals->transform(), kBrake)->transform();
    ik->rightFootGas = Empty(w, "Gas", pedals->transform(), kGas)->transform();
    ik->rightFootIdle = Empty(w, "Right Footrest", pedals->transform(), kRightRest)->transform();

    // The dashboard across the cabin's front.
    engine::MeshBuilder dash;
    dash.Box({0, 0.02f, 0}, {cab.width - 0.35f, 0.05f, 0.3f}, {0.1f, 0.1f, 0.11f, 1});
    for (float x : {-0.09f, 0.09f}) // the gauges, behind the wheel
        dash.Cylinder({seat.x + x, 0.05f, -0.06f}, 0.045f, 0.012f, 14, {0.85f, 0.85f, 0.8f, 1});
    // The cabin's floor and seats, dark, over the body's top.
    const float floorFront = 0.15f, floorBack = cab.rear - (cab.front - 0.22f) + 0.15f;
    // Both ends are in the dashboard's space, so the cabin's rear is shifted by the dashboard's
    // own z. With front 0.5 and rear -1, floorBack is -1.13, which makes the floor 1.28 long and
    // centred at z = -0.49.
    dash.Box({0, -0.006f, (floorFront + floorBack) / 2}, {cab.width - 0.3f, 0.01f, floorFront - floorBack},
             {0.16f, 0.16f, 0.18f, 1});
    for (float x : {seat.x, -seat.x}) { // seat backs
        // The seat lies 0.70 behind the dashboard's origin (-0.92 + 0.22); another 0.22 puts the
        // backrest at -0.92, behind the driver.
        dash.Push({x, -0.02f, seat.z - (cab.front - 0.22f) - 0.22f}, Quaternion::Euler(-12, 0, 0));
        dash.Box({0, 0.13f, 0}, {0.44f, 0.3f, 0.1f}, {0.2f, 0.2f, 0.22f, 1}); // below the shoulders
        dash.Pop();
    }
    GameObject* dashboard = engine::Models::Spawn(w, "Dashboard", dash.Build("Dashboard"), nullptr, c);
    dashboard->transform()->localPosition = {0, cab.beltLine, cab.front - 0.22f};

    // The IK targets start on their objects; the driver moves them from there.
    auto target = [&](const char* name, Transform* obj) {
        // The object's world position is turned into figure space, so the target rides along with
        // the car yet can move apart from its object. The rotation is then copied in world terms.
        GameObject* t = Empty(w, name, f, f->InverseTransformPoint(obj->position()));
        t->transform()->SetRotation(obj->rotation());
        return t->transform();
    };
    ik->rightHandObj = ik->rightHandTarget;
    ik->leftHandObj = ik->steeringW;
    ik->rightFootObj = ik->rightFootIdle;
    ik->leftFootObj = ik->leftFootIdle;
    ik->targetRightHandIK = target("Right Hand IK", ik->rightHandObj.get());
    ik->targetLeftHandIK = target("Left Hand IK", ik->leftHandObj.get());
    ik->targetRightFootIK = target("Right Foot IK", ik->rightFootObj.get());
    ik->targetLeftFootIK = target("Left Foot IK", ik->leftFootObj.get());
    ik->lookObj = Empty(w, "Look Target", f, {0, kHead.y, n.lookAhead})->transform();
    ik->maxLookRight = n.maxLookRight;
    ik->maxLookLeft = n.maxLookLeft;
    ik->minLookSpeed = n.minLookSpeed;
    ik->maxLookSpeed = n.maxLookSpeed;
    ik->shiftTime = n.shiftTime;
    ik->targetFollowRate = n.targetFollowRate;
    ik->ikFullDistance = n.ikFullDistance;
    ik->ikFarDistance = n.ikFarDistance;
    ik->ikFarEvery = n.ikFarEvery;

    // The helmet view: at the visor, looking a little down at the wheel. Switched on by the race camera.
    GameObject* eyes = Empty(w, "Helmet Camera", head, {0, 0.02f, 0.11f}, Quaternion::Euler(n.helmetPitch, 0, 0));
    eyes->tag = engine::Camera::MainCameraTag;
    auto* cam = eyes->AddComponent<engine::Camera>();
    cam->fieldOfView = n.helmetFOV;
    // The eyes sit at z = 0.11 in the head and the visor's front is at 0.135. Drawing starts about
    // 0.05 ahead, near 0.16, so the helmet's own shell and visor do not block the view.
    cam->nearClipPlane = 0.05f;
    cam->farClipPlane = 700;
    // Off at the start, because it carries the main camera's tag and would otherwise compete with
    // the race's view.
    cam->SetEnabled(false);
    return figure;
}

} // namespace racing
