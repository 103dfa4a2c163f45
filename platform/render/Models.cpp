/*
 * Builds low-poly farm vehicles, buildings, trees and crops from coloured primitives and places
 * them in a world. The mesh functions fill a MeshBuilder in a frame where y is up, the ground is y
 * = 0 and +z is the front. Vehicle functions pass a body mesh and a wheel list to Assemble, which
 * hangs them and a hitch point under one root through Spawn. Crop plants take one more step, which
 * replaces their normals and darkens their bases. Body shapes and wheel positions are separate
 * literals that have to agree, so a change to one usually needs a change to the other.
 */
#include "platform/render/Models.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace engine {
namespace {
const Color kSteel{0.55f, 0.57f, 0.60f, 1};
const Color kDark{0.14f, 0.14f, 0.15f, 1};
const Color kLamp{1.0f, 0.95f, 0.70f, 1};
const Color kWood{0.45f, 0.32f, 0.20f, 1};

// Scales brightness and leaves alpha alone. Nothing is clamped here, so a factor above 1 can push
// a bright channel past 1: 0.95 at 1.1 becomes 1.045.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Quaternion RotX(float d) { return Quaternion::Euler(d, 0, 0); }
Quaternion RotY(float d) { return Quaternion::Euler(0, d, 0); }
Quaternion RotZ(float d) { return Quaternion::Euler(0, 0, d); }

// A box placed with its own rotation.
void BoxAt(MeshBuilder& b, Vector3 c, Vector3 size, Color col, Quaternion q) {
    // The box is built at the origin of a pushed placement, so it turns about its own centre and
    // not about the model's origin. The Pop has to match the Push, or later primitives would
    // inherit this rotation.
    b.Push(c, q);
    b.Box({}, size, col);
    b.Pop();
}
// A cylinder lying along x.
void CylX(MeshBuilder& b, Vector3 c, float r, float len, int segs, Color col, bool smooth = true) {
    // The builder's cylinders stand along y; a quarter turn about z lays this one along x, the
    // axle direction of the wheels.
    b.Push(c, RotZ(90));
    b.Cylinder({}, r, len, segs, col, smooth);
    b.Pop();
}
void CylZ(MeshBuilder& b, Vector3 c, float r, float len, int segs, Color col, bool smooth = true) {
    b.Push(c, RotX(90));
    b.Cylinder({}, r, len, segs, col, smooth);
    b.Pop();
}
struct WheelSpot {
    std::string name;
    Vector3 position;
    float radius, width;
};

// Builds the hierarchy shared by all vehicles: a root, a "Body" child, one child per wheel and an
// empty "Hitch" child. Wheels are separate objects with their own meshes, so they can turn without
// the body. Positions are local to the root, so moving the root carries the whole vehicle. The
// null materials make Spawn use the shared one.
GameObject* Assemble(World& world, const std::string& name, MeshPtr body, const std::vector<WheelSpot>& wheels,
                     const VehicleStyle& s, Vector3 hitch) {
    GameObject* root = world.CreateGameObject(name);
    Models::Spawn(world, "Body", std::move(body), nullptr, root->transform());
    for (const auto& w : wheels) {
        GameObject* wheel = Models::Spawn(world, w.name, Models::Wheel(w.radius, w.width, s.tyre, s.rim), nullptr, root->transform());
        wheel->transform()->localPosition = w.position;
    }
    GameObject* h = world.CreateGameObject("Hitch");
    h->transform()->SetParent(root->transform(), false);
    // The hitch has a transform but no mesh; it only marks the coupling point in the root's frame.
    h->transform()->localPosition = hitch;
    return root;
}
} // namespace

VehicleStyle TractorStyle(int index) {
    static const Color bodies[6] = {
        {0.82f, 0.13f, 0.10f, 1}, // red
        {0.16f, 0.52f, 0.20f, 1}, // green
        {0.15f, 0.36f, 0.75f, 1}, // blue
        {0.95f, 0.55f, 0.10f, 1}, // orange
        {0.92f, 0.80f, 0.15f, 1}, // yellow
        {0.45f, 0.20f, 0.55f, 1}, // purple
    };
    static const Color rims[6] = {
        {0.95f, 0.95f, 0.92f, 1}, {0.95f, 0.80f, 0.15f, 1}, {0.92f, 0.92f, 0.92f, 1},
        {0.20f, 0.20f, 0.22f, 1}, {0.16f, 0.45f, 0.20f, 1}, {0.85f, 0.85f, 0.85f, 1},
    };
    // Wraps any index into 0 to 5, negatives included. C++ keeps the sign in %, so -1 % 6 is -1;
    // adding 6 gives 5, the purple body. An index of 7 gives 1, the green one.
    int i = ((index % 6) + 6) % 6;
    VehicleStyle s;
    s.body = bodies[i];
    s.rim = rims[i];
    // The yellow body, index 4, gets dark trim because the near-white used for the others would
    // hardly show against it.
    s.trim = i == 4 ? Color{0.18f, 0.18f, 0.20f, 1} : Color{0.95f, 0.95f, 0.92f, 1};
    return s;
}

VehicleStyle HarvesterStyle() {
    VehicleStyle s;
    s.body = {0.28f, 0.60f, 0.22f, 1};
    s.trim = {0.96f, 0.86f, 0.20f, 1};
    s.rim = {0.96f, 0.86f, 0.20f, 1};
    return s;
}

// The lambda runs once, on the first call, and later calls return the same pointer. Models spawned
// without a material all share it, so an edit to it shows on all of them; MeshRenderer::material()
// gives one renderer its own copy instead.
MaterialPtr Models::SharedMaterial() {
    static MaterialPtr m = [] {
        auto mat = std::make_shared<Material>(Color::white());
        mat->name = "Vertex colour";
        return mat;
    }();
    return m;
}

// Made of three nested cylinders along x plus lugs, centred on the origin so that it spins about
// its local x axis. The rim is 0.04 wider than the tyre and the hub 0.10 wider, so they stand out
// 0.02 and 0.05 on each side and are not hidden inside it.
MeshPtr Models::Wheel(float radius, float width, Color tyre, Color rim) {
    MeshBuilder b;
    CylX(b, {}, radius * 0.86f, width, 16, tyre, false);
    // Lugs around the tread so a turning wheel reads as turning.
    for (int i = 0; i < 12; ++i) {
        // Twelve lugs at 30 degree steps close the circle.
        float a = static_cast<float>(i) * 30.f;
        b.Push({}, RotX(a));
        // The lug sits out along y and the pushed rotation carries it round the axle. It spans
        // 0.86 to 1.00 of the radius, starting where the tyre core ends, so the outer edge is the
        // radius asked for: at 0.8 the core stops at 0.688 and the lug reaches 0.8.
        b.Box({0, radius * 0.93f, 0}, {width * 0.96f, radius * 0.14f, radius * 0.16f}, Shade(tyre, 1.3f));
        b.Pop();
    }
    CylX(b, {}, radius * 0.55f, width + 0.04f, 12, rim);
    CylX(b, {}, radius * 0.18f, width + 0.10f, 8, Shade(rim, 0.6f));
    return b.Build("Wheel");
}

// Details are thin boxes set slightly proud of the surface they decorate, since faces in the same
// plane would flicker. The bonnet ends at z = 2.2, the grille reaches 2.235 and the lamps 2.25.
// Keep that order when moving any of them.
MeshPtr Models::TractorBody(const VehicleStyle& s) {
    MeshBuilder b;
    b.Box({0, 0.75f, 0.3f}, {0.8f, 0.35f, 3.2f}, s.chassis);
    b.Box({0, 1.25f, 1.25f}, {0.95f, 0.7f, 1.9f}, s.body);
    b.Box({0, 1.61f, 1.25f}, {0.5f, 0.03f, 1.9f}, s.trim);
    b.Box({0, 1.15f, 2.215f}, {0.8f, 0.5f, 0.04f}, kDark);
    for (float x : {-0.3f, 0.3f}) b.Box({x, 1.45f, 2.23f}, {0.18f, 0.1f, 0.04f}, kLamp);
    b.Box({0, 0.72f, 2.3f}, {0.9f, 0.3f, 0.3f}, s.chassis);
    // Cabin.
    b.Box({0, 1.05f, -0.75f}, {1.3f, 0.15f, 1.5f}, s.chassis);
    b.Box({0, 1.35f, -0.75f}, {1.3f, 0.45f, 1.5f}, s.body);
    for (float x : {-0.61f, 0.61f})
        for (float z : {-1.46f, -0.04f}) b.Box({x, 2.1f, z}, {0.08f, 1.1f, 0.08f}, s.chassis);
    b.Box({0, 2.1f, -0.03f}, {1.15f, 1.0f, 0.03f}, s.glass);
    b.Box({0, 2.1f, -1.47f}, {1.15f, 1.0f, 0.03f}, s.glass);
    for (float x : {-0.61f, 0.61f}) b.Box({x, 2.1f, -0.75f}, {0.03f, 1.0f, 1.35f}, s.glass);
    b.Box({0, 2.7f, -0.75f}, {1.5f, 0.12f, 1.7f}, s.trim);
    b.Box({0, 2.79f, -0.75f}, {0.5f, 0.06f, 0.5f}, Color{0.95f, 0.55f, 0.1f, 1}); // beacon base
    // Fenders over the rear wheels.
    for (float x : {-0.95f, 0.95f}) {
        // Placed to suit the rear wheels set in Tractor: they are centred at x = ±0.95 and their
        // tops are at 0.8 + 0.8 = 1.6, while this plate's underside is at 1.62. A larger wheel
        // would cut through it.
        b.Box({x, 1.66f, -0.9f}, {0.6f, 0.08f, 0.9f}, s.body);
        BoxAt(b, {x, 1.5f, -0.2f}, {0.6f, 0.08f, 0.5f}, s.body, RotX(-35));
        BoxAt(b, {x, 1.5f, -1.6f}, {0.6f, 0.08f, 0.5f}, s.body, RotX(35));
    }
    b.Box({0, 0.5f, 1.35f}, {1.4f, 0.15f, 0.2f}, s.chassis);
    b.Box({0, 0.8f, -0.9f}, {1.5f, 0.25f, 0.3f}, s.chassis);
    b.Cylinder({0.32f, 1.95f, 1.9f}, 0.05f, 0.9f, 8, kDark);
    b.Box({-0.72f, 0.7f, -0.1f}, {0.25f, 0.05f, 0.3f}, kSteel);
    // The drawbar ends at z = -1.55 - 0.3 = -1.85 at height 0.5, which is the hitch point Tractor
    // passes to Assemble.
    b.Box({0, 0.5f, -1.55f}, {0.15f, 0.1f, 0.6f}, s.chassis);
    return b.Build("Tractor body");
}

MeshPtr Models::HarvesterBody(const VehicleStyle& s) {
    MeshBuilder b;
    b.Box({0, 0.95f, -0.7f}, {1.8f, 0.6f, 4.8f}, s.chassis);
    b.Box({0, 1.95f, -0.7f}, {2.2f, 1.9f, 4.6f}, s.body);
    // The band is 0.02 larger than the body in width and length, so it shows as a 0.01 ridge all
    // round without needing four strips.
    b.Box({0, 1.45f, -0.7f}, {2.22f, 0.15f, 4.62f}, s.trim);
    b.Box({0, 3.3f, -1.1f}, {2.3f, 0.8f, 2.6f}, Shade(s.body, 1.1f));
    b.Box({0, 3.72f, -1.1f}, {2.34f, 0.06f, 2.64f}, s.trim);
    b.Box({0, 2.2f, -3.02f}, {1.6f, 1.0f, 0.04f}, kDark);
    // Cabin at the front.
    b.Box({0, 3.05f, 1.0f}, {1.6f, 0.3f, 1.4f}, s.body);
    b.Box({0, 3.7f, 1.0f}, {1.5f, 1.0f, 1.3f}, s.glass);
    b.Box({0, 4.25f, 1.05f}, {1.8f, 0.12f, 1.6f}, s.trim);
    for (float x : {-0.45f, 0.45f}) b.Box({x, 4.15f, 1.86f}, {0.2f, 0.1f, 0.05f}, kLamp);
    // Feeder house and header with its reel.
    BoxAt(b, {0, 1.3f, 2.2f}, {1.2f, 0.8f, 1.6f}, s.body, RotX(20));
    b.Box({0, 0.6f, 3.3f}, {5.0f, 0.5f, 1.2f}, s.body);
    b.Box({0, 0.35f, 3.95f}, {5.0f, 0.08f, 0.2f}, kSteel);
    for (float x : {-2.5f, 2.5f}) b.Box({x, 0.7f, 3.5f}, {0.1f, 0.7f, 1.5f}, s.trim);
    CylX(b, {0, 1.3f, 3.55f}, 0.06f, 4.9f, 8, kSteel);
    for (int i = 0; i < 6; ++i) {
        // Six bats at 60 degree steps lie on a circle of radius 0.45 about the reel's axle at y =
        // 1.3, z = 3.55. The first is at z = 4.0, the second at about y = 1.69, z = 3.775. They
        // are baked into the body mesh, so the reel cannot turn by itself.
        float a = static_cast<float>(i) * 60.f * Mathf::Deg2Rad;
        b.Box({0, 1.3f + 0.45f * std::sin(a), 3.55f + 0.45f * std::cos(a)}, {4.8f, 0.06f, 0.06f}, s.rim);
    }
    for (float x : {-2.45f, 2.45f}) CylX(b, {x, 1.3f, 3.55f}, 0.45f, 0.04f, 10, s.trim);
    // Unloading pipe folded along the left side.
    CylZ(b, {-1.25f, 3.5f, -1.0f}, 0.14f, 3.8f, 10, s.body);
    b.Box({-1.25f, 3.3f, 0.95f}, {0.25f, 0.4f, 0.25f}, s.body);
    b.Box({-1.0f, 2.0f, 1.45f}, {0.05f, 2.0f, 0.3f}, kSteel);
    return b.Build("Harvester body");
}

namespace {

// One plough body: a leg down from the beam, a curved mouldboard that turns the soil to the right
// (four plates, each turned and tilted a little more), the share's point and the landside runner.
void PloughBody(MeshBuilder& b, Vector3 at, const VehicleStyle& s) {
    // The point `at` is on the ground below the beam, and the parts are offsets from it. The leg's
    // top at 0.73 runs into the beam, whose underside is at 0.68.
    const Color board = Shade(kSteel, 1.3f);
    b.Box(at + Vector3{0, 0.42f, 0.05f}, {0.12f, 0.62f, 0.14f}, s.body);
    for (int i = 0; i < 4; ++i) {
        // t goes from 0 at the first plate to 1 at the last and drives position, turn, tilt and
        // shade together. Yaw runs from 22 to 56 degrees and brightness from 1 to 0.88; the second
        // plate, t = 1/3, has a yaw of about 33.3.
        const float t = static_cast<float>(i) / 3.f;
        BoxAt(b, at + Vector3{0.16f + 0.3f * t, 0.32f + 0.06f * t, 0.26f - 0.34f * t}, {0.5f, 0.55f, 0.05f},
              Shade(board, 1.f - 0.12f * t), Quaternion::Euler(-8.f, 22.f + 34.f * t, -10.f - 30.f * t));
    }
    BoxAt(b, at + Vector3{0.05f, 0.07f, 0.36f}, {0.3f, 0.05f, 0.3f}, kDark, RotY(30));
    b.Box(at + Vector3{-0.08f, 0.12f, -0.05f}, {0.04f, 0.16f, 0.6f}, kDark);
}

// A truss boom: two rails with diagonals between them, nozzles hanging below.
void Boom(MeshBuilder& b, Vector3 from, float length, float side, Color rail) {
    // The boom grows outward from `from`, which is the inner end of its lower rail. A positive
    // side extends towards +x; zero or less goes towards -x.
    const float dir = side > 0 ? 1.f : -1.f;
    for (float y : {0.f, 0.35f}) b.Box(from + Vector3{dir * length / 2, y, 0}, {length, 0.06f, 0.06f}, rail);
    // Bays are about 0.7 long, stretched to fill the length exactly. A length of 1.5 gives 2 bays
    // with centres at 0.375 and 1.125. The minimum of 1 keeps the division below from being by
    // zero on a very short boom.
    const int bays = std::max(1, static_cast<int>(length / 0.7f));
    for (int i = 0; i < bays; ++i) {
        const float x = dir * (static_cast<float>(i) + 0.5f) * length / static_cast<float>(bays);
        // Alternate bays lean opposite ways, which makes the zigzag of a truss.
        BoxAt(b, from + Vector3{x, 0.175f, 0}, {0.04f, 0.45f, 0.04f}, rail, RotZ(i % 2 ? 35.f : -35.f));
        b.Box(from + Vector3{x, -0.1f, 0}, {0.05f, 0.14f, 0.05f}, kDark);
    }
}

} // namespace

// Builds only the body, with its front towards +z where the tractor couples. Running wheels are
// separate objects added by TowedMachine; the plough's depth wheel is the exception and is part of
// this mesh. A kind with no case here adds no geometry.
MeshPtr Models::Machine(MachineKind kind, const VehicleStyle& s) {
    MeshBuilder b;
    switch (kind) {
    case MachineKind::Plough: {
        // A mounted four-furrow plough: the headstock at the front, a heavy beam running back and
        // out to the right, four shining mouldboards along it and a depth wheel at the tail.
        const float yaw = 24.f, rad = yaw * Mathf::Deg2Rad;
        // Unit direction of the beam on the ground plane, about (0.41, 0, -0.91) at 24 degrees:
        // backwards and to the right. Parts on the plough are placed by distance along it, so
        // changing the yaw moves them together.
        const Vector3 along{std::sin(rad), 0, -std::cos(rad)};
        const Vector3 head{0, 0.78f, 1.05f};
        b.Box({0, 0.55f, 1.3f}, {1.1f, 0.16f, 0.16f}, s.chassis);             // lower link bar
        for (float x : {-0.5f, 0.5f}) b.Box({x, 0.55f, 1.38f}, {0.1f, 0.1f, 0.2f}, kDark); // link pins
        BoxAt(b, {-0.28f, 0.95f, 1.2f}, {0.12f, 0.9f, 0.12f}, s.body, RotZ(-18));   // the A-frame mast
        BoxAt(b, {0.28f, 0.95f, 1.2f}, {0.12f, 0.9f, 0.12f}, s.body, RotZ(18));
        b.Box({0, 1.38f, 1.2f}, {0.16f, 0.16f, 0.16f}, kDark);                  // top link eye
        BoxAt(b, {0, 1.05f, 0.9f}, {0.1f, 0.1f, 0.75f}, s.chassis, RotX(-38));   // brace to the beam
        const float beam = 3.0f;
        // The box is centred half a length along, so its front end stays at the head. Its long
        // side is z, and turning by -yaw lines that up with the beam direction.
        BoxAt(b, head + along * (beam / 2), {0.2f, 0.2f, beam}, s.body, RotY(-yaw));
        BoxAt(b, head + along * (beam / 2) + Vector3{0, 0.11f, 0}, {0.08f, 0.02f, beam}, s.trim, RotY(-yaw));
        // Bodies sit 0.45 to 2.61 along the 3.0 beam. Subtracting 0.78, the head's height, drops
        // each starting point to ground level, as PloughBody expects.
        for (int i = 0; i < 4; ++i) PloughBody(b, head + along * (0.45f + 0.72f * static_cast<float>(i)) - Vector3{0, 0.78f, 0}, s);
        // Depth wheel on its arm.
        const Vector3 tail = head + along * (beam - 0.1f);
        b.Box(tail + Vector3{0.3f, -0.2f, 0}, {0.5f, 0.08f, 0.08f}, s.body);
        // The centre height is 0.78 - 0.45 = 0.33, equal to the radius, so the wheel rests on the
        // ground.
        CylX(b, tail + Vector3{0.6f, -0.45f, 0}, 0.33f, 0.16f, 14, s.tyre);
        CylX(b, tail + Vector3{0.6f, -0.45f, 0}, 0.17f, 0.2f, 10, s.rim);
        break;
    }
    case MachineKind::Seeder: {
        // A seed drill: a long hopper with sloping sides and a lid, the coulter discs in a row under
        // it, a harrow of tines behind and a row marker folded up at each end.
        b.Box({0, 0.55f, 0}, {3.2f, 0.12f, 0.9f}, s.chassis);
        b.Box({0, 1.15f, 0}, {3.0f, 0.7f, 1.1f}, s.body);
        for (float z : {-0.5f, 0.5f}) BoxAt(b, {0, 0.78f, z * 0.8f}, {3.0f, 0.35f, 0.06f}, Shade(s.body, 0.8f), RotX(z > 0 ? -30.f : 30.f));
        b.Box({0, 1.54f, 0}, {3.1f, 0.08f, 1.2f}, s.trim);                      // lid
        b.Box({0, 1.6f, -0.55f}, {3.1f, 0.06f, 0.1f}, Shade(s.trim, 0.8f));
        for (float x : {-1.0f, 0.f, 1.0f}) b.Box({x, 1.2f, 0.565f}, {0.5f, 0.35f, 0.02f}, Color{0.95f, 0.8f, 0.2f, 1}); // labels
        for (int i = 0; i < 9; ++i) {
            // Nine coulters 0.35 apart run from -1.4 to 1.4, centred under the hopper. Each disc's
            // lowest point is 0.18 - 0.17 = 0.01 above the ground.
            const float x = -1.4f + static_cast<float>(i) * 0.35f;
            b.Box({x, 0.38f, -0.3f}, {0.05f, 0.35f, 0.05f}, kDark);
            CylX(b, {x, 0.18f, -0.38f}, 0.17f, 0.04f, 12, kSteel);
        }
        b.Box({0, 0.32f, -0.75f}, {3.1f, 0.06f, 0.06f}, s.chassis);              // harrow bar
        for (int i = 0; i < 16; ++i)
            BoxAt(b, {-1.5f + static_cast<float>(i) * 0.2f, 0.18f, -0.82f}, {0.03f, 0.3f, 0.03f}, kSteel, RotX(25));
        for (float x : {-1.7f, 1.7f}) {
            b.Box({x, 1.1f, 0}, {0.08f, 1.1f, 0.08f}, s.chassis);                // folded marker arm
            // The disc sits at the arm's top, 1.1 + 0.55 = 1.65, and shifts outward on either side
            // so the two ends mirror each other.
            CylX(b, {x + (x > 0 ? 0.08f : -0.08f), 1.65f, 0}, 0.2f, 0.03f, 12, kSteel);
        }
        // Drawbar and a step up to the lid.
        BoxAt(b, {0.45f, 0.55f, 1.05f}, {0.1f, 0.1f, 1.3f}, s.chassis, RotY(-18));
        BoxAt(b, {-0.45f, 0.55f, 1.05f}, {0.1f, 0.1f, 1.3f}, s.chassis, RotY(18));
        b.Box({0, 0.55f, 1.75f}, {0.16f, 0.16f, 0.2f}, kDark);
        for (int i = 0; i < 3; ++i) b.Box({1.2f, 0.7f + static_cast<float>(i) * 0.25f, 0.62f}, {0.35f, 0.04f, 0.12f}, kSteel);
        break;
    }
    case MachineKind::Sprayer: {
        // A trailed sprayer: a big white tank on its chassis, a filling dome, and the boom held out
        // wide behind it on a frame.
        b.Box({0, 0.62f, -0.2f}, {1.0f, 0.15f, 2.6f}, s.chassis);
        CylZ(b, {0, 1.35f, -0.2f}, 0.72f, 2.2f, 20, s.trim);
        // The tank spans z = -1.3 to 0.9, so these narrower discs straddle its two ends and give
        // them a stepped edge. The straps below are 0.02 larger in radius than the tank, which
        // keeps them visible around it.
        for (float z : {-1.3f, 0.9f}) CylZ(b, {0, 1.35f, z}, 0.66f, 0.08f, 20, Shade(s.trim, 0.85f));
        for (float z : {-0.75f, 0.35f}) CylZ(b, {0, 1.35f, z}, 0.74f, 0.06f, 20, s.body); // straps
        b.Cylinder({0, 2.1f, 0.1f}, 0.22f, 0.16f, 12, s.body);                  // filling dome
        b.Box({0, 1.1f, -1.55f}, {0.9f, 0.9f, 0.2f}, s.chassis);                // boom frame
        b.Box({0, 1.0f, -1.7f}, {0.5f, 0.3f, 0.3f}, s.body);
        Boom(b, {0.3f, 0.85f, -1.75f}, 4.2f, 1.f, s.body);
        Boom(b, {-0.3f, 0.85f, -1.75f}, 4.2f, -1.f, s.body);
        b.Box({0, 0.55f, 1.6f}, {0.15f, 0.12f, 1.2f}, s.chassis);                // drawbar
        b.Box({0, 0.55f, 2.2f}, {0.2f, 0.16f, 0.16f}, kDark);
        break;
    }
    case MachineKind::Trolley: {
        // A tipping trailer: a deep box with ribbed sides on a chassis, mudguards over the wheels,
        // the drawbar at the front and red lamps at the back.
        b.Box({0, 0.95f, -0.3f}, {2.2f, 0.15f, 3.8f}, s.chassis);
        for (float x : {-1.05f, 1.05f}) {
            b.Box({x, 1.5f, -0.3f}, {0.08f, 1.0f, 3.8f}, s.body);
            // Scaling x by 1.03 moves the rib outward on both sides, to ±1.0815. Its outer face
            // reaches about 1.107, past the wall's 1.09, while its inner part stays sunk in the
            // wall.
            for (int i = 0; i < 5; ++i) b.Box({x * 1.03f, 1.5f, -2.0f + static_cast<float>(i) * 0.85f}, {0.05f, 1.0f, 0.08f}, Shade(s.body, 0.75f));
            b.Box({x, 2.02f, -0.3f}, {0.12f, 0.07f, 3.84f}, s.trim);
            b.Box({x * 1.1f, 1.05f, -0.6f}, {0.4f, 0.06f, 1.4f}, kDark);      // mudguard
        }
        // Panel centres are half a thickness, 0.04, inside the ends of the chassis at 1.6 and
        // -2.2, so the outer faces finish flush with it.
        for (float z : {1.56f, -2.16f}) {
            b.Box({0, 1.5f, z}, {2.2f, 1.0f, 0.08f}, s.body);
            b.Box({0, 2.02f, z}, {2.24f, 0.07f, 0.12f}, s.trim);
        }
        // The box has no lid, so its inside can be seen. This plate lies just above the chassis
        // top at 1.025 and hides it under a darker shade of the body colour.
        b.Box({0, 1.05f, -0.3f}, {2.0f, 0.02f, 3.6f}, Shade(s.body, 0.55f));     // the floor inside
        b.Box({0, 0.75f, -0.6f}, {1.2f, 0.2f, 0.3f}, s.chassis);
        BoxAt(b, {0, 0.75f, 2.2f}, {0.15f, 0.12f, 1.6f}, s.chassis, RotX(8));
        b.Box({0, 0.65f, 2.95f}, {0.22f, 0.16f, 0.18f}, kDark);
        for (float x : {-0.85f, 0.85f}) b.Box({x, 0.95f, -2.23f}, {0.3f, 0.12f, 0.04f}, Color{0.9f, 0.1f, 0.1f, 1});
        break;
    }
    }
    return b.Build("Machine");
}

MeshPtr Models::Barn(Color walls, Color roof) {
    MeshBuilder b;
    const Color white{0.95f, 0.94f, 0.90f, 1};
    b.Box({0, 0.15f, 0}, {10.2f, 0.3f, 14.2f}, kSteel);
    b.Box({0, 3.0f, 0}, {10.f, 6.f, 14.f}, walls);
    b.Gable({0, 6.f, 0}, 10.f, 3.6f, 14.f, walls);
    // The pitch and slab length come from the gable's half width 5 and rise 3.6: about 35.8
    // degrees and a slope of 6.16, plus 0.5 for overhang. These numbers repeat those in the Gable
    // call, so change them together. The slabs are 14.8 long against 14 for the walls, an overhang
    // of 0.4 at each end.
    float slope = std::atan2(3.6f, 5.f) * Mathf::Rad2Deg, len = std::sqrt(25.f + 3.6f * 3.6f) + 0.5f;
    b.Push({-2.45f, 7.95f, 0}, RotZ(slope));
    b.Box({}, {len, 0.2f, 14.8f}, roof);
    b.Pop();
    b.Push({2.45f, 7.95f, 0}, RotZ(-slope));
    b.Box({}, {len, 0.2f, 14.8f}, roof);
    b.Pop();
    // Front doors with white frames and cross braces.
    b.Box({0, 2.2f, 7.02f}, {4.f, 4.4f, 0.05f}, Shade(walls, 0.75f));
    for (float x : {-2.f, 0.f, 2.f}) b.Box({x, 2.2f, 7.06f}, {0.2f, 4.4f, 0.05f}, white);
    b.Box({0, 4.4f, 7.06f}, {4.2f, 0.2f, 0.05f}, white);
    for (float x : {-1.f, 1.f}) {
        // Angle of the diagonal of a door leaf 1.9 wide and 4.2 high, about 65.7 degrees from the
        // horizontal. The brace box is long in y, so it needs only the 24.3 degree difference from
        // upright, once each way to form the cross. Its length of 4.6 is close to that diagonal.
        float a = std::atan2(4.2f, 1.9f) * Mathf::Rad2Deg;
        BoxAt(b, {x, 2.2f, 7.08f}, {0.15f, 4.6f, 0.04f}, white, RotZ(a - 90.f));
        BoxAt(b, {x, 2.2f, 7.08f}, {0.15f, 4.6f, 0.04f}, white, RotZ(90.f - a));
    }
    b.Box({0, 7.0f, 7.02f}, {1.6f, 1.4f, 0.05f}, white);
    b.Box({0, 7.0f, 7.05f}, {1.2f, 1.0f, 0.05f}, Shade(walls, 0.6f));
    for (float x : {-4.95f, 4.95f}) b.Box({x, 3.f, 7.03f}, {0.2f, 6.f, 0.08f}, white);
    return b.Build("Barn");
}

MeshPtr Models::Shop(Color walls, Color awning) {
    MeshBuilder b;
    const Color white{0.97f, 0.97f, 0.95f, 1};
    b.Box({0, 2.f, 0}, {8.f, 4.f, 6.f}, walls);
    b.Box({0, 4.1f, 0}, {8.4f, 0.2f, 6.4f}, Color{0.3f, 0.3f, 0.32f, 1});
    b.Box({0, 0.1f, 0.3f}, {8.4f, 0.2f, 6.8f}, kSteel);
    // Seven strips, each 1 wide, cover x = -3.5 to 3.5. Even ones take the awning colour, so both
    // outer strips match.
    for (int i = 0; i < 7; ++i)
        BoxAt(b, {-3.f + static_cast<float>(i), 3.2f, 3.55f}, {1.f, 0.08f, 1.3f}, i % 2 ? white : awning, RotX(20));
    b.Box({0, 4.8f, 2.9f}, {4.2f, 1.1f, 0.15f}, awning);
    b.Box({0, 4.8f, 2.99f}, {3.8f, 0.75f, 0.05f}, white);
    b.Box({0, 1.1f, 3.02f}, {1.2f, 2.2f, 0.05f}, kWood);
    for (float x : {-2.4f, 2.4f}) {
        b.Box({x, 1.7f, 3.02f}, {1.9f, 1.3f, 0.05f}, white);
        // The pane is 0.2 smaller than its white backing in both directions and 0.03 further
        // forward, which leaves a 0.1 frame around it.
        b.Box({x, 1.7f, 3.05f}, {1.7f, 1.1f, 0.05f}, Color{0.55f, 0.72f, 0.82f, 1});
    }
    return b.Build("Shop");
}

MeshPtr Models::Shed(Color walls, Color roof) {
    MeshBuilder b;
    b.Box({0, 2.f, 0}, {8.f, 4.f, 10.f}, walls);
    // Arched roof from slabs.
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        // The half step puts each slab at the middle of its share of the half circle, which keeps
        // the arch symmetric. The first of eight is at 11.25 degrees, giving x of about -4.02 and
        // y of about 4.35.
        float a = (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * Mathf::PI;
        float x = -std::cos(a) * 4.1f, y = 4.f + std::sin(a) * 1.8f;
        // The tilt follows the tangent of the ellipse with half axes 4.1 and 1.8, so each slab
        // lies along the curve: about 65.6 degrees at the first slab and 5 at the fourth, beside
        // the ridge.
        float tilt = std::atan2(std::cos(a) * 1.8f, std::sin(a) * 4.1f) * Mathf::Rad2Deg;
        BoxAt(b, {x, y, 0}, {1.7f, 0.12f, 10.4f}, i % 2 ? roof : Shade(roof, 0.92f), RotZ(tilt));
    }
    b.Box({0, 4.9f, 4.99f}, {7.2f, 1.7f, 0.05f}, walls);
    b.Box({0, 1.8f, 5.02f}, {4.f, 3.6f, 0.05f}, Shade(walls, 0.7f));
    for (int i = 0; i < 9; ++i) b.Box({0, 0.2f + static_cast<float>(i) * 0.4f, 5.05f}, {4.f, 0.04f, 0.04f}, Shade(walls, 0.55f));
    return b.Build("Shed");
}

MeshPtr Models::Fence(float length, Color wood) {
    MeshBuilder b;
    // Shorter requests are raised to 0.5, so the mesh can be longer than asked for.
    length = std::max(0.5f, length);
    // Enough posts to keep gaps at 2 or less, counting both ends. A length of 5 gives ceil(2.5) +
    // 1 = 4 posts, 1.67 apart. With at least two posts, the division by posts - 1 below is
    // defined.
    int posts = std::max(2, static_cast<int>(std::ceil(length / 2.f)) + 1);
    for (int i = 0; i < posts; ++i) {
        // The fence starts at the origin and runs towards +z; it is not centred, so place it by
        // its first post.
        float z = length * static_cast<float>(i) / static_cast<float>(posts - 1);
        b.Box({0, 0.55f, z}, {0.12f, 1.1f, 0.12f}, Shade(wood, 0.85f));
    }
    for (float y : {0.45f, 0.85f}) b.Box({0, y, length * 0.5f}, {0.05f, 0.1f, length}, wood);
    return b.Build("Fence");
}

MeshPtr Models::Tree(TreeKind kind, float height, Color leaves) {
    MeshBuilder b;
    // All sizes below are fractions of h, so a tree keeps its proportions at any height; anything
    // under 0.5 is built as 0.5.
    float h = std::max(0.5f, height);
    // The trunk is built without caps because its foot is on the ground and its top, at 0.45 h, is
    // inside the foliage.
    b.Frustum({}, 0.04f * h, 0.025f * h, 0.45f * h, 6, kWood, false, false);
    if (kind == TreeKind::Pine) {
        for (int i = 0; i < 3; ++i) {
            float k = static_cast<float>(i);
            // Cones start at 0.22, 0.44 and 0.66 of the height and get narrower and lighter
            // upwards. Each starts below the tip of the one before, so no trunk shows between
            // them; the last tip is at 1.01 h.
            b.Cone({0, h * (0.22f + 0.22f * k), 0}, h * (0.32f - 0.07f * k), h * (0.45f - 0.05f * k), 7,
                   Shade(leaves, 0.9f + 0.1f * k));
        }
    } else {
        b.Sphere({0, h * 0.62f, 0}, h * 0.3f, 4, 7, leaves, false);
        b.Sphere({h * 0.12f, h * 0.78f, h * 0.05f}, h * 0.2f, 3, 6, Shade(leaves, 1.12f), false);
    }
    return b.Build(kind == TreeKind::Pine ? "Pine" : "Tree");
}

namespace {
// Plants are lit like a soft mass, not as thin blades: normals lean up and away from the stem,
// and each blade darkens towards its base.
void FoliageShading(Mesh& m, float height) {
    // Needs normals and colours to be as long as the vertex list. It rewrites the mesh in place,
    // and because colours are multiplied, a second pass would darken them again.
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& v = m.vertices[i];
        m.normals[i] = Vector3{v.x * 0.6f, 1.f, v.z * 0.6f}.normalized();
        // Brightness rises from 0.62 at the ground to 1 at the given height, so half way up it is
        // 0.81. The small minimum avoids dividing by a zero height.
        float k = 0.62f + 0.38f * Mathf::Clamp01(v.y / std::max(1e-3f, height));
        m.colors[i] = Shade(m.colors[i], k);
    }
    m.MarkChanged();
}

// A blade: one triangle from a base of `width` up to `tip`.
void Blade(MeshBuilder& b, Vector3 base, Vector3 tip, float width, Color col) {
    Vector3 d = tip - base;
    // The blade's width runs level and at right angles to the direction it leans.
    Vector3 side = Vector3::Cross(Vector3::up(), Vector3{d.x, 0, d.z}).normalized();
    // Covers a blade that rises straight up, such as the corn tassel: it has no lean to take a
    // side from, so its width is laid along x.
    if (side.sqrMagnitude() == 0.f) side = Vector3::right();
    b.Triangle(base - side * (width * 0.5f), base + side * (width * 0.5f), tip, col, Vector3::Cross(side, d));
}

Vector3 Around(float degrees, float r, float y) {
    // Angles start at +x and turn towards +z: 0 degrees gives (r, y, 0) and 90 gives (0, y, r).
    float a = degrees * Mathf::Deg2Rad;
    return {std::cos(a) * r, y, std::sin(a) * r};
}
} // namespace

MeshPtr Models::CropPlant(CropKind kind, float height) {
    // A handful of triangles each: fields hold thousands of these.
    MeshBuilder b;
    float h = std::max(0.05f, height);
    const Color leaf{0.32f, 0.62f, 0.22f, 1};
    switch (kind) {
    case CropKind::Sprout:
        for (int i = 0; i < 3; ++i) Blade(b, {0, 0, 0}, Around(40.f + 120.f * static_cast<float>(i), 0.18f * h, 0.22f * h), 0.1f * h, {0.45f, 0.76f, 0.30f, 1});
        break;
    case CropKind::Corn:
        // Quad takes half extents, so a centre at h/2 with a half height of h/2 runs from the
        // ground to h.
        b.Quad({0, h * 0.5f, 0}, {0.035f * h, 0, 0}, {0, h * 0.5f, 0}, Color{0.42f, 0.62f, 0.22f, 1});
        for (int i = 0; i < 3; ++i) {
            float y = h * (0.3f + 0.18f * static_cast<float>(i));
            Blade(b, {0, y, 0}, Around(30.f + 130.f * static_cast<float>(i), 0.38f * h, y + 0.12f * h), 0.08f * h, leaf);
        }
        Blade(b, {0, h * 0.88f, 0}, {0, h * 1.05f, 0}, 0.08f * h, Color{0.88f, 0.78f, 0.38f, 1}); // tassel
        break;
    case CropKind::Sunflower:
        b.Quad({0, h * 0.42f, 0}, {0.03f * h, 0, 0}, {0, h * 0.42f, 0}, Color{0.36f, 0.56f, 0.20f, 1});
        Blade(b, {0, h * 0.4f, 0}, Around(20.f, 0.3f * h, h * 0.5f), 0.14f * h, leaf);
        Blade(b, {0, h * 0.5f, 0}, Around(200.f, 0.3f * h, h * 0.6f), 0.14f * h, leaf);
        for (int i = 0; i < 4; ++i) { // the head, facing +z
            // Four triangles share the centre and have outer corners at 0, 90, 180 and 270
            // degrees, so the head is a square standing on one corner. It sits 0.04 h in front of
            // the stalk.
            float a0 = static_cast<float>(i) * 90.f * Mathf::Deg2Rad, a1 = a0 + 90.f * Mathf::Deg2Rad;
            Vector3 c{0, h * 0.9f, 0.04f * h};
            Vector3 p0 = c + Vector3{std::cos(a0), std::sin(a0), 0} * (0.2f * h), p1 = c + Vector3{std::cos(a1), std::sin(a1), 0} * (0.2f * h);
            b.Triangle(c, p0, p1, i % 2 ? Color{0.98f, 0.80f, 0.10f, 1} : Color{0.95f, 0.70f, 0.08f, 1}, Vector3::forward());
        }
        break;
    case CropKind::Cotton:
        b.Frustum({0, 0, 0}, 0.05f * h, 0.3f * h, 0.55f * h, 4, Color{0.30f, 0.46f, 0.20f, 1}, true, false);
        for (int i = 0; i < 3; ++i) {
            Vector3 c = Around(static_cast<float>(i) * 120.f, 0.18f * h, h * 0.62f);
            b.Triangle(c + Vector3{-0.08f * h, 0, 0}, c + Vector3{0.08f * h, 0, 0}, c + Vector3{0, 0.14f * h, 0}, Color{0.98f, 0.98f, 0.96f, 1},
                       Vector3{c.x, 0, c.z});
        }
        break;
    case CropKind::Sugarcane:
        for (int i = 0; i < 3; ++i) {
            Vector3 base = Around(static_cast<float>(i) * 120.f, 0.06f * h, 0);
            Blade(b, base, Around(static_cast<float>(i) * 120.f + 15.f, 0.14f * h, h), 0.07f * h, Color{0.55f, 0.68f, 0.26f, 1});
        }
        break;
    case CropKind::Rice:
        for (int i = 0; i < 4; ++i)
            Blade(b, {0, 0, 0}, Around(static_cast<float>(i) * 90.f + 20.f, 0.3f * h, 0.65f * h), 0.07f * h,
                  i % 2 ? Color{0.55f, 0.76f, 0.30f, 1} : Color{0.80f, 0.78f, 0.42f, 1});
        break;
    case CropKind::Wheat:
        for (int i = 0; i < 3; ++i)
            Blade(b, Around(static_cast<float>(i) * 120.f, 0.05f * h, 0), Around(static_cast<float>(i) * 120.f + 30.f, 0.12f * h, h), 0.16f * h,
                  Color{0.90f, 0.76f, 0.34f, 1});
        break;
    }
    // Works on a copy of the builder's mesh so the shading is finished before the mesh is handed
    // out as shared. The clamped h is passed on because the geometry was built with it, not with
    // the raw height.
    Mesh m = b.mesh();
    FoliageShading(m, h);
    auto out = std::make_shared<Mesh>(std::move(m));
    out->name = "Crop plant";
    return out;
}

MeshPtr Models::CropPlantFar(CropKind kind, float height) {
    // One triangle in the plant's main colour: what a distant field needs.
    MeshPtr near = CropPlant(kind, height);
    // Averages the vertex colours of the full plant, so parts with more vertices weigh more and
    // the darkened bases are included. The near mesh is built just for this and then dropped; keep
    // the result instead of calling this for each plant.
    Color avg{0, 0, 0, 1};
    for (const Color& c : near->colors) avg = {avg.r + c.r, avg.g + c.g, avg.b + c.b, 1};
    float n = static_cast<float>(std::max<size_t>(1, near->colors.size()));
    avg = {avg.r / n, avg.g / n, avg.b / n, 1};
    // The factor matches how tall each near plant really is: sprouts reach only 0.22 of h and rice
    // 0.65. Rice at height 1 becomes a triangle 0.65 tall and 0.39 wide, so the switch between
    // near and far changes the outline little.
    float h = std::max(0.05f, height) * (kind == CropKind::Sprout ? 0.25f : kind == CropKind::Rice ? 0.65f : 0.95f);
    MeshBuilder b;
    b.Triangle({-0.3f * h, 0, 0}, {0.3f * h, 0, 0}, {0, h, 0}, avg, Vector3::back());
    Mesh m = b.mesh();
    FoliageShading(m, h);
    auto out = std::make_shared<Mesh>(std::move(m));
    out->name = "Crop plant (far)";
    return out;
}

MaterialPtr Models::CropMaterial() {
    static MaterialPtr m = [] {
        auto mat = std::make_shared<Material>(Color::white());
        mat->name = "Crops";
        // Blades are single triangles with one front face, so without this they would vanish when
        // seen from behind. Spawn does not choose this material for crops; it has to be passed in.
        mat->doubleSided = true;
        mat->foliage = true;
        return mat;
    }();
    return m;
}

// Creates a drawable object, optionally under a parent. The mesh is shared, not copied, so one
// mesh can serve many objects.
GameObject* Models::Spawn(World& world, const std::string& name, MeshPtr mesh, MaterialPtr material, Transform* parent) {
    GameObject* go = world.CreateGameObject(name);
    if (parent) go->transform()->SetParent(parent, false);
    go->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
    // A null material falls back to the shared vertex-colour one. The field can be set directly
    // because a new renderer does not own a copy yet.
    go->AddComponent<MeshRenderer>()->sharedMaterial = material ? std::move(material) : SharedMaterial();
    return go;
}

// Each wheel's centre height equals its radius, 0.5 in front and 0.8 behind, so the tractor stands
// on y = 0 when its root is on the ground. Change both numbers together.
GameObject* Models::Tractor(World& world, const VehicleStyle& s, const std::string& name) {
    return Assemble(world, name, TractorBody(s),
                    {{"Wheel FL", {-0.78f, 0.5f, 1.35f}, 0.5f, 0.3f},
                     {"Wheel FR", {0.78f, 0.5f, 1.35f}, 0.5f, 0.3f},
                     {"Wheel RL", {-0.95f, 0.8f, -0.9f}, 0.8f, 0.5f},
                     {"Wheel RR", {0.95f, 0.8f, -0.9f}, 0.8f, 0.5f}},
                    s, {0, 0.5f, -1.85f});
}

GameObject* Models::Harvester(World& world, const VehicleStyle& s, const std::string& name) {
    return Assemble(world, name, HarvesterBody(s),
                    {{"Wheel FL", {-1.3f, 0.9f, 0.9f}, 0.9f, 0.6f},
                     {"Wheel FR", {1.3f, 0.9f, 0.9f}, 0.9f, 0.6f},
                     {"Wheel RL", {-1.1f, 0.55f, -2.5f}, 0.55f, 0.4f},
                     {"Wheel RR", {1.1f, 0.55f, -2.5f}, 0.55f, 0.4f}},
                    s, {0, 0.6f, -3.2f});
}

GameObject* Models::TowedMachine(World& world, MachineKind kind, const VehicleStyle& s, const std::string& name) {
    std::vector<WheelSpot> wheels;
    // Towed machines couple at the front, so their hitch has a positive z, while the tractor's is
    // behind it. This value is used for a kind without its own case.
    Vector3 hitch{0, 0.5f, 1.5f};
    switch (kind) {
    // The plough has no wheel objects, since its depth wheel is already in the body mesh.
    case MachineKind::Plough: hitch = {0, 0.7f, 1.45f}; break;
    case MachineKind::Seeder: wheels = {{"Wheel L", {-1.65f, 0.35f, 0}, 0.35f, 0.2f}, {"Wheel R", {1.65f, 0.35f, 0}, 0.35f, 0.2f}}; hitch = {0, 0.55f, 1.9f}; break;
    case MachineKind::Sprayer: wheels = {{"Wheel L", {-0.75f, 0.5f, -0.2f}, 0.5f, 0.25f}, {"Wheel R", {0.75f, 0.5f, -0.2f}, 0.5f, 0.25f}}; hitch = {0, 0.55f, 2.1f}; break;
    case MachineKind::Trolley: wheels = {{"Wheel L", {-1.2f, 0.55f, -0.6f}, 0.55f, 0.35f}, {"Wheel R", {1.2f, 0.55f, -0.6f}, 0.55f, 0.35f}}; hitch = {0, 0.65f, 3.0f}; break;
    }
    return Assemble(world, name, Machine(kind, s), wheels, s, hitch);
}

} // namespace engine
