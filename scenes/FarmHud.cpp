/*
 * Reads the driving screen's settings from hud.json into HudData and builds its read-outs: wallet,
 * task line, attach notice, price countdown, board balances and reversing view. LoadHudData checks
 * values as it reads them, and BuildFarmHud runs a HudBuilder inside world.Build. The builder
 * creates new boxes and also changes what is already there: it moves the shop countdown, restyles
 * the price board's balances and sets up the vehicles' attach zones and camera. The driving
 * controls, vehicles and fields must therefore be in the GameManager first.
 */
#include "scenes/FarmHud.h"

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/HudNotice.h"
#include "farm/gameplay/TaskLine.h"
#include "farm/machinery/AttachMachine.h"
#include "farm/machinery/ReversingLook.h"
#include "farm/market/WalletHud.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmInterfaceLook.h"
#include "scenes/FarmUiKit.h"

namespace farm {

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;

namespace {

// TimeForShops is listed although it is not created here, because PriceCountdown looks up its
// rectangle in the sheet.
const std::vector<std::string> kElements{"Wallet",   "CashRow",        "GoldRow",      "SilverRow",  "WalletIcon",
                                         "WalletAmount", "WalletChange", "TaskLine",     "TaskText",   "AttachedNotice",
                                         "AttachedText", "PricesChip",   "PricesCaption", "TimeForShops"};

float Seconds(const DataEntry& e) {
    const float s = e.FloatAbove0();
    // The limit is inclusive: 60 passes and 61 is refused. FloatAbove0 has already turned away
    // zero and negative values.
    if (s > 60) e.Fail("expected at most 60 seconds");
    return s;
}

std::array<std::string, 5> ByJob(const DataEntry& e) {
    std::array<std::string, 5> out;
    // Each text is stored at its job's enum value, so the order of this list does not matter, but
    // the five values must stay within 0 to 4, the size of the array. JobName gives the key in the
    // file, so changing its result also changes which key is read.
    for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::harvesting, JobToDo::selling})
        out[static_cast<size_t>(job)] = e[std::string(JobName(job))].Text();
    return out;
}

} // namespace

// The temporary DataFile lives until the inner call returns, which covers the entries that point
// into it.
HudData LoadHudData() { return LoadHudData(DataFile("hud.json")); }

HudData LoadHudData(const DataFile& file) {
    const DataEntry root = file.root();
    HudData d;
    d.sheet = ReadUiSheet(root["interface"], kElements, {"PricesCaption"});
    const DataEntry w = root["wallet"];
    d.changeSeconds = Seconds(w["changeSeconds"]);
    d.cash = w["cash"].Colour();
    d.gold = w["gold"].Colour();
    d.silver = w["silver"].Colour();
    d.gain = w["gain"].Colour();
    d.spend = w["spend"].Colour();
    const DataEntry t = root["task"];
    // This list, toField and switchTo must each hold a text for all five jobs; one missing job
    // stops the load.
    d.jobVerbs = ByJob(t["jobs"]);
    d.hitchStep = t["hitch"].Text();
    d.fieldSteps = ByJob(t["toField"]);
    d.otherSteps = ByJob(t["switchTo"]);
    d.waitStep = t["wait"].Text();
    d.doneStep = t["done"].Text();
    const DataEntry a = root["attached"];
    d.attachedText = a["text"].Text();
    d.attachedSeconds = Seconds(a["seconds"]);
    const DataEntry r = root["reversing"];
    d.reverseRange = r["range"].FloatAbove0();
    d.reverseSlowSpeed = r["slowSpeed"].FloatAbove0();
    d.reverseHoldSeconds = Seconds(r["holdSeconds"]);
    d.behindDistance = r["distance"].FloatAbove0();
    d.behindHeight = r["height"].FloatAbove0();
    d.behindFocus = r["focusBehind"].FloatAbove0();
    d.behindEase = r["easePerSecond"].FloatAbove0();
    return d;
}

namespace {

// Does the building for one call. It keeps references to the world, manager, look and settings,
// and sheet refers into hud, so it must not outlive them. canvas is null until Build sets it, so
// the part methods depend on Build having started.
class HudBuilder {
public:
    HudBuilder(engine::World& w, GameManager& g, const FarmLook& l, const HudData& h)
        : world(w), gm(g), look(l), hud(h), sheet(h.sheet) {}

    void Build() {
        // The canvas is whatever the driving controls sit on. Without controls or a parent there
        // is nowhere to place the read-outs, and the build stops before making any.
        canvas = gm.TractorControls ? gm.TractorControls->transform()->parent() : nullptr;
        if (!canvas) throw DataError("farm scene: no driving screen to put the wallet on");
        Wallet();
        Task();
        Attached();
        PriceCountdown();
        BoardBalances();
        Reversing();
        // Under every panel: a panel opened over the driving screen covers its read-outs, the corner
        // minimap and the map button. The full-screen map (with its button) goes right above them.
        Transform* controls = gm.TractorControls->transform();
        // Ends as the sibling index of the driving controls, the point after which the read-outs
        // are placed.
        int at = 0;
        while (at < canvas->childCount() && canvas->GetChild(at) != controls) ++at;
        // With the controls at index 3 and all six names found, they are given 4 to 9 in this
        // order. A name that is not found uses up no index.
        for (const char* name : {"Wallet", "TaskLine", "AttachedNotice", "PricesChip", "CornerMap", "MapRoot"})
            if (Transform* t = canvas->Find(name)) t->SetSiblingIndex(++at);
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLook& look;
    const HudData& hud;
    const UiSheet& sheet;
    Transform* canvas = nullptr;

    GameObject* Box(const std::string& name, Transform* parent) {
        GameObject* go = UiObject(world, sheet, name, parent);
        auto* image = go->AddComponent<engine::Image>();
        StyleImage(image, look.Style("box"));
        // Set after the styling, so the box does not catch pointer presses meant for the controls.
        image->raycastTarget = false;
        return go;
    }
    engine::Text* Text(const std::string& name, Transform* parent, const std::string& style, TextAnchor align) {
        auto* text = UiObject(world, sheet, name, parent)->AddComponent<engine::Text>();
        StyleText(text, look.Style(style), align);
        return text;
    }

    void Wallet() {
        GameObject* box = Box("Wallet", canvas);
        auto* wallet = box->AddComponent<WalletHud>();
        wallet->ChangeSeconds = hud.changeSeconds;
        wallet->GainColor = hud.gain;
        wallet->SpendColor = hud.spend;
        struct Row {
            const char* name;
            Currency currency;
            const char* sprite;
            engine::Color colour;
        };
        // Gold and silver share the coin picture, so only the colour tells them apart.
        const Row rows[] = {{"CashRow", Currency::Cash, "note", hud.cash},
                            {"GoldRow", Currency::GC, "coin", hud.gold},
                            {"SilverRow", Currency::SC, "coin", hud.silver}};
        for (const Row& r : rows) {
            GameObject* row = UiObject(world, sheet, r.name, box->transform());
            // The same three sheet names are used in every row, so one change in the sheet moves
            // the icon, amount or change text of all three currencies.
            GameObject* icon = UiObject(world, sheet, "WalletIcon", row->transform());
            auto* picture = icon->AddComponent<engine::Image>();
            picture->sprite = engine::SpriteLibrary::Get(r.sprite);
            picture->color = r.colour;
            picture->preserveAspect = true;
            picture->raycastTarget = false;
            // The slot comes from WalletHud and not from the row's place in the table, so rows can
            // be reordered without mixing up the currencies.
            const size_t i = static_cast<size_t>(WalletHud::Index(r.currency));
            wallet->Amounts[i] = Text("WalletAmount", row->transform(), "hudText", TextAnchor::MiddleLeft);
            engine::Text* change = Text("WalletChange", row->transform(), "hudText", TextAnchor::MiddleLeft);
            // Starts inactive, so a row shows only its amount at first.
            change->gameObject()->SetActive(false);
            wallet->Changes[i] = change;
        }
    }

    void Task() {
        GameObject* box = Box("TaskLine", canvas);
        auto* line = box->AddComponent<TaskLine>();
        line->Line = Text("TaskText", box->transform(), "hudText", TextAnchor::MiddleCenter);
        // Two lines fit the box; a longer job or step shrinks rather than runs onto its edge.
        line->Line->resizeTextForBestFit = true;
        line->JobVerbs = hud.jobVerbs;
        line->HitchStep = hud.hitchStep;
        line->FieldSteps = hud.fieldSteps;
        line->OtherSteps = hud.otherSteps;
        line->WaitStep = hud.waitStep;
        line->DoneStep = hud.doneStep;
        // Names are collected once, at build time, so a field added to AllFields later is not in
        // the list. Null fields are skipped, so an index in Fields may differ from the one in
        // AllFields.
        for (const auto& field : gm.AllFields)
            if (field) line->Fields.push_back(field->FieldName());
    }

    void Attached() {
        GameObject* box = Box("AttachedNotice", canvas);
        auto* notice = box->AddComponent<HudNotice>();
        notice->Message = Text("AttachedText", box->transform(), "hudText", TextAnchor::MiddleCenter);
        notice->Seconds = hud.attachedSeconds;
        // The notice starts hidden; the attach machines below are given it along with its text.
        box->SetActive(false);
        const std::string& text = hud.attachedText;
        // All vehicles share the one notice. A null vehicle, one without an AttachZone child, or a
        // zone without an AttachMachine is passed over.
        for (engine::VehicleController* v : gm.Vehicles) {
            Transform* zone = v ? v->transform()->Find("AttachZone") : nullptr;
            auto* attach = zone ? zone->gameObject()->GetComponent<AttachMachine>() : nullptr;
            if (!attach) continue;
            attach->AttachedNotice = notice;
            attach->AttachedText = text;
        }
    }

    // The countdown under the price button says what it counts down to, so it does not read as the
    // job's clock.
    void PriceCountdown() {
        Transform* countdown = canvas->Find("TimeForShops");
        // Leaves before the chip is made, so a screen without the countdown gets no empty box.
        if (!countdown) return;
        GameObject* chip = Box("PricesChip", canvas);
        auto* caption = UiObject(world, sheet, "PricesCaption", chip->transform());
        Transform* label = caption->transform()->Find("Label");
        if (label) StyleCaption(label->gameObject(), look.Style("hudText"), TextAnchor::MiddleRight, 0);
        // Set after StyleCaption, so 13 is the size that stays.
        if (label) label->gameObject()->GetComponent<engine::Text>()->fontSize = 13;
        // The existing countdown object is moved, not copied, so references to it still point at
        // the text on screen. Its old layout belonged to another parent, so the anchors, position
        // and size are rewritten from the sheet.
        countdown->SetParent(chip->transform(), false);
        auto* rt = countdown->gameObject()->GetComponent<engine::RectTransform>();
        const RectLayout& r = sheet.rects.at("TimeForShops");
        // Both anchors share one point, so sizeDelta is the element's own size and does not
        // stretch with the chip.
        rt->anchorMin = rt->anchorMax = r.anchor;
        rt->anchoredPosition = r.position;
        rt->sizeDelta = r.size;
        if (auto* text = countdown->gameObject()->GetComponent<engine::Text>()) {
            StyleText(text, look.Style("hudText"), TextAnchor::MiddleLeft);
            text->fontSize = 16;
        }
    }

    // The price board's balances get the wallet's pictures, so its bottom row reads as money.
    void BoardBalances() {
        Transform* board = canvas->Find("SeedsPanel");
        if (!board) return;
        // Repeats the picture and colour pairs of the wallet's rows; a change to one table needs
        // the same change in the other.
        const std::pair<const char*, std::pair<const char*, engine::Color>> balances[] = {
            {"BoardTotalCash", {"note", hud.cash}}, {"BoardTotalGC", {"coin", hud.gold}}, {"BoardTotalSC", {"coin", hud.silver}}};
        for (const auto& [name, picture] : balances) {
            Transform* label = board->Find(name);
            auto* text = label ? label->gameObject()->GetComponent<engine::Text>() : nullptr;
            // A balance the board lacks is skipped and the others still get their pictures.
            if (!text) continue;
            StyleText(text, look.Style("message"), TextAnchor::MiddleLeft);
            engine::RectTransform* icon = engine::CreateUiObject(world, "Icon", label, {}, {26, 26});
            icon->anchorMin = icon->anchorMax = {0, 0.5f};
            // Anchored to the middle of the label's left edge. With a centred pivot, the 26-wide
            // icon at -20 covers 33 to 7 units left of that edge, clear of the text.
            icon->anchoredPosition = {-20, 0};
            auto* image = icon->gameObject()->AddComponent<engine::Image>();
            image->sprite = engine::SpriteLibrary::Get(picture.first);
            image->color = picture.second;
            image->preserveAspect = true;
            image->raycastTarget = false;
        }
    }

    void Reversing() {
        // May find no camera. The view settings are then skipped, but each zone still gets its
        // ReversingLook, with a null vehicleCam.
        auto* camera = world.FindObjectOfType<engine::VehicleCamera>();
        if (camera) {
            camera->behindDistance = hud.behindDistance;
            camera->behindHeight = hud.behindHeight;
            camera->behindFocus = hud.behindFocus;
            camera->behindSpeed = hud.behindEase;
        }
        for (engine::VehicleController* v : gm.Vehicles) {
            Transform* zone = v ? v->transform()->Find("AttachZone") : nullptr;
            // Only the zone is needed here, not an AttachMachine as in Attached, so a vehicle can
            // get the reversing view without the notice.
            if (!zone) continue;
            auto* reversing = zone->gameObject()->AddComponent<ReversingLook>();
            reversing->GM = &gm;
            reversing->vehicleCam = camera;
            reversing->Range = hud.reverseRange;
            reversing->SlowSpeed = hud.reverseSlowSpeed;
            reversing->HoldSeconds = hud.reverseHoldSeconds;
        }
    }
};

} // namespace

// Nothing checks for read-outs built earlier, so a second call would add another set of boxes and
// another ReversingLook on each zone. Call it once per farm.
void BuildFarmHud(engine::World& world, GameManager& gm, const FarmLook& look, const HudData& hud) {
    world.Build([&] { HudBuilder(world, gm, look, hud).Build(); });
}

} // namespace farm
