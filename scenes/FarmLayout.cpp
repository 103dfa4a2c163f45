/*
 * Turns farm.json into a FarmLayout, checking values as they are read, so that the rest of the
 * game can use the layout without checking again. A bad value ends the load through
 * DataEntry::Fail, and the code after each such check counts on Fail not returning. Shared values
 * come before what depends on them: the field part spacing before the fields, the driving limits
 * before the vehicles. Afterwards Machine and Rect look entries up and throw when there is none,
 * while Label answers with an empty text.
 */
#include "scenes/FarmLayout.h"

#include <cmath>
#include <set>

namespace farm {

// The loader reads a rectangle for each of these names, so a name added here also needs an entry
// under interface.rects. Rectangles in the file under other names are not loaded, and Rect throws
// for them.
const std::vector<std::string> kFarmInterfaceElements{
    "TractorControls", "SwitchingButton", "SwitchTractorImage", "SwitchHarviImage", "JobProgressBox",
    "JobPercentSlider", "JobPerText", "TimeBox", "TimeLeftText", "DetachButton", "plowingButton", "seedingButton",
    "sprayingButton", "harvestingButton", "trolleyButton", "PauseButton", "SeedRatesButton", "RescueButton",
    "FreeCoinsButton", "PausePanel", "ResumeButton", "PauseHomeButton", "SeedsPanel", "CloseSeedsButton",
    "FieldPopUpStatus", "ClosePopUpButton", "NoInternetPanel", "CloseNoInternetButton", "GameWinPanel",
    "DoubleRewardButton", "WinNextJobButton", "WinHomeButton", "GameOverPanel", "FailNextJobButton",
    "FailHomeButton", "RescuePanel", "RescueCurrentButton", "RescueAllButton", "CloseRescueButton", "LoadingImage",
    "LoadingSlider", "ProfileStats", "ProfileSelectionPanel", "PopUpTitle", "PopUpMessage"};

// A subset of the list above, read from interface.labels. For an element not listed here Label
// returns an empty text, whatever the file holds.
const std::vector<std::string> kFarmCaptionedElements{
    "SwitchingButton", "DetachButton", "plowingButton", "seedingButton", "sprayingButton", "harvestingButton",
    "trolleyButton", "PauseButton", "SeedRatesButton", "RescueButton", "FreeCoinsButton", "PausePanel",
    "ResumeButton", "PauseHomeButton", "SeedsPanel", "CloseSeedsButton", "ClosePopUpButton",
    "CloseNoInternetButton", "GameWinPanel", "DoubleRewardButton", "WinNextJobButton", "WinHomeButton",
    "GameOverPanel", "FailNextJobButton", "FailHomeButton", "RescuePanel", "RescueCurrentButton",
    "RescueAllButton", "CloseRescueButton", "LoadingImage", "ProfileStats", "ProfileSelectionPanel"};

namespace {

// The message in LoadFarmLayout spells this number out, so the two have to change together.
constexpr double kMaxFieldParts = 10000;


// Names become object names, store keys ("CurrentStatus" + fieldName) and parts of log lines.
constexpr size_t kMaxNameBytes = 64;

// Returns the text unchanged once it passes. The limit is in bytes, so a name with letters of
// several bytes each reaches it with fewer than 64 letters.
std::string Name(const DataEntry& e) {
    std::string s = e.Text();
    if (s.empty()) e.Fail("expected a name, not an empty text");
    if (s.size() > kMaxNameBytes) e.Fail("expected a name of at most " + std::to_string(kMaxNameBytes) + " bytes");
    // Unsigned matters here: as signed chars the bytes of non-English letters would be negative,
    // fall below 0x20 and be refused.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) e.Fail("expected a name without control characters");
    return s;
}

// The values are matched to PlaceLayout's members by position, so this order must follow their
// declaration.
PlaceLayout ReadPlace(const DataEntry& e) {
    return {Name(e["name"]), e["position"].Vec3(), e["size"].Vec2Above0()};
}

// Reads what tractors and the harvester have in common. The object name starts out equal to the
// name, and the harvester replaces it; the shared driving values come later from the drives
// lambda.
VehicleLayout ReadVehicle(const DataEntry& e) {
    VehicleLayout v;
    v.name = Name(e["name"]);
    v.objectName = v.name;
    v.position = e["position"].Vec3();
    v.yaw = e["yaw"].Float();
    v.topSpeed = e["topSpeed"].FloatAbove0();
    v.mass = e["mass"].FloatAbove0();
    return v;
}

// Position may be negative, as offsets from the anchor can be, while both sides of the size must
// be above 0.
RectLayout ReadRect(const DataEntry& e) { return {e["anchor"].Vec2(), e["position"].Vec2(), e["size"].Vec2Above0()}; }

} // namespace

FarmLayout LoadFarmLayout() { return LoadFarmLayout(DataFile("farm.json")); }

// The layout is built in a local and returned at the end, so a failed load does not hand out a
// half-filled one.
FarmLayout LoadFarmLayout(const DataFile& file) {
    const DataEntry root = file.root();
    FarmLayout f;

    f.groundCenter = root["ground"]["center"].Vec3();
    f.groundSize = root["ground"]["size"].Vec2Above0();
    f.savedPlaceReach = root["ground"]["savedPlaceReach"].FloatAbove0();
    for (size_t i = 0; i < root["roads"].size(); ++i) {
        DataEntry r = root["roads"][i];
        f.roads.push_back({Name(r["name"]), r["center"].Vec2(), r["size"].Vec2Above0()});
    }

    // Read before the fields because their part count divides by it; FloatAbove0 rules out a
    // division by zero.
    f.fieldPartSpacing = root["fieldPartSpacing"].FloatAbove0();
    const DataEntry fields = root["fields"];
    if (fields.size() == 0) fields.Fail("expected at least one field");
    std::set<std::string> fieldNames;
    for (size_t i = 0; i < fields.size(); ++i) {
        DataEntry e = fields[i];
        FieldLayout fl;
        fl.fieldName = Name(e["fieldName"]);
        // The name is part of the key a field's state is stored under, so two fields with one name
        // would share their saved state.
        if (!fieldNames.insert(fl.fieldName).second) e["fieldName"].Fail("\"" + fl.fieldName + "\" is used twice");
        fl.center = e["center"].Vec2();
        fl.size = e["size"].Vec2Above0();
        // One field part per fieldPartSpacing square, each an object with its own trigger.
        const double parts = std::floor(fl.size.x / f.fieldPartSpacing) * std::floor(fl.size.y / f.fieldPartSpacing);
        // Whole parts are counted along each side: a 105 by 60 field at spacing 4 gives 26 times
        // 15, or 390. Without the limit a small spacing or a large size could create a huge number
        // of objects.
        if (parts > kMaxFieldParts)
            e["size"].Fail("expected at most 10000 field parts (size / fieldPartSpacing, across times along)");
        auto status = StatusFromName(e["status"].Text());
        // The optional is read right after this, so an unknown name has to stop here. The crop and
        // the machine's job follow the same pattern.
        if (!status) e["status"].Fail("expected a field status such as \"fresh\"");
        fl.status = *status;
        auto crop = CropFromName(e["crop"].Text());
        if (!crop) e["crop"].Fail("expected a crop: corn, sunflower, cotton, sugarcane, rice or wheat");
        fl.crop = *crop;
        fl.entrance = e["entrance"].Vec2();
        auto times = e["timeForJobs"].Ints(4);
        for (size_t k = 0; k < 4; ++k) {
            // Fails on the single entry, so the message points to the wrong number rather than to
            // the whole list.
            if (times[k] <= 0) e["timeForJobs"][k].Fail("expected seconds above 0");
            fl.timeForJobs[k] = times[k];
        }
        f.fields.push_back(fl);
    }

    // Driving shared by every vehicle: the reverse limit and the righting of a tipped one.
    const DataEntry driving = root["driving"];
    const float reverseTopSpeed = driving["reverseTopSpeed"].FloatAbove0();
    const float rightingSeconds = driving["rightingSeconds"].FloatAbove0();
    const float rightingLift = driving["rightingLift"].FloatAbove0();
    // Smooth drawing of driven vehicles and the machines they pull; off when not given.
    const bool interpolate = driving.Has("interpolate") && driving["interpolate"].Bool();
    f.interpolateMachines = interpolate;
    // Copies the shared values into one vehicle. It must run after ReadVehicle, whose result
    // replaces the whole VehicleLayout.
    auto drives = [&](VehicleLayout& v) {
        v.interpolate = interpolate;
        v.reverseTopSpeed = reverseTopSpeed;
        v.rightingSeconds = rightingSeconds;
        v.rightingLift = rightingLift;
    };
    const DataEntry tractors = root["tractors"];
    // The count is fixed because the machines below list one hitch position per tractor. The 6 in
    // this message and in the hitch message has to follow TractorCount.
    if (tractors.size() != FarmLayout::TractorCount) tractors.Fail("expected exactly 6 tractors");
    for (size_t i = 0; i < tractors.size(); ++i) {
        VehicleLayout t = ReadVehicle(tractors[i]);
        t.color = tractors[i]["color"].Colour();
        drives(t);
        f.tractors.push_back(t);
    }

    const DataEntry h = root["harvester"];
    f.harvester = ReadVehicle(h);
    // Replaces the object name that ReadVehicle copied from the name.
    f.harvester.objectName = Name(h["objectName"]);
    drives(f.harvester);
    f.harvester.unlocked = h["unlocked"].Bool();
    f.harvester.cameraDistance = h["cameraDistance"].FloatAbove0();
    f.harvester.cameraHeight = h["cameraHeight"].FloatAbove0();

    const DataEntry machines = root["machines"];
    // Collects the jobs already taken, first to refuse a second machine for one job and then to
    // see that none is lacking.
    std::set<JobToDo> jobs;
    for (size_t i = 0; i < machines.size(); ++i) {
        DataEntry e = machines[i];
        MachineLayout m;
        m.name = Name(e["name"]);
        m.objectName = Name(e["objectName"]);
        auto job = JobFromName(e["job"].Text());
        // Harvesting is refused because the harvester is a vehicle of its own, read above, and not
        // a towed machine.
        if (!job || *job == JobToDo::harvesting)
            e["job"].Fail("expected a towed machine's job: plowing, seeding, spraying or selling");
        if (!jobs.insert(*job).second) e["job"].Fail("a second machine for this job");
        m.job = *job;
        m.home = e["home"].Vec3();
        m.homeRotation = e["homeRotation"].Vec3();
        m.unlocked = e["unlocked"].Bool();
        m.cameraDistance = e["cameraDistance"].FloatAbove0();
        m.cameraHeight = e["cameraHeight"].FloatAbove0();
        DataEntry hitch = e["hitch"];
        if (hitch.size() != FarmLayout::TractorCount) hitch.Fail("expected one hitch position for each of the 6 tractors");
        // The index is the tractor's: hitch[2] belongs to tractors[2], so reordering the tractors
        // in the file means reordering each machine's list as well.
        for (size_t k = 0; k < hitch.size(); ++k) m.hitch.push_back(hitch[k].Vec3());
        f.machines.push_back(m);
    }
    // Repeats and harvesting were refused in the loop, so four distinct jobs mean that each towed
    // machine is present.
    if (jobs.size() != 4) machines.Fail("expected the plough, seeder, sprayer and trolley (plowing, seeding, spraying, selling)");

    for (size_t i = 0; i < root["shops"].size(); ++i) f.shops.push_back(ReadPlace(root["shops"][i]));
    if (f.shops.empty()) root["shops"].Fail("expected at least one shop");
    f.sellingPoint = ReadPlace(root["sellingPoint"]);
    f.sellingSideOffset = root["sellingPoint"]["sideOffset"].FloatAbove0();
    f.seedShed = ReadPlace(root["seedShed"]);
    f.machineShop = ReadPlace(root["machineShop"]);

    const DataEntry prices = root["prices"];
    f.minPrice = prices["MinPrice"].Int();
    f.maxPrice = prices["MaxPrice"].Int();
    // Checked before MaxPrice, so that a passing MaxPrice is 0 or more as well. Equal prices are
    // allowed and give a range of one value.
    if (f.minPrice < 0) prices["MinPrice"].Fail("expected a price of 0 or more");
    if (f.maxPrice < f.minPrice) prices["MaxPrice"].Fail("expected a price not below MinPrice");
    f.priceRedrawSeconds = prices["redrawSeconds"].Int();
    if (f.priceRedrawSeconds <= 0) prices["redrawSeconds"].Fail("expected seconds above 0");

    f.rescuePosition = root["rescue"]["position"].Vec3();
    f.rescueRotation = root["rescue"]["rotation"].Vec3();
    f.rescueTopSpeed = root["rescue"]["topSpeed"].FloatAbove0();
    f.savePlaceSeconds = root["savePlace"]["everySeconds"].FloatAbove0();
    f.savePlaceAfterDetachSeconds = root["savePlace"]["afterDetachSeconds"].FloatAbove0();
    f.cameraDistance = root["camera"]["distance"].FloatAbove0();
    f.cameraHeight = root["camera"]["height"].FloatAbove0();

    for (size_t i = 0; i < root["fences"].size(); ++i)
        f.fences.push_back({root["fences"][i]["from"].Vec2(), root["fences"][i]["to"].Vec2()});
    for (size_t i = 0; i < root["trees"].size(); ++i) f.trees.push_back(root["trees"][i].Vec2());

    const DataEntry ui = root["interface"];
    f.referenceResolution = ui["referenceResolution"].Vec2Above0();
    f.jobOnColor = ui["jobOnColor"].Colour();
    f.jobOffColor = ui["jobOffColor"].Colour();
    // Goes through the lists and not through the file, so a lacking element shows up at load
    // rather than when the interface is built.
    for (const std::string& name : kFarmInterfaceElements) f.rects[name] = ReadRect(ui["rects"][name]);
    for (const std::string& name : kFarmCaptionedElements) f.labels[name] = ui["labels"][name].Text();
    return f;
}

// Returns a reference into machines, good as long as the layout lives and the list is unchanged. A
// loaded layout has a machine for the four towed jobs; asking for harvesting throws.
const MachineLayout& FarmLayout::Machine(JobToDo job) const {
    for (const auto& m : machines)
        if (m.job == job) return m;
    throw DataError("data/farm.json: machines: no machine for " + std::string(JobName(job)));
}

// The reference points into rects and lives as long as that entry. Callers need no null check,
// since an unknown element throws.
const RectLayout& FarmLayout::Rect(const std::string& element) const {
    auto it = rects.find(element);
    if (it == rects.end()) throw DataError("data/farm.json: interface.rects." + element + ": missing");
    return it->second;
}

// Uses find rather than operator[], which would add an empty entry and could not be called on a
// const layout.
std::string FarmLayout::Label(const std::string& element) const {
    auto it = labels.find(element);
    return it == labels.end() ? std::string() : it->second;
}

} // namespace farm
