/*
 * Builds low-polygon cars from a table of proportions. ShapeOf gives the measurements of a model,
 * the mesh functions turn them into body, glass, trim, brake lights, tyre and rim, and
 * SportsCars::Build hangs these parts under one root object. Since Cabin and WheelRadius read the
 * same table, they agree with the meshes. In car space x runs to the right, y up from the ground
 * and z towards the nose, with the origin midway along the body.
 */
#include "platform/render/SportsCars.h"

#include <array>
#include <cmath>

#include "platform/engine/Transform.h"
#include "platform/engine/World.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"

namespace engine {
namespace {

// Parts that are given a material are built mostly in white, leaving the tint to it; trim and
// tyres are spawned without one and carry their colours in the mesh.
const Color kWhite = Color::white();
const Color kTrim{0.09f, 0.09f, 0.10f, 1};
const Color kGrille{0.04f, 0.04f, 0.05f, 1};
const Color kHeadlamp{1.0f, 0.97f, 0.86f, 1};
const Color kTyre{0.07f, 0.07f, 0.08f, 1};
const Color kChrome{0.72f, 0.74f, 0.78f, 1};

// The proportions that make each model itself (metres).
struct Shape {
    // ShapeOf fills these fields by position, so a field added or moved here must be added or
    // moved in all four of its rows.
    float length, width, ride, hull;         // hull: height of the lower body above the ride height
    float noseDrop, noseRun, tailDrop;       // the bonnet slopes down by noseDrop over noseRun
    float cabinFront, cabinRear;             // z of the cabin's foot, front and back
    float roof, cabinInset, rakeFront, rakeRear;
    float wheelbase, track, wheelRadius, wheelWidth;
    bool wing, scoop, roofSpoiler, fenders;
};

Shape ShapeOf(CarModel m) {
    switch (m) {
    case CarModel::Coupe:
        return {4.4f, 1.9f, 0.16f, 0.50f, 0.22f, 1.3f, 0.08f, 0.45f, -1.35f, 0.50f, 0.16f, 0.70f, 0.60f,
                2.65f, 1.62f, 0.34f, 0.28f, true, false, false, false};
    case CarModel::Roadster:
        return {4.0f, 1.85f, 0.14f, 0.46f, 0.20f, 1.1f, 0.04f, 0.20f, -0.75f, 0.30f, 0.22f, 0.45f, 0.15f,
                2.45f, 1.56f, 0.33f, 0.26f, false, false, false, true};
    case CarModel::Muscle:
        return {4.7f, 1.95f, 0.20f, 0.62f, 0.10f, 0.7f, 0.02f, 0.35f, -1.25f, 0.50f, 0.18f, 0.55f, 0.45f,
                2.85f, 1.66f, 0.37f, 0.32f, false, true, false, false};
    case CarModel::Hatch:
        return {3.9f, 1.8f, 0.18f, 0.56f, 0.18f, 0.8f, 0.06f, 0.60f, -1.72f, 0.62f, 0.12f, 0.65f, 0.18f,
                2.50f, 1.56f, 0.33f, 0.26f, false, false, true, true};
    }
    // Reached only by a value outside the enum, which is treated as a Coupe; ModelName falls back
    // the same way.
    return ShapeOf(CarModel::Coupe);
}

// A six-sided solid from its eight corners: bottom four then top four, each ring ordered
// rear-left, rear-right, front-right, front-left. Faces are told outward by the solid's centre.
void Solid(MeshBuilder& b, const std::array<Vector3, 8>& p, Color c) {
    Vector3 mid{};
    // An eighth of each of the eight corners adds up to their average.
    for (const Vector3& v : p) mid = mid + v * 0.125f;
    auto face = [&](int i0, int i1, int i2, int i3) {
        const Vector3 centre = (p[i0] + p[i1] + p[i2] + p[i3]) * 0.25f;
        // Pointing from the solid's centre to the face's centre, this tells Triangle which way is
        // out, so the index order of a face needn't give it. It holds for convex solids.
        const Vector3 out = centre - mid;
        b.Triangle(p[i0], p[i1], p[i2], c, out);
        b.Triangle(p[i0], p[i2], p[i3], c, out);
    };
    face(0, 1, 2, 3); // bottom
    face(4, 5, 6, 7); // top
    face(0, 1, 5, 4); // back
    face(3, 2, 6, 7); // front
    face(0, 3, 7, 4); // left
    face(1, 2, 6, 5); // right
}

// A box shrunk on top: the bottom is w × l at y0, the top (w - 2·inset) wide, from zRear + rakeRear
// to zFront - rakeFront at y1.
std::array<Vector3, 8> Tapered(float w, float y0, float y1, float zRear, float zFront, float inset, float rakeRear,
                               float rakeFront) {
    // With w = 2 and inset = 0.2, h is 1 and t is 0.8, so the top is 1.6 wide.
    const float h = w / 2, t = h - inset;
    return {Vector3{-h, y0, zRear}, {h, y0, zRear}, {h, y0, zFront}, {-h, y0, zFront},
            {-t, y1, zRear + rakeRear}, {t, y1, zRear + rakeRear}, {t, y1, zFront - rakeFront}, {-t, y1, zFront - rakeFront}};
}

MeshPtr BodyMesh(const Shape& s) {
    MeshBuilder b;
    // The underside starts 0.12 above the ride height, so the lower body is hull - 0.12 tall. For
    // the Coupe it runs from y0 = 0.28 to y1 = 0.66.
    const float y0 = s.ride + 0.12f, y1 = s.ride + s.hull, half = s.length / 2, w = s.width;
    // Lower body: the bonnet falls towards the nose, the boot a little towards the tail.
    std::array<Vector3, 8> hull = {Vector3{-w / 2, y0, -half}, {w / 2, y0, -half}, {w / 2, y0, half}, {-w / 2, y0, half},
                                   {-w / 2 + 0.04f, y1 - s.tailDrop, -half}, {w / 2 - 0.04f, y1 - s.tailDrop, -half},
                                   {w / 2 - 0.06f, y1 - s.noseDrop, half}, {-w / 2 + 0.06f, y1 - s.noseDrop, half}};
    Solid(b, hull, kWhite);
    // The bonnet's rise back to the windscreen.
    const float noseBack = half - s.noseRun;
    // A wedge on the front of the hull. On the Coupe it climbs from about 0.44 at the nose to 0.66
    // at z = 2.2 - 1.3 = 0.9. The 0.01 of height left at the front keeps that face from collapsing
    // to a line.
    Solid(b, {Vector3{-w / 2 + 0.06f, y1 - s.noseDrop, noseBack}, {w / 2 - 0.06f, y1 - s.noseDrop, noseBack},
              {w / 2 - 0.06f, y1 - s.noseDrop, half}, {-w / 2 + 0.06f, y1 - s.noseDrop, half},
              {-w / 2 + 0.06f, y1, noseBack}, {w / 2 - 0.06f, y1, noseBack},
              {w / 2 - 0.06f, y1 - s.noseDrop + 0.01f, half - 0.02f}, {-w / 2 + 0.06f, y1 - s.noseDrop + 0.01f, half - 0.02f}},
          kWhite);
    if (s.fenders) // rounded-off wheel arches standing proud of the body
        for (float z : {s.wheelbase / 2, -s.wheelbase / 2})
            for (float x : {-1.f, 1.f}) b.Box({x * (w / 2 - 0.02f), y1 - 0.12f, z}, {0.12f, 0.2f, s.wheelRadius * 2.3f}, kWhite);
    // The roof plate over the glass.
    const float roofTop = s.ride + s.roof + s.hull;
    const float inset = s.cabinInset;
    // Front and back edges of the cabin's top, matching what Tapered computes for the glass. The
    // Coupe gives rf = 0.45 - 0.70 = -0.25 and rr = -1.35 + 0.60 = -0.75.
    const float rf = s.cabinFront - s.rakeFront, rr = s.cabinRear + s.rakeRear;
    // The Roadster's cabin, 0.30 high, falls below this limit and gets no plate, which leaves it
    // with glass alone.
    if (s.roof > 0.35f) b.Box({0, roofTop + 0.025f, (rf + rr) / 2}, {w - 2 * inset - 0.02f, 0.05f, rf - rr + 0.04f}, kWhite);
    if (s.scoop) b.Box({0, y1 + 0.07f, half - s.noseRun - 0.5f}, {0.55f, 0.14f, 0.9f}, kWhite);
    if (s.wing) {
        // The struts reach 0.24 above the tail and the blade starts at 0.26 - 0.025 = 0.235, so
        // the two overlap slightly and show no gap.
        for (float x : {-0.55f, 0.55f}) b.Box({x, y1 - s.tailDrop + 0.12f, -half + 0.3f}, {0.06f, 0.24f, 0.12f}, kWhite);
        b.Box({0, y1 - s.tailDrop + 0.26f, -half + 0.28f}, {w - 0.2f, 0.05f, 0.36f}, kWhite);
    }
    if (s.roofSpoiler) b.Box({0, roofTop + 0.02f, rr - 0.05f}, {w - 2 * inset, 0.05f, 0.3f}, kWhite);
    // Mirrors.
    for (float x : {-1.f, 1.f}) b.Box({x * (w / 2 - inset + 0.05f), y1 + 0.12f, s.cabinFront - 0.1f}, {0.14f, 0.09f, 0.16f}, kWhite);
    return b.Build("Car Body");
}

MeshPtr GlassMesh(const Shape& s) {
    MeshBuilder b;
    const float y1 = s.ride + s.hull;
    // The foot is 0.12 narrower than the body and the inset 0.06 smaller, which cancel out at the
    // top: its width is s.width - 2 * cabinInset, the measure the roof plate is cut from.
    Solid(b, Tapered(s.width - 0.12f, y1 - 0.01f, y1 + s.roof, s.cabinRear, s.cabinFront, s.cabinInset - 0.06f, s.rakeRear,
                     s.rakeFront),
          kWhite);
    return b.Build("Car Glass");
}

MeshPtr TrimMesh(const Shape& s) {
    MeshBuilder b;
    const float half = s.length / 2, w = s.width, y0 = s.ride + 0.12f, y1 = s.ride + s.hull;
    // Pieces at the two ends reach a few centimetres past the hull, so their outer faces don't
    // share a plane with it and flicker.
    b.Box({0, y0 - 0.04f, half - 0.02f}, {w - 0.12f, 0.06f, 0.16f}, kTrim);           // front splitter
    b.Box({0, y0 + 0.12f, half + 0.015f}, {w * 0.45f, 0.1f, 0.04f}, kGrille);         // grille
    b.Box({0, y0 - 0.02f, -half + 0.02f}, {w - 0.2f, 0.1f, 0.12f}, kTrim);            // rear diffuser
    for (float x : {-1.f, 1.f}) {
        b.Box({x * (w / 2 - 0.24f), y1 - s.noseDrop - 0.06f, half + 0.005f}, {0.34f, 0.09f, 0.06f}, kHeadlamp);
        // The skirt ends 1.2 wheel radii short of each axle, clear of the tyres: on the Coupe it
        // is 2.65 - 0.34 * 2.4, about 1.83 long.
        b.Box({x * (w / 2 + 0.005f), y0 + 0.01f, 0}, {0.03f, 0.08f, s.wheelbase - s.wheelRadius * 2.4f}, kTrim); // skirt
        b.Box({x * 0.3f, y0 - 0.04f, -half - 0.08f}, {0.09f, 0.09f, 0.12f}, kChrome);  // exhausts
    }
    b.Box({0, y1 - s.tailDrop - 0.08f, -half - 0.005f}, {w * 0.4f, 0.08f, 0.04f}, kTrim); // plate band
    return b.Build("Car Trim");
}

// Kept apart from the trim so that the lamps have a material of their own, whose glow can change
// without touching the rest of the car.
MeshPtr BrakeMesh(const Shape& s) {
    MeshBuilder b;
    const float half = s.length / 2, w = s.width, y1 = s.ride + s.hull;
    for (float x : {-1.f, 1.f}) b.Box({x * (w / 2 - 0.26f), y1 - s.tailDrop - 0.1f, -half - 0.01f}, {0.36f, 0.09f, 0.05f}, kWhite);
    b.Box({0, y1 - s.tailDrop - 0.02f, -half - 0.01f}, {w * 0.3f, 0.03f, 0.04f}, kWhite); // the light bar between
    return b.Build("Car Brake Light");
}

MeshPtr TyreMesh(float r, float width) {
    MeshBuilder b;
    // The cylinder stands along y; a quarter turn about z lays it along x, the wheel's axle.
    b.Push({}, Quaternion::Euler(0, 0, 90));
    b.Cylinder({}, r, width, 20, kTyre, true);
    b.Pop();
    // Tread blocks so a turning wheel reads as turning.
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of 22.5 degrees fill the circle. A block is centred at 0.98 r and 0.06 r
        // high, so it ends at 1.01 r, just outside the tyre's surface.
        b.Push({}, Quaternion::Euler(static_cast<float>(i) * 22.5f, 0, 0));
        b.Box({0, r * 0.98f, 0}, {width * 0.9f, r * 0.06f, r * 0.14f}, {0.12f, 0.12f, 0.13f, 1});
        b.Pop();
    }
    return b.Build("Car Tyre");
}

MeshPtr RimMesh(float r, float width) {
    MeshBuilder b;
    const float face = width / 2 + 0.005f;
    // Both faces are built, so one mesh serves the left and the right wheels.
    for (float side : {-1.f, 1.f}) {
        b.Push({side * face, 0, 0}, Quaternion::Euler(0, 0, 90));
        b.Cylinder({}, r * 0.68f, 0.02f, 20, kWhite, true);           // the dish
        // After the quarter turn local +y points to -x, so the factor -1 moves the hub outwards on
        // both sides.
        b.Cylinder({0, 0.012f * side * -1.f, 0}, r * 0.16f, 0.04f, 10, {0.55f, 0.55f, 0.58f, 1}, true); // hub
        b.Pop();
        for (int k = 0; k < 5; ++k) { // five spokes standing off the dish
            b.Push({side * (face + 0.012f), 0, 0}, Quaternion::Euler(static_cast<float>(k) * 72.f, 0, 0));
            // A spoke runs from 0.08 r to 0.64 r: it starts inside the hub's 0.16 r and ends
            // before the dish's edge at 0.68 r.
            b.Box({0, r * 0.36f, 0}, {0.02f, r * 0.56f, r * 0.13f}, kWhite);
            b.Pop();
        }
    }
    return b.Build("Car Rim");
}

GameObject* Part(World& world, const std::string& name, MeshPtr mesh, MaterialPtr material, Transform* parent) {
    return Models::Spawn(world, name, std::move(mesh), std::move(material), parent);
}

} // namespace

CarMaterials CarMaterials::Make(const std::string& carName) {
    CarMaterials m;
    m.body = MakeMaterial(Color::white());
    m.body->name = carName + " Paint";
    m.rim = MakeMaterial(Color::white());
    m.rim->name = carName + " Rims";
    m.glass = MakeMaterial({1, 1, 1, 0.5f});
    m.glass->name = carName + " Glass";
    m.glass->transparent = true;
    // The cabin is a closed shell, so looking through a near pane shows the inner side of the far
    // ones, which must be drawn too.
    m.glass->doubleSided = true;
    m.brake = MakeMaterial({1, 1, 1, 1});
    m.brake->name = carName + " Brake Light";
    m.brake->emission = {0.35f, 0.02f, 0.02f, 1}; // the lamps glow a little even in shade
    return m;
}

CarModel SportsCars::ModelOf(int index) {
    // In C++ the remainder of a negative number is negative, so kModels is added and the remainder
    // taken again. Were kModels 4, index -1 would give 3 and index 5 would give 1. The cast relies
    // on the enum counting up from 0 without gaps.
    const int i = ((index % kModels) + kModels) % kModels;
    return static_cast<CarModel>(i);
}

const char* SportsCars::ModelName(CarModel m) {
    switch (m) {
    case CarModel::Coupe: return "Coupe";
    case CarModel::Roadster: return "Roadster";
    case CarModel::Muscle: return "Muscle";
    case CarModel::Hatch: return "Hatch";
    }
    return "Coupe";
}

float SportsCars::WheelRadius(CarModel m) { return ShapeOf(m).wheelRadius; }

CarCabin SportsCars::Cabin(CarModel m) {
    const Shape s = ShapeOf(m);
    // Filled by position: waistline, top of the glass, front and back of the cabin's foot, body
    // width. The Coupe gives 0.66, 1.16, 0.45, -1.35 and 1.9.
    return {s.ride + s.hull, s.ride + s.hull + s.roof, s.cabinFront, s.cabinRear, s.width};
}

// Creates the root and its parts, with new meshes on every call. The materials come from the
// caller, so cars built with the same set share their paint, and recolouring it changes them all.
GameObject* SportsCars::Build(World& world, CarModel model, const CarMaterials& materials, const std::string& name) {
    const Shape s = ShapeOf(model);
    GameObject* root = world.CreateGameObject(name);
    Transform* t = root->transform();
    Part(world, "Body", BodyMesh(s), materials.body, t);
    Part(world, "Trim", TrimMesh(s), nullptr, t);
    Part(world, "Glass", GlassMesh(s), materials.glass, t);
    Part(world, "Brake Light", BrakeMesh(s), materials.brake, t);
    // Made once and shared by the four wheels of this car.
    const MeshPtr tyre = TyreMesh(s.wheelRadius, s.wheelWidth), rim = RimMesh(s.wheelRadius, s.wheelWidth);
    const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
    for (int i = 0; i < 4; ++i) {
        // Even numbers are left and the first two are front, in step with names. On the Coupe, i =
        // 1 gives x = 0.81 and z = 1.325.
        const float x = (i % 2 == 0 ? -1.f : 1.f) * s.track / 2, z = (i < 2 ? 1.f : -1.f) * s.wheelbase / 2;
        GameObject* wheel = Part(world, names[i], tyre, nullptr, t);
        // Raising the axle by the wheel's radius puts the bottom of the tyre at the root's height,
        // y = 0.
        wheel->transform()->localPosition = {x, s.wheelRadius, z};
        // The rim is a child of the wheel, so it turns and steers along with it.
        Part(world, "Rim", rim, materials.rim, wheel->transform());
    }
    return root;
}

} // namespace engine
