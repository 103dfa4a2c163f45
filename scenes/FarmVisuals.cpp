// The farm's world as the player sees it: sky, sun and fog, the follow camera's lens, ground and
// roads, the fields' fresh grass, trees, fences, buildings and the towed machines' models.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "farm/gameplay/TaskLine.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Models.h"
#include "platform/render/PixelFont.h"
#include "platform/render/RenderSettings.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/FarmDressing.h"

namespace farm {
namespace {

using engine::Color;
using engine::GameObject;
using engine::MaterialPtr;
using engine::MeshPtr;
using engine::Models;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// Steady variation: the same farm every run.
float Hash01(int a, int b) {
    // Unsigned multiplication wraps by definition, so large or negative inputs are fine. The low
    // 16 bits divided by 65535 give 0 to 1 with both ends possible, which code turning the result
    // into an index must allow for. Hash01(0, 0) is exactly 0.
    unsigned h = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65535.f;
}

// Smooth value noise in 0..1 over a lattice of `cell` units.
float Noise(float x, float z, float cell, int seed) {
    // The lattice wraps (unsigned arithmetic) rather than overflow on a very large ground.
    const float fx = std::clamp(x / cell, -1e9f, 1e9f), fz = std::clamp(z / cell, -1e9f, 1e9f);
    // Floor, not a cast, keeps the fraction within 0 to 1 for negative places too: x -8 with a
    // cell of 16 gives -0.5, lattice point -1 and fraction 0.5. The clamp above keeps the cast,
    // and the +1 on it below, within int.
    const float flx = std::floor(fx), flz = std::floor(fz);
    const int ix = static_cast<int>(flx), iz = static_cast<int>(flz);
    const float tx = fx - flx, tz = fz - flz;
    // Flat at 0 and 1, so the slope does not jump at lattice lines; 0.25 becomes about 0.156.
    auto smooth = [](float t) { return t * t * (3 - 2 * t); };
    auto at = [&](int i, int k) {
        // The seed shifts both lattice coordinates, so calls with different seeds read different
        // patterns at the same place.
        const unsigned a = static_cast<unsigned>(i) * 31u + static_cast<unsigned>(seed);
        const unsigned b = static_cast<unsigned>(k) * 17u - static_cast<unsigned>(seed);
        return Hash01(static_cast<int>(a), static_cast<int>(b));
    };
    // Blends along x on the two nearest rows, then along z between the rows. As the corner values
    // lie in 0 to 1, so does the result.
    const float a = engine::Mathf::Lerp(at(ix, iz), at(ix + 1, iz), smooth(tx));
    const float b = engine::Mathf::Lerp(at(ix, iz + 1), at(ix + 1, iz + 1), smooth(tx));
    return engine::Mathf::Lerp(a, b, smooth(tz));
}

// Does not clamp t; both callers pass a value from 0 to 1. Alpha is blended as well.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Blades of grass as light and dark specks around white, so the ground's own colours show through.
engine::TexturePtr GrassTexture() {
    // Made on the first call and then shared, so changing its pixels would change the grass on the
    // meadow and on the fields alike.
    static engine::TexturePtr tex = [] {
        const int n = 128;
        auto t = std::make_shared<engine::Texture2D>(n, n);
        t->name = "Grass";
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float speck = Hash01(x, y);
                const float patch = Noise(static_cast<float>(x), static_cast<float>(y), 16, 3);
                // Squaring the speck makes bright blades rarer than dark ones. The sum runs from
                // 0.70 (speck 0, patch 0) to 1.16 (both 1), and the smaller red and blue factors
                // lean it slightly towards green.
                const float v = 0.78f + 0.3f * speck * speck + 0.16f * (patch - 0.5f);
                t->SetPixel(x, y, {v * 0.97f, v, v * 0.94f, 1});
            }
        t->Apply();
        return t;
    }();
    return tex;
}


// Place and yaw are relative to the parent, as in Model below.
GameObject* Child(engine::World& world, const std::string& name, Transform* parent, Vector3 local = {},
                  float yaw = 0) {
    GameObject* go = world.CreateGameObject(name);
    go->transform()->SetParent(parent, false);
    go->transform()->localPosition = local;
    go->transform()->SetLocalEulerAngles({0, yaw, 0});
    return go;
}

// No material is passed, so the look rests on the mesh's own colours and Spawn's default. It
// relies on Spawn returning an object that has a MeshRenderer.
GameObject* Model(engine::World& world, const std::string& name, MeshPtr mesh, Transform* parent,
                  Vector3 local = {}, float yaw = 0, bool castShadows = true) {
    GameObject* go = Models::Spawn(world, name, std::move(mesh), nullptr, parent);
    go->transform()->localPosition = local;
    go->transform()->SetLocalEulerAngles({0, yaw, 0});
    go->GetComponent<engine::MeshRenderer>()->castShadows = castShadows;
    return go;
}

// The box is in the object's own space and turns with it, so put it on the object that carries the
// yaw.
void Solid(GameObject* go, Vector3 center, Vector3 size) {
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->center = center;
    box->size = size;
}

// Holds references to the world, manager, layout and look for the length of one Dress call. The
// steps find the objects built earlier by name, tag or manager reference and hang models on them,
// so the farm must be built first.
class WorldDresser {
public:
    WorldDresser(engine::World& w, GameManager& g, const FarmLayout& l, const FarmLook& k)
        : world(w), gm(g), layout(l), look(k) {}

    // Running this twice would add a second set of models, since the steps do not look for earlier
    // ones.
    void Dress() {
        SkyAndSun();
        Lens();
        Ground();
        Roads();
        Fields();
        Trees();
        Fences();
        Buildings();
        Machines();
        Ambience();
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLayout& layout;
    const FarmLook& look;

    void SkyAndSun() { DressSky(world, look); }

    void Lens() {
        // The camera goes on the object that already follows the vehicle; without a VehicleCamera,
        // no lens is set up here.
        auto* follow = world.FindObjectOfType<engine::VehicleCamera>();
        if (!follow) return;
        follow->lookHeight = look.lens.lookHeight;
        GameObject* go = follow->gameObject();
        go->tag = engine::Camera::MainCameraTag;
        auto* camera = go->AddComponent<engine::Camera>();
        camera->fieldOfView = look.lens.fieldOfView;
        camera->nearClipPlane = look.lens.nearClip;
        camera->farClipPlane = look.lens.farClip;
        camera->clearFlags = engine::CameraClearFlags::Skybox;
    }

    void Ground() {
        GameObject* ground = world.FindWithTag(tags::Terrain);
        if (!ground) return;
        // The meadow reaches past the fence to the hills, so the farm does not end at an edge.
        BuildMeadow(world, layout.groundSize * look.ground.meadowScale, look.ground, ground->transform());
        // Hung under the ground object, which is why Hills works in places relative to the
        // ground's centre.
        Hills(ground->transform());
    }

    void Hills(Transform* ground) {
        const auto& b = look.buildings;
        if (b.hills.empty()) return;
        engine::MeshBuilder hills;
        int i = 0;
        for (const HillLook& h : b.hills) {
            // Turns the hill's world place into one relative to the ground, and sinks the dome by
            // 15% of its height: a hill of height 20 has its middle at -3 and its top at 17, so
            // its rim is buried.
            const Vector3 at{h.center.x - layout.groundCenter.x, -h.height * 0.15f, h.center.y - layout.groundCenter.z};
            // The unit sphere is stretched to the hill's radius and height. Each one is turned 40
            // degrees further, so the coarse facets do not line up. The i++ here means the hash
            // below sees 1 for the first hill.
            hills.Push(at, engine::Quaternion::Euler(0, 40.f * static_cast<float>(i++), 0), {h.radius, h.height, h.radius});
            hills.Sphere({}, 1.f, 5, 9, Mix(b.hill, look.ground.grassVariation, Hash01(i, 3) * 0.5f), false);
            hills.Pop();
        }
        // All hills are one mesh, and it casts no shadows.
        Model(world, "Hills", hills.Build("Hills"), ground, {}, 0, false);
    }

    void Roads() {
        GameObject* roads = world.Find("Roads");
        if (!roads) return;
        // Road and object are paired by position, so the children of "Roads" must be in the
        // layout's order. The shorter of the two lists ends the loop.
        for (size_t i = 0; i < layout.roads.size() && i < static_cast<size_t>(roads->transform()->childCount()); ++i) {
            const StripLayout& r = layout.roads[i];
            engine::MeshBuilder b;
            // A gravel shoulder under a slightly narrower surface.
            const bool alongX = r.size.x > r.size.y;
            // Widened across the road but not along it, 0.8 on either side: a road of 100 by 8
            // gets a shoulder of 100 by 9.6. The shoulder's top is at 0.02 and the surface's at
            // 0.04, so the two do not flicker through each other.
            const Vector3 edge{r.size.x + (alongX ? 0.f : 1.6f), 0.04f, r.size.y + (alongX ? 1.6f : 0.f)};
            b.Box({0, 0.0f, 0}, edge, look.ground.roadEdge);
            b.Box({0, 0.02f, 0}, {r.size.x, 0.04f, r.size.y}, look.ground.road);
            Model(world, "Surface", b.Build(r.name), roads->transform()->GetChild(static_cast<int>(i)), {}, 0, false);
        }
    }

    void Fields() {
        GameObject* holder = world.Find("Fields");
        if (!holder) return;
        GameObject* edges = world.CreateGameObject("FieldEdges");
        for (const FieldLayout& f : layout.fields) {
            Transform* field = holder->transform()->Find(f.fieldName);
            GameObject* ground = field ? layout::FieldGroundOf(field->gameObject()) : nullptr;
            // A field that is not found, or has no ground, gets neither grass, rim nor sign.
            if (!ground) continue;
            Transform* tiles = ground->transform();
            const int count = tiles->childCount();
            // Takes the tiles to form a square grid: 16 tiles give a side of 4, so a field of 40
            // by 20 has tiles of 10 by 5. Rounding absorbs the float error of the root, and the
            // minimum of 1 avoids dividing by zero when there are no tiles.
            const int side = std::max(1, static_cast<int>(std::lround(std::sqrt(static_cast<float>(count)))));
            const Vector2 tile{f.size.x / static_cast<float>(side), f.size.y / static_cast<float>(side)};
            // One plane serves all tiles of the field, so it must not be edited for a single tile.
            MeshPtr plane = engine::MeshFactory::Plane(tile.x, tile.y, 4, 4);
            // Fresh grass until the fields give each tile the look of its status.
            auto material = GrassMaterial(std::max(tile.x, tile.y) / look.ground.grassTile);
            // GrassMaterial returns a new material on each call, so this tint stays within the
            // field, though its tiles share it.
            material->color = look.ground.fieldGrass;
            for (Transform* t : tiles->children()) {
                GameObject* go = t->gameObject();
                // Mesh and renderer are tested separately, and a tile that already has either
                // keeps it.
                if (!go->GetComponent<engine::MeshFilter>()) go->AddComponent<engine::MeshFilter>()->sharedMesh = plane;
                if (!go->GetComponent<engine::MeshRenderer>()) {
                    auto* r = go->AddComponent<engine::MeshRenderer>();
                    r->sharedMaterial = material;
                    r->castShadows = false;
                }
            }
            // A trodden earth rim around the field.
            engine::MeshBuilder b;
            // The strips along x are longer by one width at each end and so fill the corners. For
            // a field of 40 by 20 they are 43.2 long at z 10.8 and -10.8, and the other two are 20
            // long at x 20.8 and -20.8.
            const float w = 1.6f, h = 0.02f;
            b.Box({0, 0, f.size.y / 2 + w / 2}, {f.size.x + 2 * w, h, w}, look.ground.roadEdge);
            b.Box({0, 0, -f.size.y / 2 - w / 2}, {f.size.x + 2 * w, h, w}, look.ground.roadEdge);
            b.Box({f.size.x / 2 + w / 2, 0, 0}, {w, h, f.size.y}, look.ground.roadEdge);
            b.Box({-f.size.x / 2 - w / 2, 0, 0}, {w, h, f.size.y}, look.ground.roadEdge);
            // "FieldEdges" stays at the world's origin, so the field's centre serves directly as
            // the local place. Raised by half its thickness, the rim rests on height 0.
            Model(world, f.fieldName + "Edge", b.Build("Field edge"), edges->transform(), {f.center.x, 0.01f, f.center.y}, 0, false);
            GateSign(f, field);
        }
    }

    // The field's name on a board beside its gate, facing the lane the gate opens onto.
    void GateSign(const FieldLayout& f, Transform* field) {
        // The direction from the field's centre to its gate tells which side the gate is on; the
        // larger component decides, and a tie goes to z.
        const Vector2 out = f.entrance - f.center;
        const bool alongZ = std::fabs(out.y) >= std::fabs(out.x);
        const Vector3 outward = alongZ ? Vector3{0, 0, out.y >= 0 ? 1.f : -1.f} : Vector3{out.x >= 0 ? 1.f : -1.f, 0, 0};
        const Vector3 side = alongZ ? Vector3{1, 0, 0} : Vector3{0, 0, 1};
        // Nine units to one side of the gate and two back towards the field. With the centre at
        // (0, 0) and the gate at (0, 20), outward is +z and the sign stands at x 9, z 18.
        const Vector3 at = Vector3{f.entrance.x, 0, f.entrance.y} + side * 9.f - outward * 2.f;
        // The arguments are x then z, so a yaw of 0 faces +z, 90 faces +x and 180 faces -z.
        const float yaw = std::atan2(outward.x, outward.z) * engine::Mathf::Rad2Deg;
        std::string words = TaskLine::FieldLabel(f.fieldName);
        // The cast to unsigned char is needed because toupper is undefined for negative character
        // values.
        for (char& c : words) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const Color paper{0.97f, 0.95f, 0.86f, 1}, ink{0.16f, 0.30f, 0.14f, 1}, frame{0.22f, 0.42f, 0.2f, 1};
        // The letters keep their shape: the board is as wide as the name.
        const float textHeight = 0.72f;
        // Scales the text's columns by the height of one row: a name with five times as many
        // columns as rows gives a board text 3.6 wide.
        const float width = textHeight * static_cast<float>(engine::PixelFont::Columns(words)) / engine::PixelFont::kRows;

        engine::MeshBuilder board;
        // The posts are 2.2 high around y 1.1, so they stand on the ground.
        for (float x : {-width / 2 + 0.2f, width / 2 - 0.2f}) board.Box({x, 1.1f, 0}, {0.12f, 2.2f, 0.12f}, look.buildings.fenceWood);
        board.Box({0, 1.85f, 0}, {width + 0.16f, textHeight + 0.16f, 0.08f}, frame);
        // The sign hangs under the field object, so the field's centre is taken off its world
        // place.
        GameObject* sign = Child(world, "GateSign", field, at - Vector3{f.center.x, 0, f.center.y}, yaw);
        Model(world, "Board", board.Build("Gate sign"), sign->transform());
        // A quad's texture runs along its u side as seen from behind: the letters are laid in mirrored.
        engine::TexturePtr letters = engine::PixelFont::Render(words, ink, paper, 4);
        // Swaps pixels from both ends towards the middle, and so stops at half the width; going
        // the full width would swap them back. A middle column stays put.
        for (int y = 0; y < letters->height(); ++y)
            for (int x = 0; x < letters->width() / 2; ++x) {
                const Color a = letters->GetPixel(x, y), b = letters->GetPixel(letters->width() - 1 - x, y);
                letters->SetPixel(x, y, b);
                letters->SetPixel(letters->width() - 1 - x, y, a);
            }
        // Applied after the swap, so that the texture carries the mirrored pixels.
        letters->Apply();
        auto text = engine::MakeMaterial(Color::white(), letters);
        // Two quads make the name readable from both sides. The negative sign reverses the width
        // vector, which turns the second quad round. At 0.045 from the middle they lie just clear
        // of the board, whose half thickness is 0.04.
        for (float face : {1.f, -1.f}) {
            engine::MeshBuilder q;
            q.Quad({0, 1.85f, 0.045f * face}, {face * width / 2, 0, 0}, {0, textHeight / 2, 0}, Color::white());
            Models::Spawn(world, "Name", q.Build("Gate sign name"), text, sign->transform())->GetComponent<engine::MeshRenderer>()->castShadows = false;
        }
    }

    void Trees() {
        GameObject* trees = world.Find("Trees");
        if (!trees) return;
        const auto& b = look.buildings;
        // A few shared shapes, each tree one of them, turned its own way.
        std::vector<MeshPtr> shapes;
        // Two kinds, two sizes and each leaf colour: three colours make 12 shapes, shared by all
        // trees however many there are. Size 0 takes the least height and size 1 the greatest.
        for (int kind = 0; kind < 2; ++kind)
            for (size_t leaf = 0; leaf < b.leaves.size(); ++leaf)
                for (int size = 0; size < 2; ++size) {
                    const float h = engine::Mathf::Lerp(b.treeHeightMin, b.treeHeightMax, static_cast<float>(size));
                    shapes.push_back(Models::Tree(kind ? engine::TreeKind::Pine : engine::TreeKind::Round, h, b.leaves[leaf]));
                }
        int i = 0;
        for (Transform* t : trees->transform()->children()) {
            // The hash can be exactly 1, which would give an index one past the end; the remainder
            // brings it back to 0. The second arguments 7, 11 and 5 keep shape, scale and turn
            // from following one another.
            const size_t pick = static_cast<size_t>(Hash01(i, 7) * static_cast<float>(shapes.size())) % shapes.size();
            // Between 0.85 and 1.15, so a shape 10 high is drawn 8.5 to 11.5 high.
            const float scale = 0.85f + 0.3f * Hash01(i, 11);
            GameObject* m = Model(world, "Crown", shapes[pick], t, {}, 360.f * Hash01(i, 5));
            // Set on the drawn child, so the tree object itself keeps its own scale.
            m->transform()->localScale = {scale, scale, scale};
            ++i;
        }
    }

    void Fences() {
        GameObject* fences = world.Find("Fences");
        if (!fences) return;
        for (Transform* t : fences->transform()->children()) {
            auto* box = t->gameObject()->GetComponent<engine::BoxCollider>();
            if (!box) continue;
            // The drawn length is read from the collider's z size, so the rails match the stretch
            // that blocks the way.
            const float length = box->size.value().z;
            // Lowered by the object's own height to bring the rails to the ground, and moved back
            // half the length to centre them on the collider: a stretch of 20 starts at z -10.
            Model(world, "Rails", Models::Fence(length, look.buildings.fenceWood), t, {0, -t->localPosition.value().y, -length / 2});
        }
    }

    // A building behind a drive-in zone: its front faces along `yaw`, its back away from the zone.
    void Behind(GameObject* zone, Vector2 zoneSize, float yaw, MeshPtr mesh, Vector3 footprint) {
        const float rad = yaw * engine::Mathf::Deg2Rad;
        const Vector3 front{std::sin(rad), 0, std::cos(rad)};
        // Half the zone's extent in the direction of the front. This is exact for quarter turns:
        // at yaw 0 it is half of size.y, at 90 half of size.x.
        const float reach = std::fabs(front.x) * zoneSize.x / 2 + std::fabs(front.z) * zoneSize.y / 2;
        // Leaves a gap of 1.5 between the zone and the building. For a zone of 16 by 12 at yaw 0
        // and a footprint 6.8 deep: 6 + 3.4 + 1.5 = 10.9 back from the zone's centre.
        const float back = reach + footprint.z / 2 + 1.5f;
        GameObject* building = Child(world, "Building", zone->transform(), front * -back, yaw);
        // Solid and model share the turned "Building" object, so they stay aligned; the box is
        // raised by half its height to stand on the ground.
        Solid(building, {0, footprint.y / 2, 0}, footprint);
        Model(world, "Model", std::move(mesh), building->transform());
        // A concrete forecourt where the zone is.
        engine::MeshBuilder pad;
        // Hung on the zone rather than the building, so it keeps the zone's own axes and does not
        // turn with the yaw.
        pad.Box({0, 0, 0}, {zoneSize.x, 0.05f, zoneSize.y}, Color{0.62f, 0.61f, 0.58f, 1});
        Model(world, "Forecourt", pad.Build("Forecourt"), zone->transform(), {0, 0.02f, 0}, 0, false);
    }

    void Buildings() {
        const auto& b = look.buildings;
        if (GameObject* shops = world.Find("Shops")) {
            int i = 0;
            for (Transform* t : shops->transform()->children()) {
                // Shops are matched to the layout by order; a child beyond the list is treated as
                // a zone of 16 by 12.
                const Vector2 size = i < static_cast<int>(layout.shops.size()) ? layout.shops[static_cast<size_t>(i)].size : Vector2{16, 12};
                // The awning colours start again from the first when there are more shops than
                // colours.
                const Color awning = b.shopAwnings[static_cast<size_t>(i) % b.shopAwnings.size()];
                Behind(t->gameObject(), size, b.shopYaw, Models::Shop(b.shopWalls, awning), {8.4f, 5.4f, 6.8f});
                ++i;
            }
        }
        // The shed, the selling point and the machine shop are found under their names in the
        // layout, so those names must match the built objects; one not found is passed over.
        if (GameObject* shed = world.Find(layout.seedShed.name))
            Behind(shed, layout.seedShed.size, b.seedShedYaw, Models::Shed(b.shedWalls, b.shedRoof), {8.2f, 5.8f, 10.2f});
        if (GameObject* selling = world.Find(layout.sellingPoint.name)) Silos(selling);
        // The machine shop: a barn-red hall, told apart from the seed shops at a glance.
        if (GameObject* machineShop = world.Find(layout.machineShop.name))
            Behind(machineShop, layout.machineShop.size, b.shopYaw, Models::Shed(b.barnWalls, b.barnRoof), {8.2f, 5.8f, 10.2f});

        Farmhouse();
        HayBales();
        GameObject* barns = world.CreateGameObject("Barns");
        // One mesh for all barns; each has its own object and collider.
        MeshPtr barn = Models::Barn(b.barnWalls, b.barnRoof);
        for (const BarnLook& place : b.barns) {
            GameObject* go = Child(world, "Barn", barns->transform(), place.position, place.yaw);
            Solid(go, {0, 4.5f, 0}, {10.2f, 9.f, 14.2f});
            Model(world, "Model", barn, go->transform());
        }
    }

    // The farmer's house: whitewashed walls under a red gable, a porch, windows and a chimney.
    void Farmhouse() {
        // The house is laid out around its own origin with its front towards +z and the ground at
        // 0, then placed and turned as a whole further down.
        const auto& b = look.buildings;
        const Color white{0.96f, 0.96f, 0.94f, 1}, glass{0.45f, 0.62f, 0.72f, 1}, wood{0.45f, 0.30f, 0.20f, 1};
        engine::MeshBuilder m;
        m.Box({0, 0.15f, 0}, {9.4f, 0.3f, 7.4f}, Color{0.55f, 0.55f, 0.55f, 1});
        // The walls reach from 0.1 to 5.1, where the gable starts; their lower edge is hidden in
        // the 0.3 high plinth.
        m.Box({0, 2.6f, 0}, {9.f, 5.f, 7.f}, b.houseWalls);
        // The quarter turn makes the gable's width of 7 run along z and its length of 9 along x,
        // matching the walls.
        m.Push({}, engine::Quaternion::Euler(0, 90, 0));
        m.Gable({0, 5.1f, 0}, 7.f, 2.6f, 9.f, b.houseWalls);
        m.Pop();
        // Half the width (3.5) and the rise (2.6) give a slope of about 36.6 degrees and a length
        // of 4.36; 0.6 more makes the eaves overhang. A change to the gable's size must be
        // repeated here.
        const float slope = std::atan2(2.6f, 3.5f) * engine::Mathf::Rad2Deg, len = std::sqrt(3.5f * 3.5f + 2.6f * 2.6f) + 0.6f;
        for (float side : {-1.f, 1.f}) {
            // Each panel is centred near the middle of its slope, and the sign of side mirrors
            // both place and tilt.
            m.Push({0, 6.45f, side * 1.72f}, engine::Quaternion::Euler(side * slope, 0, 0));
            m.Box({}, {9.8f, 0.18f, len}, b.houseRoof);
            m.Pop();
        }
        m.Box({2.6f, 6.6f, 1.2f}, {0.7f, 2.2f, 0.7f}, Color{0.55f, 0.3f, 0.25f, 1});
        // The front wall ends at z 3.5, so a centre of 3.52 lets the door stand out by 0.05
        // instead of lying in the wall's plane.
        m.Box({0, 1.2f, 3.52f}, {1.2f, 2.3f, 0.06f}, wood);
        m.Box({0, 2.8f, 4.3f}, {3.4f, 0.15f, 1.6f}, b.houseRoof);
        for (float x : {-1.5f, 1.5f}) m.Box({x, 1.35f, 4.9f}, {0.15f, 2.7f, 0.15f}, white);
        for (float x : {-3.f, 3.f})
            for (float y : {1.7f, 3.9f}) {
                m.Box({x, y, 3.52f}, {1.4f, 1.2f, 0.06f}, white);
                // The glass is smaller than its white frame and 0.03 further out, so the frame
                // shows around it. The fifth window, over the door, is built the same way.
                m.Box({x, y, 3.55f}, {1.1f, 0.9f, 0.06f}, glass);
            }
        m.Box({0, 3.9f, 3.52f}, {1.4f, 1.2f, 0.06f}, white);
        m.Box({0, 3.9f, 3.55f}, {1.1f, 0.9f, 0.06f}, glass);
        GameObject* house = world.CreateGameObject("Farmhouse");
        house->transform()->SetPosition(b.farmhouse.position);
        house->transform()->SetLocalEulerAngles({0, b.farmhouse.yaw, 0});
        // Covers the plinth and walls up to z 3.7; the porch in front is drawn without a collider.
        Solid(house, {0, 3.5f, 0}, {9.4f, 7.f, 7.4f});
        Model(world, "Model", m.Build("Farmhouse"), house->transform());
    }

    // Round straw bales lying on their sides.
    void HayBales() {
        const auto& b = look.buildings;
        if (b.hayBales.empty()) return;
        engine::MeshBuilder bale;
        // The quarter turn about z lays the cylinder's axis along x, and the lift of 0.75, its
        // radius, sets it on the ground.
        bale.Push({0, 0.75f, 0}, engine::Quaternion::Euler(0, 0, 90));
        bale.Cylinder({}, 0.75f, 1.2f, 14, b.hay);
        // A darker core 0.02 longer than the bale shows by 0.01 at either end, leaving a lighter
        // ring around it.
        bale.Cylinder({}, 0.55f, 1.22f, 14, Color{b.hay.r * 0.85f, b.hay.g * 0.85f, b.hay.b * 0.8f, 1});
        bale.Pop();
        MeshPtr mesh = bale.Build("Hay bale");
        GameObject* bales = world.CreateGameObject("HayBales");
        int i = 0;
        for (const Vector2& at : b.hayBales) {
            GameObject* go = Child(world, "HayBale", bales->transform(), {at.x, 0, at.y}, 360.f * Hash01(i++, 9));
            // Follows the lying bale: 1.2 along its axis and 1.5 across. It turns with the bale,
            // as the yaw is on the same object.
            Solid(go, {0, 0.75f, 0}, {1.2f, 1.5f, 1.5f});
            Model(world, "Model", mesh, go->transform());
        }
    }

    // The selling point: a weighbridge where the harvester unloads and grain silos behind it.
    void Silos(GameObject* selling) {
        const Vector2 size = layout.sellingPoint.size;
        const float yaw = look.buildings.sellingPointYaw;
        engine::MeshBuilder bridge;
        bridge.Box({0, 0.06f, 0}, {size.x * 0.6f, 0.12f, size.y * 0.8f}, Color{0.45f, 0.46f, 0.48f, 1});
        // Six yellow marks along one edge, each half as long as its share of the bridge. With
        // size.y 15 the bridge is 12 long, so the marks are 1 long, 2 apart, and the first is
        // centred at -5. They rise 0.01 above the deck's top at 0.12.
        for (int i = 0; i < 6; ++i)
            bridge.Box({-size.x * 0.3f + 0.3f, 0.125f, -size.y * 0.4f + size.y * 0.8f * (static_cast<float>(i) + 0.5f) / 6},
                       {0.5f, 0.01f, size.y * 0.8f / 12}, Color{0.95f, 0.78f, 0.15f, 1});
        Model(world, "Weighbridge", bridge.Build("Weighbridge"), selling->transform(), {}, yaw, false);

        engine::MeshBuilder silo;
        const Color steel = look.buildings.silo;
        for (int i = 0; i < 3; ++i) {
            // Gives -6.5, 0 and 6.5. With a radius of 2.8 there is a gap of 0.9 between
            // neighbouring walls.
            const float x = (static_cast<float>(i) - 1.f) * 6.5f;
            silo.Cylinder({x, 6.f, 0}, 2.8f, 12.f, 20, steel);
            silo.Cone({x, 12.f, 0}, 3.f, 1.8f, 20, Color{steel.r * 0.8f, steel.g * 0.8f, steel.b * 0.8f, 1}, true);
            // Five bands at heights 2 to 10, 0.04 wider than the wall so that they show outside
            // it.
            for (int ring = 1; ring < 6; ++ring)
                silo.Cylinder({x, static_cast<float>(ring) * 2.f, 0}, 2.84f, 0.12f, 20, Color{steel.r * 0.7f, steel.g * 0.7f, steel.b * 0.7f, 1}, true, false);
        }
        silo.Box({0, 14.f, 0}, {14.f, 0.4f, 0.6f}, Color{0.35f, 0.35f, 0.38f, 1});
        const float rad = yaw * engine::Mathf::Deg2Rad;
        const Vector3 front{std::sin(rad), 0, std::cos(rad)};
        // Half the zone's extent towards the front, as in Behind, plus 5. The collider below is 6
        // deep, so 2 units stay free between it and the zone.
        const float back = std::fabs(front.x) * size.x / 2 + std::fabs(front.z) * size.y / 2 + 5.f;
        GameObject* silos = Child(world, "Silos", selling->transform(), front * -back, yaw);
        // One box for all three silos, so the gaps between them are closed to vehicles as well.
        Solid(silos, {0, 7, 0}, {19.5f, 14, 6});
        Model(world, "Model", silo.Build("Silos"), silos->transform());
    }

    void Machines() {
        const std::pair<JobToDo, engine::MachineKind> kinds[] = {{JobToDo::plowing, engine::MachineKind::Plough},
                                                                 {JobToDo::seeding, engine::MachineKind::Seeder},
                                                                 {JobToDo::spraying, engine::MachineKind::Sprayer},
                                                                 {JobToDo::selling, engine::MachineKind::Trolley}};
        // Each job's machine comes from the manager; a job without one is skipped.
        for (const auto& [job, kind] : kinds) {
            GameObject* machine = gm.MachineOf(job);
            if (!machine) continue;
            engine::VehicleStyle style;
            // Read with at, so each job that has a machine needs its own colour entry.
            style.body = look.buildings.machineBodies.at(job);
            GameObject* model = Models::TowedMachine(world, kind, style, "Model");
            model->transform()->SetParent(machine->transform(), false);
        }
    }

    void Ambience() {
        GameObject* sounds = gm.Sounds.get();
        if (!sounds) return;
        // Made on the first call and shared from then on by the sources that need it.
        static engine::AudioClipPtr wind = [] {
            auto clip = engine::AudioClip::Noise("Wind", 6.f, 0.3f, 0.97f, 7);
            clip->Normalize(0.5f);
            return clip;
        }();
        for (auto* source : sounds->GetComponentsInChildren<engine::AudioSource>(true)) {
            // A source with its own clip keeps it, while the volume is set on all of them.
            if (!source->clip) source->clip = wind;
            source->volume = look.sounds.ambienceVolume;
        }
    }
};

} // namespace

void DressSky(engine::World& world, const FarmLook& look) {
    using engine::RenderSettings;
    // These settings are static and not tied to the given world: a later call overwrites them for
    // whatever is drawn next. The sun, in contrast, is added to the world, so a second call on the
    // same world would add a second one.
    RenderSettings::fog = true;
    RenderSettings::fogMode = engine::FogMode::Linear;
    RenderSettings::fogColor = look.sky.fog;
    // Start and end distance belong to the linear mode chosen above.
    RenderSettings::fogStartDistance = look.sky.fogStart;
    RenderSettings::fogEndDistance = look.sky.fogEnd;
    RenderSettings::ambientSkyColor = look.sky.ambientSky;
    RenderSettings::ambientGroundColor = look.sky.ambientGround;
    RenderSettings::ambientIntensity = look.sky.ambientIntensity;
    RenderSettings::skyZenithColor = look.sky.zenith;
    RenderSettings::skyHorizonColor = look.sky.horizon;

    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform()->SetRotation(engine::Quaternion::Euler(look.sun.rotation));
    auto* light = sun->AddComponent<engine::Light>();
    light->color = look.sun.color;
    light->intensity = look.sun.intensity;
    light->shadows = engine::LightShadows::Soft;
    light->shadowStrength = look.sun.shadowStrength;
    light->shadowDistance = look.sun.shadowDistance;
}

// The material is new on each call, so callers may tint it freely; the texture behind it is
// shared. One repeat count serves both directions.
engine::MaterialPtr GrassMaterial(float repeat) {
    auto m = engine::MakeMaterial(Color::white(), GrassTexture());
    m->name = "Grass";
    m->mainTextureScale = {repeat, repeat};
    return m;
}

GameObject* BuildMeadow(engine::World& world, Vector2 size, const LandLook& look, Transform* parent) {
    const int n = look.segments;
    MeshPtr mesh = engine::MeshFactory::Plane(size.x, size.y, n, n, look.grass);
    // Meadow patches: two scales of soft noise between the grass and its variation.
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
        // Colour is set per vertex, so patches can be no finer than the plane's segments allow.
        const Vector3 p = mesh->vertices[i];
        // Broad patches of 60 units carry most of the weight and ones of 17 break up their
        // outlines. The weights add up to 1, so t stays within 0 to 1.
        const float t = 0.65f * Noise(p.x, p.z, 60, 1) + 0.35f * Noise(p.x, p.z, 17, 2);
        // Stretches the middle of the range: t below about 0.32 is plain grass, above about 0.77
        // full variation, and 0.5 gives 0.4.
        mesh->colors[i] = Mix(look.grass, look.grassVariation, std::clamp(t * 2.2f - 0.7f, 0.f, 1.f));
    }
    // Needed after writing to the colours directly, so that the change is noticed.
    mesh->MarkChanged();
    // Counted on the longer side: 400 by 200 with a grassTile of 4 gives 100 repeats.
    const float repeat = std::max(size.x, size.y) / look.grassTile;
    GameObject* drawn = Models::Spawn(world, "Meadow", mesh, GrassMaterial(repeat), parent);
    drawn->GetComponent<engine::MeshRenderer>()->castShadows = false;
    return drawn;
}

// Expects a farm already built from this same layout, as roads and shops are matched to it by
// order and fields by name.
void DressFarmWorld(engine::World& world, GameManager& gm, const FarmLayout& layout, const FarmLook& look) {
    WorldDresser(world, gm, layout, look).Dress();
}

} // namespace farm
