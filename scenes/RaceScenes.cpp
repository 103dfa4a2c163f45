/*
 * Builds a complete race scene from a race entry and the numbers in the race data file: track,
 * barriers, scenery, start grid, camera and interface. Settings are read and checked first, then
 * one build callback creates the objects. The track's centre line drives the layout: barriers are
 * offset from it, scenery keeps away from it, and grid slots and waypoints are placed by distance
 * along it. The callback then splits: free driving spawns the chosen car and stops there, while a
 * race adds a manager with waypoints, labels, dashboard and button handlers.
 */
#include "scenes/RaceScenes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Ui.h"
#include "racing/garage/PlayableVehicles.h"
#include "racing/garage/RacingKeys.h"
#include "racing/garage/StoredValues.h"
#include "racing/race/Mako_LevelManager.h"
#include "racing/race/Mako_SceneManager.h"
#include "racing/race/Mako_Waypoint.h"
#include "racing/race/RaceDashboard.h"
#include "racing/race/RaceTags.h"
#include "scenes/FarmDataFile.h"
#include "scenes/KitUi.h"
#include "scenes/RaceCamera.h"
#include "scenes/RaceTrack.h"

namespace racing {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using farm::DataEntry;

namespace {

constexpr const char* kFile = "racing/race.json";

enum class Scenery { City, Desert, Harbour, Mountain };

// How one circuit is dressed; ReadLook fills it from the race's entry under "looks". The stripe
// colour alternates with the barrier colour along the walls, and count is the number of scenery
// pieces aimed for.
struct TrackLook {
    Scenery scenery = Scenery::City;
    Color barrier, stripe;
    int count = 40;
};

// Layout numbers shared by the barriers, the grid and the waypoints. BuildRaceScene overwrites
// each default here from the data file, so changing a default has no effect on a built race.
struct TrackNumbers {
    float barrierOffset = 3.5f, barrierHeight = 1.1f, barrierThickness = 0.8f;
    float gridRow = 8, gridColumn = 3.2f, gridBack = 10;
    float waypointHeight = 6, waypointDepth = 3, waypointSpacing = 45;
};

// A closed polyline measured once: points and travel directions by distance along it.
struct Line {
    std::vector<Vector2> pts;
    // Distance from the start to each point, parallel to pts and never decreasing, which the
    // binary search in Point relies on.
    std::vector<float> at;
    float length = 0;
    // The modulo adds the closing segment from the last point to the first. A square with sides of
    // 10 gives at = 0, 10, 20, 30 and length = 40.
    explicit Line(std::vector<Vector2> p) : pts(std::move(p)) {
        for (size_t i = 0; i < pts.size(); ++i) {
            at.push_back(length);
            length += (pts[(i + 1) % pts.size()] - pts[i]).magnitude();
        }
    }
    // Accepts any finite distance and wraps it round the loop, so the grid can ask for places
    // behind the start. The line must have a length above 0, as fmod by 0 gives NaN.
    Vector2 Point(float d) const {
        d = std::fmod(d, length);
        if (d < 0) d += length;
        // upper_bound finds the first point beyond d, and the one before it starts the segment. On
        // the square of side 10, d = -5 wraps to 35, picks index 3 and lands halfway between the
        // last point and the first.
        size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), d) - at.begin()) - 1;
        const Vector2 a = pts[i], b = pts[(i + 1) % pts.size()];
        const float seg = (b - a).magnitude();
        // Repeated points make a segment of no length; returning its start avoids a division by
        // zero.
        return seg > 1e-5f ? a + (b - a) * ((d - at[i]) / seg) : a;
    }
    // Samples one unit before and one after d, which smooths the turn at a corner. If the two
    // samples coincide, the fallback is +z in the world.
    Vector2 Direction(float d) const {
        Vector2 v = Point(d + 1) - Point(d - 1);
        const float m = v.magnitude();
        return m > 1e-5f ? v * (1.f / m) : Vector2{0, 1};
    }
    // Shortest distance from p to the loop, found by testing all segments. The cost grows with the
    // point count, which is acceptable while building a scene but not in each frame.
    float Distance(Vector2 p) const {
        float best = 1e30f;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vector2 a = pts[i], ab = pts[(i + 1) % pts.size()] - a;
            const float len2 = ab.sqrMagnitude();
            // Projects p onto the segment and clamps to its ends. For a segment from (0,0) to
            // (10,0), p = (3,4) gives t = 0.3 and distance 4, while p = (-3,4) clamps to t = 0 and
            // gives distance 5.
            const float t = len2 > 1e-6f ? std::clamp(((p - a).x * ab.x + (p - a).y * ab.y) / len2, 0.f, 1.f) : 0.f;
            best = std::min(best, (a + ab * t - p).magnitude());
        }
        return best;
    }
};

// Track points are flat: their y becomes z in the world, and height is passed separately.
Vector3 At(Vector2 p, float y = 0) { return {p.x, y, p.y}; }
Quaternion Facing(Vector2 d) { return Quaternion::LookRotation({d.x, 0, d.y}); }
// A clockwise quarter turn seen from above: heading (0,1), which is +z, gives (1,0), which is +x.
// The sides of the grid and the barriers depend on this sign.
Vector2 RightOf(Vector2 d) { return {d.y, -d.x}; }

TrackLook ReadLook(const DataEntry& e) {
    TrackLook l;
    const std::string s = e["scenery"].Text();
    if (s == "city") l.scenery = Scenery::City;
    else if (s == "desert") l.scenery = Scenery::Desert;
    else if (s == "harbour") l.scenery = Scenery::Harbour;
    else if (s == "mountain") l.scenery = Scenery::Mountain;
    else e["scenery"].Fail("expected city, desert, harbour or mountain");
    l.barrier = e["barrier"].Colour();
    l.stripe = e["stripe"].Colour();
    l.count = e["count"].Int();
    // The upper limit bounds the build time and the size of the single scenery mesh.
    if (l.count < 0 || l.count > 400) e["count"].Fail("expected 0 to 400");
    return l;
}

// Barriers on both sides of the track: a collider per piece, one mesh for the lot.
void BuildBarriers(engine::World& world, const RaceEntry& race, const std::vector<Vector2>& line, const TrackLook& look,
                   const TrackNumbers& n) {
    GameObject* root = world.CreateGameObject("Barriers");
    engine::MeshBuilder b;
    // Distance from the centre line to the middle of a wall: a track 10 wide with an offset of 3.5
    // gives 5 + 1.2 + 3.5 = 9.7. The waypoint triggers use the same 1.2 and offset, so change both
    // places together.
    const float off = race.trackWidth / 2 + 1.2f + n.barrierOffset;
    const size_t count = line.size();
    // Side -1 is the left wall and +1 the right one, seen in the direction of travel.
    for (int side = -1; side <= 1; side += 2)
        for (size_t i = 0; i < count; ++i) {
            const size_t j = (i + 1) % count;
            // The normal at a point comes from its two neighbours, not from one segment. Adjoining
            // pieces therefore compute the same shared end, and the wall stays joined through
            // bends.
            auto normal = [&](size_t k) {
                Vector2 d = line[(k + 1) % count] - line[(k + count - 1) % count];
                d = d * (1.f / std::max(d.magnitude(), 1e-5f));
                return RightOf(d);
            };
            const Vector2 a = line[i] + normal(i) * (off * static_cast<float>(side));
            const Vector2 c = line[j] + normal(j) * (off * static_cast<float>(side));
            const Vector2 d = c - a;
            const float len = d.magnitude();
            // On the inside of a tight bend the offset ends can nearly meet. Such a stub is
            // dropped, which also protects the division by len below.
            if (len < 0.05f) continue;
            const Vector3 mid = At((a + c) * 0.5f, n.barrierHeight / 2);
            const Quaternion q = Facing(d * (1.f / len));
            GameObject* piece = world.CreateGameObject("Barrier");
            piece->tag = racing::tags::Barrier;
            piece->transform()->SetParent(root->transform(), false);
            piece->transform()->SetPositionAndRotation(mid, q);
            // The extra 0.4 makes neighbouring pieces overlap, closing the wedge that opens
            // between two boxes at an angle.
            piece->AddComponent<engine::BoxCollider>()->size = {n.barrierThickness, n.barrierHeight, len + 0.4f};
            // The mesh pieces are placed with the same pose as the collider, so what is seen
            // matches what is hit. Each Push needs its Pop.
            b.Push(mid, q);
            b.Box({}, {n.barrierThickness, n.barrierHeight, len + 0.4f}, look.barrier);
            // The band is slightly thicker and longer than the wall so that their faces don't
            // flicker against each other. Colours change every two pieces: 0 and 1 plain, 2 and 3
            // striped, 4 and 5 plain.
            b.Box({0, n.barrierHeight * 0.15f, 0}, {n.barrierThickness + 0.04f, n.barrierHeight * 0.25f, len + 0.42f},
                  (i / 2) % 2 ? look.stripe : look.barrier);
            b.Pop();
        }
    engine::Models::Spawn(world, "Barrier Walls", b.Build("Barrier Walls"));
}

// The scenery round the circuit, away from the track, as one mesh.
void BuildScenery(engine::World& world, const RaceEntry& race, const Line& line, const TrackLook& look, unsigned seed) {
    // A fixed seed repeats the same sequence of draws. Adding, removing or reordering a draw below
    // changes the pieces that follow it, not just the current one.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vector2& p : line.pts) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    // Widens the circuit's bounding box by 70 on each side, so pieces also stand outside the loop.
    lo = lo - Vector2{70, 70};
    hi = hi + Vector2{70, 70};
    // Keeps pieces well behind the walls: a track 10 wide gives 21 from the centre line, against
    // 9.7 for a wall with an offset of 3.5.
    const float clear = race.trackWidth / 2 + 16.f;
    engine::MeshBuilder b;
    int placed = 0;
    // Rejected spots use up tries, so a box mostly filled by track can't loop for ever. With a
    // count of 40 it stops after 1600 tries, perhaps with fewer pieces than asked for.
    for (int tries = 0; placed < look.count && tries < look.count * 40; ++tries) {
        const Vector2 p{lo.x + (hi.x - lo.x) * u(rng), lo.y + (hi.y - lo.y) * u(rng)};
        const float away = line.Distance(p);
        if (away < clear) continue;
        ++placed;
        const float turn = u(rng) * 360.f;
        b.Push(At(p), Quaternion::Euler(0, turn, 0));
        switch (look.scenery) {
        case Scenery::City: {
            // Multiplying two draws favours low buildings with a few towers: 0.5 and 0.5 add 11.25
            // to the base of 12, not 22.5. Blocks more than 60 from the track gain 20, which
            // raises the skyline in the distance.
            const float w = 10 + 14 * u(rng), d = 10 + 14 * u(rng), h = 12 + 45 * u(rng) * u(rng) + (away > 60 ? 20 : 0);
            const float tint = 0.35f + 0.35f * u(rng);
            const Color wall{tint * 0.9f, tint * 0.95f, tint * 1.1f, 1};
            b.Box({0, h / 2, 0}, {w, h, d}, wall);
            // Bands stop short of the roof, so a building 12 high gets them at 4 and 8. They stick
            // out 0.05 on each face to stay visible over the wall.
            for (float y = 4; y < h - 2; y += 4) // lit window bands
                b.Box({0, y, 0}, {w + 0.1f, 1.2f, d + 0.1f}, {0.95f, 0.85f * (0.8f + 0.2f * u(rng)), 0.45f, 1});
            b.Box({0, h + 0.6f, 0}, {w * 0.5f, 1.2f, d * 0.5f}, {0.25f, 0.25f, 0.28f, 1});
            break;
        }
        case Scenery::Desert: {
            if (u(rng) < 0.45f) { // cactus
                const float h = 3 + 4 * u(rng);
                const Color green{0.25f, 0.5f, 0.25f, 1};
                b.Cylinder({0, h / 2, 0}, 0.45f, h, 10, green);
                b.Cylinder({0.9f, h * 0.6f, 0}, 0.3f, h * 0.35f, 8, green);
                b.Box({0.45f, h * 0.45f, 0}, {0.9f, 0.5f, 0.5f}, green);
            } else { // a red rock mesa
                const float r = 3 + 9 * u(rng), h = 2 + 10 * u(rng);
                b.Frustum({}, r, r * 0.7f, h, 9, {0.72f, 0.40f * (0.9f + 0.2f * u(rng)), 0.22f, 1});
            }
            break;
        }
        case Scenery::Harbour: {
            if (u(rng) < 0.7f) { // stacked containers
                static const Color paint[] = {{0.8f, 0.2f, 0.15f, 1}, {0.15f, 0.45f, 0.75f, 1}, {0.9f, 0.65f, 0.1f, 1}, {0.2f, 0.6f, 0.35f, 1}};
                // A draw of 0.5 gives 1 + 1 = 2 containers. Their centres lie at 1.3, 3.9 and so
                // on, stacking boxes 2.6 high from the ground up. The % 4 on the colour keeps the
                // index inside the table even if a draw rounds up to 1.
                const int stack = 1 + static_cast<int>(u(rng) * 3);
                for (int s = 0; s < stack; ++s)
                    b.Box({0, 1.3f + 2.6f * static_cast<float>(s), 0}, {2.5f, 2.6f, 12}, paint[static_cast<int>(u(rng) * 4) % 4]);
            } else { // a crane
                const Color y{0.95f, 0.75f, 0.12f, 1};
                b.Box({0, 14, 0}, {1.6f, 28, 1.6f}, y);
                b.Box({0, 27, 8}, {1.2f, 1.2f, 24}, y);
                b.Box({0, 24, 18}, {0.2f, 6, 0.2f}, {0.2f, 0.2f, 0.2f, 1});
            }
            break;
        }
        case Scenery::Mountain: {
            // A peak's radius can reach 55, so it needs more than 90 of room to keep its foot off
            // the track. Nearer spots get a pine, and there the && skips the second draw.
            if (away > 90 && u(rng) < 0.35f) { // a peak, snow on top
                const float r = 25 + 30 * u(rng), h = 35 + 45 * u(rng);
                b.Cone({}, r, h, 10, {0.42f, 0.45f, 0.40f, 1});
                // At 70% of its height a cone has 30% of its base radius, so the cap continues the
                // slope and ends at the same tip.
                b.Cone({0, h * 0.7f, 0}, r * 0.3f, h * 0.3f, 10, {0.95f, 0.96f, 0.98f, 1});
            } else { // a pine
                const float h = 6 + 8 * u(rng);
                b.Cylinder({0, h * 0.15f, 0}, 0.3f, h * 0.3f, 6, {0.4f, 0.28f, 0.18f, 1});
                b.Cone({0, h * 0.2f, 0}, h * 0.28f, h * 0.8f, 8, {0.12f, 0.35f + 0.15f * u(rng), 0.16f, 1});
            }
            break;
        }
        }
        b.Pop();
    }
    engine::Models::Spawn(world, "Scenery", b.Build("Scenery"));
}

// A gate over the track: two posts and a beam, the marker of a waypoint.
engine::MeshPtr GateMesh(float width, float height) {
    engine::MeshBuilder b;
    const Color c{1.f, 0.78f, 0.1f, 1};
    b.Box({-width / 2, height / 2, 0}, {0.5f, height, 0.5f}, c);
    b.Box({width / 2, height / 2, 0}, {0.5f, height, 0.5f}, c);
    // The posts are centred on the ends of the width and are 0.5 thick, so the extra 0.5 brings
    // the beam flush with their outer faces.
    b.Box({0, height, 0}, {width + 0.5f, 0.7f, 0.5f}, {0.1f, 0.8f, 0.95f, 1});
    return b.Build("Waypoint Gate");
}

engine::MeshPtr ArrowMesh() {
    // A flat arrow pointing along +z, its tip raised so the camera behind sees its face.
    engine::MeshBuilder b;
    const Color c{0.1f, 0.9f, 0.4f, 1};
    b.Push({}, Quaternion::Euler(-35, 0, 0));
    const Vector3 up{0, 1, 0};
    // The head is drawn twice with opposite normals, so it is visible and lit from above and from
    // below.
    b.Triangle({-0.45f, 0, 0.1f}, {0.45f, 0, 0.1f}, {0, 0, 0.7f}, c, up);
    b.Triangle({-0.45f, 0, 0.1f}, {0.45f, 0, 0.1f}, {0, 0, 0.7f}, c, -up);
    // The shaft runs from z = -0.6 to 0.1, where the head begins.
    b.Box({0, 0, -0.25f}, {0.3f, 0.04f, 0.7f}, c);
    b.Pop();
    return b.Build("Waypoint Arrow");
}

} // namespace

// Both modes share the surroundings, grid, camera and interface; openWorld decides what is added
// after them. The race's name must have an entry under "looks", and its track must give a line
// that isn't empty.
void BuildRaceScene(engine::World& world, const RaceEntry& race, bool openWorld) {
    using engine::Models;
    FillRacingRecords(ReadRacingData()); // a race opened straight from the command line comes first
    const farm::DataFile file(kFile);
    const DataEntry root = file.root();
    TrackNumbers n;
    const DataEntry t = root["track"];
    n.barrierOffset = t["barrierOffset"].Float();
    n.barrierHeight = t["barrierHeight"].FloatAbove0();
    n.barrierThickness = t["barrierThickness"].FloatAbove0();
    n.gridRow = t["gridRow"].FloatAbove0();
    n.gridColumn = t["gridColumn"].Float();
    n.gridBack = t["gridBack"].Float();
    n.waypointHeight = t["waypointHeight"].FloatAbove0();
    n.waypointDepth = t["waypointDepth"].FloatAbove0();
    const DataEntry m = root["manager"];
    n.waypointSpacing = m["waypointSpacing"].FloatAbove0();
    const float readyTime = m["readyTime"].Float();
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(readyTime >= 0 && readyTime <= 30)) m["readyTime"].Fail("expected 0 to 30 seconds");
    const std::string timerSound = m["raceTimerSound"].Text();
    const std::string avoidTag = root["helper"]["avoidTagName"].Text();
    if (!root["looks"].Has(race.name)) root["looks"].Fail("no look for the race \"" + race.name + "\"");
    const TrackLook look = ReadLook(root["looks"][race.name]);
    const DataEntry ui = root["interface"];
    const KitUiSheet sheet = ReadKitUi(ui);
    const Vector2 resolution = ui["referenceResolution"].Vec2Above0();

    const std::vector<Vector2> line2 = TrackLine(race.track);
    // Line takes its points by value, so line2 stays intact for the barriers and the manager's
    // route.
    const Line line(line2);
    world.GetOrAddSystem<engine::EventSystem>();
    // The callback captures locals by reference and so has to run before this function returns.
    // Handlers inside it that fire later capture by value instead.
    world.Build([&] {
        engine::RenderSettings::fog = true;
        engine::RenderSettings::fogMode = engine::FogMode::Linear;
        engine::RenderSettings::fogColor = race.sky;
        engine::RenderSettings::fogStartDistance = 160.f;
        // Fog is complete at 520, before the camera's far clip at 700, so distant objects fade out
        // rather than being cut off.
        engine::RenderSettings::fogEndDistance = 520.f;
        engine::RenderSettings::skyHorizonColor = Color::Lerp(race.sky, Color::white(), 0.4f);
        engine::RenderSettings::skyZenithColor = race.sky;

        GameObject* sun = world.CreateGameObject("Sun");
        sun->AddComponent<engine::Light>();
        sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
        GameObject* ground = Models::Spawn(world, "Ground", engine::MeshFactory::Plane(1100, 1100, 30, 30, race.ground));
        ground->tag = racing::tags::Ground;
        auto* floor = ground->AddComponent<engine::BoxCollider>();
        floor->center = {0, -0.5f, 0};
        floor->size = {1100, 1, 1100};
        Models::Spawn(world, "Track", TrackMesh(race));
        BuildBarriers(world, race, line2, look, n);
        // Seeding from the name gives each circuit its own layout without storing one.
        BuildScenery(world, race, line, look, static_cast<unsigned>(std::hash<std::string>{}(race.name)));

        // The grid: two by two behind the start line, facing along the track.
        const Vector2 dir0 = line.Direction(0), right0 = RightOf(dir0);
        // At least one slot is made even for a limit of 0, because the camera and the free-driving
        // car use spawn[0] without a check.
        const int slots = std::max(race.racerLimit, 1);
        std::vector<GameObject*> spawn, markers;
        for (int k = 0; k < slots; ++k) {
            // Slots k and k + 1 share a row when k is even. With gridBack 10 and gridRow 8, slots
            // 0 and 1 stand 10 behind the line, and slots 2 and 3 stand 18 behind.
            const float back = n.gridBack + n.gridRow * static_cast<float>(k / 2);
            // Even slots go left and odd ones right. gridColumn is measured from the centre line,
            // so 3.2 puts the two cars 6.4 apart. Taking the direction at the row itself lets the
            // grid follow a bend.
            const Vector2 p = line.Point(-back) + RightOf(line.Direction(-back)) * (k % 2 ? n.gridColumn : -n.gridColumn);
            GameObject* s = world.CreateGameObject("Spawn Point " + std::to_string(k));
            s->transform()->SetPositionAndRotation(At(p, 0.6f), Facing(line.Direction(-back)));
            spawn.push_back(s);
            GameObject* mark = Models::Spawn(world, "Spawn Marker", engine::MeshFactory::Box({2, 0.1f, 4}, {1, 1, 0, 1}));
            mark->transform()->SetPositionAndRotation(At(p, 0.05f), Facing(line.Direction(-back)));
            markers.push_back(mark);
        }
        (void)right0;

        // Starts the camera 4 above and 9 behind the first slot, looking the way the cars face.
        Mako_CarCamera* follow = BuildRaceCamera(world, spawn[0]->transform()->position() + Vector3{0, 4, 0} -
                                                             spawn[0]->transform()->forward() * 9.f,
                                                 spawn[0]->transform()->rotation(), 700);
        // The child that holds the camera, not the rig: the waypoint arrow is attached here to
        // stay fixed in view.
        GameObject* camera = follow->carCamera->gameObject();

        engine::Canvas* canvas = engine::CreateCanvas(world, "Canvas", 0, resolution);
        KitUi kit;
        BuildKitUi(world, sheet, canvas->transform(), kit);
        if (auto* title = kit.Get<engine::Text>("Race Title")) title->text = openWorld ? "Open World" : race.name;

        GameObject* levelObject = world.CreateGameObject("Level Manager");
        auto* level = levelObject->AddComponent<Mako_LevelManager>();
        GameObject* openWorldManager = world.CreateGameObject("Open World Manager");
        openWorldManager->SetActive(false);
        level->openWorldManager = openWorldManager;
        level->pauseText = kit.Object("Pause Title");
        level->restartButton = kit.Object("Pause Restart Button");
        for (GameObject* mark : markers) level->spawnPointMesh.push_back(mark);

        if (openWorld) {
            // Free driving: the chosen car on the grid, no race.
            const PlayableVehicles& pv = PlayableVehicles::Shared();
            // The emptiness test below must stay ahead of the lookup, since index 0 is invalid in
            // an empty list. With no car or no template, player stays null and the camera gets no
            // target.
            const int car = StoredValues::Index(keys::VehicleNumber, static_cast<int>(pv.vehicles.size()));
            GameObject* player = nullptr;
            if (!pv.vehicles.empty() && world.HasTemplate(pv.vehicles[static_cast<size_t>(car)]))
                player = world.Instantiate(pv.vehicles[static_cast<size_t>(car)], spawn[0]->transform()->position(),
                                           spawn[0]->transform()->rotation());
            if (player) follow->Follow(player->transform());
            // These belong to a race. Names that the interface data doesn't define are skipped.
            for (const char* hide : {"racePositionWindow", "Place Panel", "Countdown Text", "timerText"})
                if (GameObject* go = kit.Object(hide)) go->SetActive(false);
            // Held as a Ref and tested at each click, since the window may be missing. The handler
            // flips the window first, then sets the time scale from its new state: 0 while open, 1
            // once closed. Restart and garage set the scale back to 1 before loading, because it
            // is global and a pause would carry over into the next scene.
            engine::Ref<GameObject> pause = kit.Object("pauseWindow");
            kit.Bind({{"PauseButton", [pause] {
                           GameObject* p = pause.get();
                           if (!p) return;
                           p->SetActive(!p->activeSelf());
                           engine::Time::SetTimeScale(p->activeSelf() ? 0.f : 1.f);
                       }},
                      {"RestartButton", [w = &world] { engine::Time::SetTimeScale(1); w->LoadScene(w->activeScene().name); }},
                      {"LoadGarageButton", [w = &world] { engine::Time::SetTimeScale(1); w->LoadScene("Garage"); }},
                      {"LoadNextLevelButton", [] {}}});
            // Leaves the callback, so no race manager, waypoints or dashboard exist in free
            // driving.
            return;
        }

        // The race: its manager with the waypoints as children.
        GameObject* managerObject = world.CreateGameObject("Race Scene Manager");
        auto* manager = managerObject->AddComponent<Mako_SceneManager>();
        manager->readyTime = readyTime;
        manager->raceTimerClip = engine::AudioClip::Synth(timerSound);
        for (GameObject* s : spawn) manager->spawnPoints.push_back(s);
        // Rounds to a whole number of gaps so that waypoints are evenly spaced round the loop:
        // 1000 at a spacing of 45 gives 22, really about 45.5 apart. A short track still gets 4.
        const int w = std::max(4, static_cast<int>(std::lround(line.length / n.waypointSpacing)));
        const engine::MeshPtr gate = GateMesh(race.trackWidth + 2.4f, n.waypointHeight);
        // Counting from 1 puts the last waypoint at the full length, which wraps to the start
        // line, so passing it completes the lap.
        for (int i = 1; i <= w; ++i) {
            const float d = line.length * static_cast<float>(i) / static_cast<float>(w);
            GameObject* wp = world.CreateGameObject("Waypoint " + std::to_string(i));
            wp->tag = racing::tags::Waypoint;
            wp->transform()->SetParent(managerObject->transform(), false);
            wp->transform()->SetPositionAndRotation(At(line.Point(d)), Facing(line.Direction(d)));
            auto* box = wp->AddComponent<engine::BoxCollider>();
            // A trigger reports a car passing without stopping it.
            box->isTrigger = true;
            box->center = {0, n.waypointHeight / 2, 0};
            // Spans from the middle of one wall to the middle of the other, so a car that leaves
            // the tarmac still crosses it.
            box->size = {race.trackWidth + 2 * (1.2f + n.barrierOffset), n.waypointHeight, n.waypointDepth};
            auto* script = wp->AddComponent<Mako_Waypoint>();
            script->waypointNumber = i;
            GameObject* marker = Models::Spawn(world, "Marker", gate, nullptr, wp->transform());
            // Gates start hidden, and they share one mesh.
            marker->SetActive(false);
            // Both lists grow together: waypoint number i sits at index i - 1 in each.
            manager->Waypoints.push_back(wp->transform());
            manager->waypointScripts.push_back(script);
        }
        for (const Vector2& p : line2) manager->route.push_back(At(p));
        manager->racerTag = avoidTag;

        ManagerReference& r = manager->managerReference;
        r.pauseWindow = kit.Object("pauseWindow");
        r.raceCompleteWindow = kit.Object("raceCompleteWindow");
        r.racePositionWindow = kit.Object("racePositionWindow");
        r.nextLevelButton = kit.Object("nextLevelButton");
        r.pauseButton = kit.Object("pauseButton");
        r.wrongWayWarning = kit.Object("wrongWayWarning");
        // Labels are numbered from 1 without gaps; the first missing name ends the list, so later
        // ones would be ignored.
        for (int i = 1; kit.Object("Position " + std::to_string(i)); ++i)
            r.positionText.push_back(kit.Get<engine::Text>("Position " + std::to_string(i)));
        r.playerPositionText = kit.Get<engine::Text>("playerPositionText");
        r.playerLapText = kit.Get<engine::Text>("playerLapText");
        r.timerText = kit.Get<engine::Text>("timerText");
        r.completeTime = kit.Get<engine::Text>("completeTime");
        r.finalStanding = kit.Get<engine::Text>("finalStanding");
        r.rewardText = kit.Get<engine::Text>("rewardText");

        // The arrow to the next waypoint rides in front of the camera.
        GameObject* arrow = Models::Spawn(world, "Waypoint Arrow", ArrowMesh(), nullptr, camera->transform());
        // Relative to the camera: 1.1 up and 5.5 ahead.
        arrow->transform()->localPosition = {0, 1.1f, 5.5f};

        auto* dash = managerObject->AddComponent<RaceDashboard>();
        dash->sceneManager = manager;
        dash->countdownText = kit.Get<engine::Text>("Countdown Text");
        dash->gearText = kit.Get<engine::Text>("Gear Text");
        dash->speedText = kit.Get<engine::Text>("Speed Text");
        dash->follow = follow;

        // Race buttons go through the manager, unlike the free-driving ones, which act on the
        // world directly. The manager pointer is copied because clicks come after this callback
        // has ended.
        kit.Bind({{"PauseButton", [manager] { manager->PauseButton(); }},
                  {"RestartButton", [manager] { manager->RestartButton(); }},
                  {"LoadGarageButton", [manager] { manager->LoadGarageButton(); }},
                  {"LoadNextLevelButton", [manager] { manager->LoadNextLevelButton(); }}});
    });
}

} // namespace racing
