/*
 * Reads the look of the farm from farm_look.json into one FarmLook, refusing a bad value at the
 * entry that holds it. LoadFarmLook walks the file section by section, while the small helpers
 * above it carry the checks that several entries share. ReadUiStyles takes its list of names from
 * the caller, so it can serve other style tables as well. Once loaded, the interface code fetches
 * its styles by name through FarmLook::Style.
 */
#include "scenes/FarmLook.h"

#include "platform/ui/SpriteLibrary.h"

namespace farm {

// LoadFarmLook hands this list to ReadUiStyles, so a name added here needs an entry under "styles"
// in the data as well, or the load fails.
const std::vector<std::string> kFarmStyles{"panel", "title", "message", "button", "buttonText", "hudButton", "hudText",
                                           "box", "fill", "loading", "loadingBar", "control", "controlIcon"};

namespace {

// The failure text in LoadFarmLook spells out the same words, so a new kind has to be added in
// both places.
const char* const kControlKinds[] = {"gas", "brake", "left", "right", "gasPedal", "brakePedal", "steeringWheel"};

// The test is written as !(v >= 0) because a NaN makes each comparison false: it is refused here,
// while v < 0 would let it through. 0 itself passes, which lets fog start at the camera.
float NotNegative(const DataEntry& e) {
    const float v = e.Float();
    if (!(v >= 0)) e.Fail("expected a number, 0 or more");
    return v;
}

// One side at 0 or below is enough to refuse the whole size, so {2, 0, 4} fails.
engine::Vector3 PositiveSize(const DataEntry& e) {
    const engine::Vector3 v = e.Vec3();
    if (!(v.x > 0 && v.y > 0 && v.z > 0)) e.Fail("expected 3 numbers above 0");
    return v;
}

// Keeps the order of the file. An empty list is refused so that code repeating a short list, as
// with shopAwnings, has at least one colour to repeat.
std::vector<engine::Color> Colours(const DataEntry& e) {
    std::vector<engine::Color> out;
    for (size_t i = 0; i < e.size(); ++i) out.push_back(e[i].Colour());
    if (out.empty()) e.Fail("expected at least one colour");
    return out;
}

// Tractor and harvester share this reader, so both need the full set of entries. It replaces each
// default of RigLook. The centres and the seat are offsets and may be negative, unlike the sizes
// and forces.
RigLook ReadRig(const DataEntry& e) {
    RigLook r;
    r.colliderCenter = e["colliderCenter"].Vec3();
    r.colliderSize = PositiveSize(e["colliderSize"]);
    r.centerOfMass = e["centerOfMass"].Vec3();
    r.suspensionRestLength = e["suspensionRestLength"].FloatAbove0();
    r.suspensionStiffness = e["suspensionStiffness"].FloatAbove0();
    r.suspensionDamping = e["suspensionDamping"].FloatAbove0();
    r.tyreGrip = e["tyreGrip"].FloatAbove0();
    r.engineTorque = e["engineTorque"].FloatAbove0();
    r.brakeForce = e["brakeForce"].FloatAbove0();
    r.maxSteerAngle = e["maxSteerAngle"].FloatAbove0();
    r.seat = e["seat"].Vec3();
    return r;
}

} // namespace

// Walks the required names and not the entries found, so a style in the data that is not in the
// list is left out of the result. A name listed twice is read twice and stored once.
std::map<std::string, UiStyle> ReadUiStyles(const DataEntry& styles, const std::vector<std::string>& required) {
    std::map<std::string, UiStyle> out;
    for (const std::string& name : required) {
        const DataEntry e = styles[name];
        UiStyle s;
        s.sprite = e["sprite"].Text();
        // The picture is looked up now so that a misspelt name stops the load, not the later
        // building of the interface. An empty name skips the lookup, since it stands for a plain
        // block.
        if (!s.sprite.empty() && !engine::SpriteLibrary::Has(s.sprite))
            e["sprite"].Fail("expected a picture of the sprite library, such as \"panel\", or \"\"");
        s.color = e["color"].Colour();
        s.textColor = e["textColor"].Colour();
        s.fontSize = e["fontSize"].Int();
        if (s.fontSize < 8 || s.fontSize > 120) e["fontSize"].Fail("expected a type size from 8 to 120");
        s.bold = e["bold"].Bool();
        s.shadow = e["shadow"].Bool();
        out[name] = s;
    }
    return out;
}

FarmLook LoadFarmLook() { return LoadFarmLook(DataFile("farm_look.json")); }

// The first bad entry ends the load by throwing, and the half-filled look is a local that goes
// with it, so a caller gets a complete FarmLook or none.
FarmLook LoadFarmLook(const DataFile& file) {
    const DataEntry root = file.root();
    FarmLook k;

    const DataEntry sky = root["sky"];
    k.sky.zenith = sky["zenith"].Colour();
    k.sky.horizon = sky["horizon"].Colour();
    k.sky.ambientSky = sky["ambientSky"].Colour();
    k.sky.ambientGround = sky["ambientGround"].Colour();
    k.sky.ambientIntensity = NotNegative(sky["ambientIntensity"]);
    k.sky.fog = sky["fog"].Colour();
    k.sky.fogStart = NotNegative(sky["fogStart"]);
    k.sky.fogEnd = sky["fogEnd"].FloatAbove0();
    // Equal distances are refused too: a start of 60 with an end of 60 fails, and an end of 61
    // passes.
    if (k.sky.fogEnd <= k.sky.fogStart) sky["fogEnd"].Fail("expected a distance beyond fogStart");

    const DataEntry sun = root["sun"];
    k.sun.rotation = sun["rotation"].Vec3();
    k.sun.color = sun["color"].Colour();
    k.sun.intensity = NotNegative(sun["intensity"]);
    k.sun.shadowStrength = sun["shadowStrength"].Float();
    if (!(k.sun.shadowStrength >= 0 && k.sun.shadowStrength <= 1)) sun["shadowStrength"].Fail("expected 0 to 1");
    k.sun.shadowDistance = sun["shadowDistance"].FloatAbove0();

    const DataEntry lens = root["camera"];
    k.lens.fieldOfView = lens["fieldOfView"].Float();
    if (!(k.lens.fieldOfView >= 10 && k.lens.fieldOfView <= 120)) lens["fieldOfView"].Fail("expected 10 to 120 degrees");
    k.lens.nearClip = lens["nearClip"].FloatAbove0();
    k.lens.farClip = lens["farClip"].FloatAbove0();
    // A perspective projection divides by the distance between the two planes, so they may not
    // coincide.
    if (k.lens.farClip <= k.lens.nearClip) lens["farClip"].Fail("expected a distance beyond nearClip");
    k.lens.lookHeight = lens["lookHeight"].Float();

    const DataEntry ground = root["ground"];
    k.ground.grass = ground["grass"].Colour();
    k.ground.grassVariation = ground["grassVariation"].Colour();
    k.ground.road = ground["road"].Colour();
    k.ground.roadEdge = ground["roadEdge"].Colour();
    k.ground.fieldGrass = ground["fieldGrass"].Colour();
    k.ground.segments = ground["segments"].Int();
    if (k.ground.segments < 1 || k.ground.segments > 400) ground["segments"].Fail("expected 1 to 400");
    k.ground.grassTile = ground["grassTile"].FloatAbove0();
    k.ground.meadowScale = ground["meadowScale"].Float();
    if (!(k.ground.meadowScale >= 1 && k.ground.meadowScale <= 8)) ground["meadowScale"].Fail("expected 1 to 8");

    const DataEntry b = root["buildings"];
    // Barns, hay bales and hills may be empty lists, unlike the colour lists read through Colours.
    for (size_t i = 0; i < b["barns"].size(); ++i)
        k.buildings.barns.push_back({b["barns"][i]["position"].Vec3(), b["barns"][i]["yaw"].Float()});
    k.buildings.farmhouse = {b["farmhouse"]["position"].Vec3(), b["farmhouse"]["yaw"].Float()};
    for (size_t i = 0; i < b["hayBales"].size(); ++i) k.buildings.hayBales.push_back(b["hayBales"][i].Vec2());
    for (size_t i = 0; i < b["hills"].size(); ++i) {
        const DataEntry h = b["hills"][i];
        k.buildings.hills.push_back({h["center"].Vec2(), h["radius"].FloatAbove0(), h["height"].FloatAbove0()});
    }
    k.buildings.houseWalls = b["houseWalls"].Colour();
    k.buildings.houseRoof = b["houseRoof"].Colour();
    k.buildings.hay = b["hay"].Colour();
    k.buildings.hill = b["hill"].Colour();
    k.buildings.shopAwnings = Colours(b["shopAwnings"]);
    k.buildings.shopYaw = b["shopYaw"].Float();
    k.buildings.seedShedYaw = b["seedShedYaw"].Float();
    k.buildings.sellingPointYaw = b["sellingPointYaw"].Float();
    k.buildings.barnWalls = b["barnWalls"].Colour();
    k.buildings.barnRoof = b["barnRoof"].Colour();
    k.buildings.shedWalls = b["shedWalls"].Colour();
    k.buildings.shedRoof = b["shedRoof"].Colour();
    k.buildings.shopWalls = b["shopWalls"].Colour();
    k.buildings.silo = b["silo"].Colour();
    k.buildings.fenceWood = b["fenceWood"].Colour();
    // The keys in the data are the words JobName gives for these four jobs, so changing its
    // wording means changing the file too.
    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::selling})
        k.buildings.machineBodies[job] = b["machineBodies"][std::string(JobName(job))].Colour();
    k.buildings.leaves = Colours(b["leaves"]);
    k.buildings.treeHeightMin = b["treeHeightMin"].FloatAbove0();
    k.buildings.treeHeightMax = b["treeHeightMax"].FloatAbove0();
    // Equal heights are allowed and give trees of a single height.
    if (k.buildings.treeHeightMax < k.buildings.treeHeightMin) b["treeHeightMax"].Fail("expected a height not below treeHeightMin");

    k.tractorRig = ReadRig(root["rigs"]["tractor"]);
    k.harvesterRig = ReadRig(root["rigs"]["harvester"]);
    k.driverShirts = Colours(root["driverShirts"]);

    const DataEntry layouts = root["controls"];
    // A layout is found by its position in this list, so the order in the file matters as much as
    // the count.
    if (layouts.size() != 4) layouts.Fail("expected 4 layouts, one for each ControlID");
    for (size_t i = 0; i < layouts.size(); ++i) {
        std::vector<ControlLook> layout;
        for (size_t c = 0; c < layouts[i].size(); ++c) {
            const DataEntry e = layouts[i][c];
            ControlLook control;
            control.kind = e["kind"].Text();
            bool known = false;
            // Comparing a std::string with a char pointer compares the text, not the address.
            for (const char* kind : kControlKinds) known |= control.kind == kind;
            if (!known) e["kind"].Fail("expected gas, brake, left, right, gasPedal, brakePedal or steeringWheel");
            control.rect = {e["anchor"].Vec2(), e["position"].Vec2(), e["size"].Vec2Above0()};
            layout.push_back(control);
        }
        // A layout without any controls is accepted; it still takes its place, so the later ones
        // keep their numbers.
        k.controlLayouts.push_back(layout);
    }

    const DataEntry sounds = root["sounds"];
    k.sounds.engineVolume = NotNegative(sounds["engineVolume"]);
    k.sounds.engineHearingDistance = sounds["engineHearingDistance"].FloatAbove0();
    k.sounds.ambienceVolume = NotNegative(sounds["ambienceVolume"]);
    k.sounds.panelVolume = NotNegative(sounds["panelVolume"]);

    k.styles = ReadUiStyles(root["styles"], kFarmStyles);
    return k;
}

// The reference points into the styles map and holds as long as this FarmLook does. The names in
// kFarmStyles are found in any look that LoadFarmLook returned; another name throws.
const UiStyle& FarmLook::Style(const std::string& name) const {
    auto it = styles.find(name);
    if (it == styles.end()) throw DataError("data/farm_look.json: styles." + name + ": missing");
    return it->second;
}

} // namespace farm
