/*
 * Turns shops.json into a checked ShopsData and then builds the farm's shops from it: the seed,
 * machine, sale and shed screens, their pop-ups, the zones a vehicle drives into, the sacks on the
 * seeder, and the selling point's crate and pipe. Loading and building are separate steps, so a
 * bad value is refused before an object is made. Building makes the hidden screens first and the
 * zones last, because each zone is handed the screen and the pop-up it shows. The zones, the
 * machines and the canvas must already be in the world. Button handlers hold Refs to the screen
 * scripts or the manager and test them at every click.
 */
#include "scenes/FarmShops.h"

#include <cctype>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Layouts.h"
#include "farm/gameplay/Tags.h"
#include "farm/machinery/MachineJob.h"
#include "farm/market/Shop.h"
#include "farm/market/InventoryScript.h"
#include "farm/market/SeedsRateList.h"
#include "farm/market/ShopFunctionality.h"
#include "farm/market/ShopsManager.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFactory.h"
#include "platform/render/Models.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/SpriteLibrary.h"
#include "scenes/FarmDressing.h"
#include "scenes/FarmInterfaceLook.h"

namespace farm {

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector3;

namespace {

// The rects asked of the interface sheet. The builder looks elements up by these names through
// Obj, ButtonIn and UiPopUp, so a new element needs its name here as well as in the data.
const std::vector<std::string> kElements{
    "SeedShopScreen", "MachineShopScreen", "ShedScreen",   "SaleScreen",   "ShopCloseButton",  "WalletHeader",
    "HeaderCash",     "HeaderGold",        "HeaderSilver", "BoxCaption", "WideCaption",   "BoxValue",         "MachineCard",
    "CardName",       "CardPrice",         "CardStatus",   "CardBuyButton", "Converter",       "CoinRow",
    "CoinBalance",    "MinusButton",       "CoinAmount",   "PlusButton",   "CashPredicted",    "ConvertButton",
    "SaleEarned",     "SaleAdded",         "SaleXP",       "SaleOkButton", "ShopPopUp",
    "ShopPopUpOkButton", "NotEnoughCashPopUp", "AlreadyPurchasedPopUp", "PurchasedPopUp", "PopUpOkButton",
    "PopUpTitle",     "PopUpMessage",  "SeedCropButton", "CropHighlight", "SeedRowName", "SeedRowPrice",
    "SeedRowStatus", "SeedRowBuy", "SeedRowSell", "SeederLoaded", "ShedCropButton", "SackImage", "SackOfSeed",
    "AddToShedButton", "AddToSeederButton"};
// The elements of kElements that also carry a caption of their own: the four screens and most
// buttons. The two crop buttons are left out on purpose of their layout: CropButton adds their
// label itself, after the highlight.
const std::vector<std::string> kCaptioned{"SeedShopScreen", "MachineShopScreen", "ShedScreen",  "SaleScreen",
                                          "ShopCloseButton", "CardBuyButton",    "MinusButton", "PlusButton",
                                          "ConvertButton",  "SaleOkButton",      "ShopPopUpOkButton", "PopUpOkButton",
                                          "SeedRowBuy", "SeedRowSell", "AddToShedButton", "AddToSeederButton"};
// Texts that must stand under "captions". Some keys are put together in the builder, such as coin
// + "Balance" giving "GoldBalance", so a search for the whole word may not find their use. A key
// that is used but not listed here shows as an empty text, because Caption does not fail.
const std::vector<std::string> kCaptions{
    "HeaderCash",   "HeaderGold",   "HeaderSilver", "CardPrice",   "GoldBalance", "SilverBalance",
    "GoldCash",     "SilverCash",   "plower",       "seeder",      "sprayer",     "harvestor",
    "notForSale",   "forSale",      "SaleEarned",   "SaleAdded",   "SaleXP",
    "ShopPopUp",    "NotEnoughCashPopUp", "NotEnoughCashMessage", "AlreadyPurchasedPopUp",
    "AlreadyPurchasedMessage", "PurchasedPopUp", "PurchasedMessage", "SeederLoaded",
    "corn", "sunflower", "rice", "sugarcane", "cotton", "wheat"};
// The machine screen's cards, in the order of ShopFunctionality::Machines.
const std::vector<std::string> kCardNames{"PloughCard", "SeederCard", "SprayerCard", "HarvesterCard"};
// Runs parallel to kCardNames. The plough's entry is empty because no price is loaded for it, and
// MachineScreen makes a buy button only for a machine with a price.
const std::vector<std::string> kBuyButtons{"", "BuySeederButton", "BuySprayerButton", "BuyHarvesterButton"};

// The test is written as !(v >= 0) rather than v < 0 so that NaN, which compares false with
// everything, is refused too.
float NumberFrom0(const DataEntry& e) {
    const float v = e.Float();
    if (!(v >= 0)) e.Fail("expected a number of 0 or more");
    return v;
}

// Zero passes, so a machine may cost nothing and a sale or purchase may give no XP.
int WholeFrom0(const DataEntry& e) {
    const int v = e.Int();
    if (v < 0) e.Fail("expected a whole number of 0 or more");
    return v;
}

// For amounts where zero makes no sense: the exchange rates and the sacks in a seeder load.
int WholeAbove0(const DataEntry& e) {
    const int v = e.Int();
    if (v < 1) e.Fail("expected a whole number above 0");
    return v;
}

} // namespace

// Returns a reference in both cases. The empty string is static so that the reference stays valid
// after the call; a found caption lives as long as its entry in the map.
const std::string& ShopsData::Caption(const std::string& name) const {
    static const std::string none;
    auto it = captions.find(name);
    return it == captions.end() ? none : it->second;
}

// Reads every value in turn and stops at the first one refused, naming the entry it came from. The
// result is returned by value at the end, so a caller gets a complete ShopsData or none.
ShopsData LoadShopsData(const DataFile& file) {
    const DataEntry root = file.root();
    ShopsData d;
    // These keys are matched against ShopFunctionality::MachineNames in MachineScreen. A machine
    // without an entry here is shown as not for sale, which is how the plough is handled.
    for (const char* machine : {"seeder", "sprayer", "harvestor"})
        d.machinePrices[machine] = WholeFrom0(root["machinePrices"][machine]);
    d.cashPerGC = WholeAbove0(root["exchange"]["cashPerGC"]);
    d.cashPerSC = WholeAbove0(root["exchange"]["cashPerSC"]);
    d.xpPerMachine = WholeFrom0(root["xpPerMachine"]);
    d.saleSeconds = root["sale"]["seconds"].FloatAbove0();
    d.saleXP = WholeFrom0(root["sale"]["xp"]);
    d.rearmMargin = NumberFrom0(root["rearmMargin"]);
    const DataEntry b = root["braking"];
    d.braking.factor = b["factor"].Float();
    // Zero is allowed and one is not: 0 and 0.95 pass, 1 fails. The negated form refuses NaN as
    // well.
    if (!(d.braking.factor >= 0 && d.braking.factor < 1)) b["factor"].Fail("expected a factor from 0 up to 1");
    d.braking.interval = b["interval"].FloatAbove0();
    d.braking.holdStill = NumberFrom0(b["holdStill"]);
    d.braking.holdKinematic = NumberFrom0(b["holdKinematic"]);
    d.braking.stillSpeed = b["stillSpeed"].FloatAbove0();
    const DataEntry marker = root["marker"];
    d.markerHeight = marker["height"].FloatAbove0();
    d.markerSize = marker["size"].FloatAbove0();
    d.markerColor = marker["color"].Colour();
    d.markerSpinSeconds = marker["spinSeconds"].FloatAbove0();
    const DataEntry pipe = root["harvesterPipe"];
    d.pipePosition = pipe["position"].Vec3();
    d.pipeLength = pipe["length"].FloatAbove0();
    d.pipeSwingSeconds = pipe["swingSeconds"].FloatAbove0();
    const DataEntry crate = root["crate"];
    d.cratePosition = crate["position"].Vec3();
    d.crateSize = crate["size"].Vec3();
    // All three sides are checked, since a side of 0 would leave the crate flat.
    if (!(d.crateSize.x > 0 && d.crateSize.y > 0 && d.crateSize.z > 0)) crate["size"].Fail("expected 3 numbers above 0");
    d.crateColor = crate["color"].Colour();
    // SeedScreen, ShedScreen and SeederLoads all rely on this pass: loads and colours are later
    // fetched with at(), which throws for a seed name that was not filled in here.
    for (const std::string& seed : ShopsManager::SeedNames()) {
        d.seedLoads[seed] = WholeAbove0(root["seedLoads"][seed]);
        d.seedColours[seed] = root["seedColours"][seed].Colour();
    }
    d.loadPosition = root["seederLoad"].Vec3();
    d.highlightColor = root["highlightColor"].Colour();
    // The four steps are added to anchored positions as they are, so their sign gives the
    // direction and no range is checked. Crops and cards move along x, seed rows and coin rows
    // along y.
    d.cropStep = root["cropStep"].Float();
    d.seedRowStep = root["seedRowStep"].Float();
    d.cardStep = root["cardStep"].Float();
    d.rowStep = root["rowStep"].Float();
    const DataEntry ui = root["interface"];
    // Takes the rects of all elements at once, so a gap in the sheet can show while loading and
    // not halfway through building.
    d.sheet = ReadUiSheet(ui, kElements, kCaptioned);
    for (const std::string& name : kCaptions) d.captions[name] = ui["captions"][name].Text();
    return d;
}

ShopsData LoadShopsData() { return LoadShopsData(DataFile("shops.json")); }

// Compares two data files, which neither loader can do alone. Four seed shops on the farm with a
// TotalShops of 3 throw; three shops with a TotalShops of 5 pass, and the two spare rows are
// listed for their prices only.
void CheckSeedShops(const FarmLayout& layout, int totalShops) {
    if (static_cast<int>(layout.shops.size()) > totalShops)
        throw DataError("data/market.json: TotalShops: expected at least " + std::to_string(layout.shops.size()) +
                        ", a price row for every seed shop of data/farm.json");
}

namespace {

// Holds references to everything it is given, so it must not outlive the call that makes it. No
// listener captures the builder itself; they copy Refs, seed names and flags, and so keep working
// once it is gone.
class ShopBuilder {
public:
    ShopBuilder(engine::World& w, GameManager& g, const FarmLayout& l, ShopsManager* m, const ShopsData& d,
                const FarmLook& k)
        : world(w), gm(g), layout(l), market(m), data(d), look(k) {}

    // Finds the canvas through the win panel's parent and throws before creating anything if there
    // is none. The zones come last because they store pointers to the screens and the pop-up made
    // above them.
    void Build() {
        canvas = gm.GameWinPanel ? gm.GameWinPanel->transform()->parent() : nullptr;
        if (!canvas) throw DataError("farm scene: no canvas to put the shop screens on");
        // One pop-up serves every zone, as one seed screen serves every seed shop.
        GameObject* popUp = ZonePopUp();
        ShopFunctionality* seeds = SeedScreen();
        ShopFunctionality* machines = MachineScreen();
        GameObject* sale = SaleScreen();
        GameObject* shed = ShedScreen();
        SeederLoads();

        for (size_t i = 0; i < layout.shops.size(); ++i) {
            // The seed shops share one screen, so the zone's number is what tells them apart. It
            // counts from 1: the first shop of the layout is 1, matching the row "SHOP 1" on the
            // seed screen.
            Shop* shop = Zone(layout.shops[i].name, Shop::shopType::Seeds, seeds->gameObject(), popUp);
            if (shop) shop->ShopNumber = static_cast<int>(i) + 1;
        }
        Zone(layout.seedShed.name, Shop::shopType::Inventory, shed, popUp);
        Zone(layout.machineShop.name, Shop::shopType::MachinesBuying, machines->gameObject(), popUp);
        // Only the selling zone gets a crate and a pipe. The pipe is null when the farm has no
        // harvester.
        if (Shop* selling = Zone(layout.sellingPoint.name, Shop::shopType::Selling, sale, popUp)) {
            selling->CropCrate = Crate(selling->gameObject());
            selling->HarviPipe = Pipe();
        }
    }

private:
    engine::World& world;
    GameManager& gm;
    const FarmLayout& layout;
    // May be null. The seed screen then takes its number of rows from the layout.
    ShopsManager* market;
    const ShopsData& data;
    const FarmLook& look;
    // Null until Build sets it; Screen, ZonePopUp and SeedScreen use it, so none of them may run
    // earlier.
    Transform* canvas = nullptr;

    // With an empty name the object keeps the one UiObject gave it. Names matter here, because
    // several pieces are found again with Find.
    GameObject* Obj(const std::string& rect, Transform* parent, const std::string& name = "") {
        GameObject* go = UiObject(world, data.sheet, rect, parent);
        if (!name.empty()) go->name = name;
        return go;
    }
    engine::Text* TextIn(const std::string& rect, Transform* parent, const std::string& name, const std::string& text,
                         const std::string& style, TextAnchor alignment) {
        auto* t = Obj(rect, parent, name)->AddComponent<engine::Text>();
        t->text = text;
        StyleText(t, look.Style(style), alignment);
        return t;
    }
    engine::Button* ButtonIn(const std::string& rect, Transform* parent, const std::string& name) {
        engine::Button* b = UiButton(world, data.sheet, rect, parent);
        b->gameObject()->name = name;
        return b;
    }
    // A caption on the left and a number on the right, on a dark box when `framed`.
    engine::Text* ValueBox(const std::string& rect, Transform* parent, const std::string& name,
                           const std::string& caption, const std::string& valueName, bool framed = true,
                           const std::string& captionRect = "BoxCaption") {
        // Returns the text of the number, not the box, so callers can store it and have it updated
        // later. The number reads "0" until then.
        GameObject* box = Obj(rect, parent, name);
        if (framed) {
            auto* image = box->AddComponent<engine::Image>();
            StyleImage(image, look.Style("box"));
            // The box is only a background, so it must not catch presses meant for what lies
            // around it.
            image->raycastTarget = false;
        }
        const std::string style = framed ? "hudText" : "message";
        // The caption's name is the box's name plus "Caption". MachineScreen builds the same path
        // to restyle the caption, so the two must change together.
        TextIn(captionRect, box->transform(), name + "Caption", caption, style, TextAnchor::MiddleLeft);
        return TextIn("BoxValue", box->transform(), valueName, "0", framed ? "box" : "message", TextAnchor::MiddleRight);
    }
    // The Ref is tested at click time, not when the listener is added, so a click that comes when
    // the manager is gone does nothing.
    void Bind(engine::Button* button, std::function<void(GameManager&)> handler) {
        button->onClick.AddListener([m = engine::Ref<GameManager>(&gm), handler] {
            if (m) handler(*m);
        });
    }
    // The base of all four screens: panel, click sound, styled title and a close button that goes
    // through the manager's ClosePanel. Callers add their own parts to the returned object.
    GameObject* Screen(const std::string& name) {
        GameObject* screen = Obj(name, canvas);
        StyleImage(screen->AddComponent<engine::Image>(), look.Style("panel"));
        auto* sound = screen->AddComponent<engine::AudioSource>();
        sound->clip = StockSound("click");
        sound->playOnAwake = false;
        sound->volume = look.sounds.panelVolume;
        if (Transform* label = screen->transform()->Find("Label"))
            StyleCaption(label->gameObject(), look.Style("title"), TextAnchor::MiddleCenter, 20, 80);
        // The name is the screen's plus "Close", which SaleScreen relies on to find and hide this
        // button as "SaleScreenClose".
        engine::Button* close = ButtonIn("ShopCloseButton", screen->transform(), name + "Close");
        StyleImage(close->GetComponent<engine::Image>(), look.Style("hudButton"));
        if (Transform* label = close->transform()->Find("Label"))
            StyleCaption(label->gameObject(), look.Style("hudButton"), TextAnchor::MiddleCenter, 6);
        Bind(close, [s = engine::Ref<GameObject>(screen)](GameManager& m) { m.ClosePanel(s); });
        // Screens start hidden. Callers go on filling the screen while it is inactive.
        screen->SetActive(false);
        return screen;
    }
    // Dresses a pop-up already made by UiPopUp. The frame and the two texts are looked up and
    // skipped if absent, but the pop-up itself must have an Image.
    void StylePopUp(GameObject* go, const std::string& title, const std::string& mesg) {
        StyleImage(go->GetComponent<engine::Image>(), look.Style("panel"));
        GameObject* frameObject = layout::PopUpFrameOf(go);
        Transform* frame = frameObject ? frameObject->transform() : nullptr;
        if (auto* image = frame ? frame->gameObject()->GetComponent<engine::Image>() : nullptr) {
            auto* rt = frame->gameObject()->AddComponent<engine::RectTransform>();
            // Anchors at both corners stretch the frame with its parent, and the negative
            // sizeDelta makes it 28 smaller each way: a pop-up 400 by 200 gets a frame of 372 by
            // 172.
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {-28, -28};
            StyleImage(image, look.Style("box"));
            // Must follow StyleImage, as it scales the alpha the image has by now to a quarter:
            // 0.8 becomes 0.2.
            image->color.a *= 0.25f;
            image->raycastTarget = false;
        }
        GameObject* textsObject = layout::PopUpTextsOf(go);
        Transform* texts = textsObject ? textsObject->transform() : nullptr;
        if (Transform* t = texts ? texts->Find("title") : nullptr) {
            auto* text = t->gameObject()->GetComponent<engine::Text>();
            text->text = title;
            StyleText(text, look.Style("title"), TextAnchor::MiddleCenter);
        }
        if (Transform* t = texts ? texts->Find("mesg") : nullptr) {
            auto* text = t->gameObject()->GetComponent<engine::Text>();
            text->text = mesg;
            StyleText(text, look.Style("message"), TextAnchor::MiddleCenter);
        }
    }
    // Both arguments are caption keys. The name does double duty as the object's name and as the
    // key of its title.
    GameObject* PopUpOn(Transform* screen, const std::string& name, const std::string& mesg) {
        GameObject* go = UiPopUp(world, data.sheet, name, "PopUpOkButton", screen);
        StylePopUp(go, data.Caption(name), data.Caption(mesg));
        return go;
    }
    // The pop-up a zone shows when the wrong machine drives in; its OK lets the vehicle go.
    GameObject* ZonePopUp() {
        // The message starts empty; only the title comes from the captions.
        GameObject* go = UiPopUp(world, data.sheet, "ShopPopUp", "ShopPopUpOkButton", canvas);
        StylePopUp(go, data.Caption("ShopPopUp"), "");
        if (Transform* ok = go->transform()->Find("ShopPopUpOkButton")) {
            auto* button = ok->gameObject()->GetComponent<engine::Button>();
            // Clears what the button was given when the pop-up was made, so that OK does one
            // thing: close the pop-up through the manager. Without this an earlier listener would
            // run as well.
            button->onClick.RemoveAllListeners();
            Bind(button, [p = engine::Ref<GameObject>(go)](GameManager& m) { m.ClosePanel(p); });
        }
        return go;
    }

    // Fills the three header texts of a ShopFunctionality. ShedScreen repeats the row by hand
    // because its script is an InventoryScript with fields of its own.
    void WalletHeader(ShopFunctionality& f, Transform* screen) {
        GameObject* header = Obj("WalletHeader", screen);
        f.HeaderTotalCash = ValueBox("HeaderCash", header->transform(), "HeaderCash", data.Caption("HeaderCash"), "HeaderTotalCash");
        f.HeaderTotalGC = ValueBox("HeaderGold", header->transform(), "HeaderGold", data.Caption("HeaderGold"), "HeaderTotalGC");
        f.HeaderTotalSC = ValueBox("HeaderSilver", header->transform(), "HeaderSilver", data.Caption("HeaderSilver"), "HeaderTotalSC");
    }

    // Builds the same row twice, gold first and silver second, and then stores each row's texts in
    // the fields of its coin. The handlers carry the `gold` flag by value to tell the rows apart.
    void Converter(ShopFunctionality& f, Transform* screen) {
        GameObject* converter = Obj("Converter", screen);
        for (int row = 0; row < 2; ++row) {
            const bool gold = row == 0;
            const std::string coin = gold ? "Gold" : "Silver";
            GameObject* r = Obj("CoinRow", converter->transform(), coin + "Row");
            // Gold stays at the sheet's position and silver moves by one rowStep: with a step of
            // -60 it sits 60 lower.
            r->GetComponent<engine::RectTransform>()->anchoredPosition.y += data.rowStep * static_cast<float>(row);
            Transform* t = r->transform();
            engine::Text* balance = ValueBox("CoinBalance", t, coin + "Balance", data.Caption(coin + "Balance"), coin + "Total");
            engine::Button* minus = ButtonIn("MinusButton", t, coin + "Minus");
            GameObject* amountBox = Obj("CoinAmount", t, coin + "AmountBox");
            StyleImage(amountBox->AddComponent<engine::Image>(), look.Style("box"));
            amountBox->GetComponent<engine::Image>()->raycastTarget = false;
            auto* amount = amountBox->AddComponent<engine::Text>();
            amount->text = "0";
            // Replaces the name given at creation, so the finished object is "GoldAmount" or
            // "SilverAmount". The box and its number are one object here, unlike in ValueBox.
            amountBox->name = coin + "Amount";
            StyleText(amount, look.Style("box"), TextAnchor::MiddleCenter);
            engine::Button* plus = ButtonIn("PlusButton", t, coin + "Plus");
            engine::Text* cash = ValueBox("CashPredicted", t, coin + "CashBox", data.Caption(coin + "Cash"), coin + "Cash");
            engine::Button* convert = ButtonIn("ConvertButton", t, coin + "Convert");
            // Minus and plus listen to PressAndHold and not to onClick, because the screen needs
            // to know both when a press starts and when it ends. Each release must reach the same
            // coin and direction as its press.
            for (auto [button, isPlus] : {std::pair{minus, false}, std::pair{plus, true}}) {
                auto* hold = button->gameObject()->AddComponent<engine::PressAndHold>();
                hold->onPress.AddListener([s = engine::Ref<ShopFunctionality>(&f), gold, isPlus] {
                    if (!s) return;
                    if (gold) s->GoldMinusPlusPressed(isPlus);
                    else s->SliverMinusPlusPressed(isPlus);
                });
                hold->onRelease.AddListener([s = engine::Ref<ShopFunctionality>(&f), gold, isPlus] {
                    if (!s) return;
                    if (gold) s->GoldMinusPlusReleased(isPlus);
                    else s->SliverMinusPlusReleased(isPlus);
                });
            }
            convert->onClick.AddListener([s = engine::Ref<ShopFunctionality>(&f), gold] {
                if (s) s->ConvertCurrency(gold);
            });
            // Ties the row's balance, chosen amount and predicted cash to the coin they belong to.
            // Swapping a pair here would show one coin's numbers in the other's row.
            if (gold) {
                f.TotalGC = balance;
                f.GCCoinsForConversionText = amount;
                f.PredictedGCCashText = cash;
            } else {
                f.TotalSC = balance;
                f.SCCoinsForConversionText = amount;
                f.PredictedSCCashText = cash;
            }
        }
        // The converter's sounds: the conversion, the repeat while held, the limit.
        auto sound = [&](const std::string& name, const std::string& clip) {
            // Each sound gets a child object with an AudioSource of its own, so the three clips
            // stay apart from each other and from the screen's own click.
            GameObject* go = world.CreateGameObject(name);
            go->transform()->SetParent(converter->transform(), false);
            auto* s = go->AddComponent<engine::AudioSource>();
            s->clip = StockSound(clip);
            s->playOnAwake = false;
            s->volume = look.sounds.panelVolume;
            return s;
        };
        f.ConversionSound = sound("ConversionSound", "success");
        f.PressingSound = sound("PressingSound", "click");
        f.ReachedLimit = sound("ReachedLimit", "failure");
    }

    // A Screen with a ShopFunctionality on it, given the references and rates that the seed,
    // machine and sale screens share. The shed does not come through here.
    ShopFunctionality* Screens(const std::string& name, ShopFunctionality::shopType type) {
        GameObject* screen = Screen(name);
        auto* f = screen->AddComponent<ShopFunctionality>();
        f->TypeOfShop = type;
        f->Shops = market;
        f->GM = &gm;
        f->CashPerGC = data.cashPerGC;
        f->CashPerSC = data.cashPerSC;
        f->XPPerMachine = data.xpPerMachine;
        // This order fixes the indexes of Machines: 0 plough, 1 seeder, 2 sprayer, 3 harvester. A
        // missing machine is stored as null and not skipped, so that the later ones keep their
        // places and still match the cards.
        for (JobToDo job : {JobToDo::plowing, JobToDo::seeding, JobToDo::spraying, JobToDo::harvesting}) {
            GameObject* machine = gm.MachineOf(job);
            f->Machines.push_back(machine ? machine->GetComponent<MachineJob>() : nullptr);
        }
        return f;
    }

    // The three answers to a purchase, needed by the seed and machine screens; the sale screen
    // does without them.
    void PopUps(ShopFunctionality& f) {
        Transform* screen = f.transform();
        f.NotEnoughCashPopUp = PopUpOn(screen, "NotEnoughCashPopUp", "NotEnoughCashMessage");
        f.AlreadyPurchased = PopUpOn(screen, "AlreadyPurchasedPopUp", "AlreadyPurchasedMessage");
        f.SuccessfullyPurchasedPopUp = PopUpOn(screen, "PurchasedPopUp", "PurchasedMessage");
    }

    // A crop's button with its highlight (child 0) under its caption.
    engine::Button* CropButton(const std::string& rect, Transform* parent, const std::string& seed, int index) {
        // The prefix is the first four letters of the screen's name, so the seed shop gives
        // "SeedCornButton" and the shed "ShedCornButton". Renaming a screen changes its buttons'
        // names.
        engine::Button* b = ButtonIn(rect, parent, parent->gameObject()->name.substr(0, 4) + Capitalised(seed) + "Button");
        // Crops stand side by side: with a cropStep of 90 the third one, index 2, moves 180 along
        // x.
        b->GetComponent<engine::RectTransform>()->anchoredPosition.x += data.cropStep * static_cast<float>(index);
        GameObject* highlight = Obj("CropHighlight", b->transform(), "Highlight");
        auto* image = highlight->AddComponent<engine::Image>();
        StyleImage(image, look.Style("box"));
        // Set after the style, so that the highlight has its own colour and not the box's.
        image->color = data.highlightColor;
        image->raycastTarget = false;
        highlight->SetActive(false);
        // Created after the highlight, which must stay the button's first child.
        GameObject* label = world.CreateGameObject("Label");
        label->transform()->SetParent(b->transform(), false);
        label->AddComponent<engine::Text>()->text = data.Caption(seed);
        return b;
    }
    static std::string Capitalised(std::string s) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold.
        if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
        return s;
    }

    // Crop buttons on top, then one row per shop with price, pointer and, for the farm's own
    // shops, Buy and Sell. The lists it fills are matched by index, so the order of the pushes
    // matters.
    ShopFunctionality* SeedScreen() {
        ShopFunctionality* f = Screens("SeedShopScreen", ShopFunctionality::shopType::Seeds);
        if (Transform* label = f->transform()->Find("Label")) f->ShopTitleText = label->gameObject()->GetComponent<engine::Text>();
        WalletHeader(*f, f->transform());
        Transform* t = f->transform();
        const auto& seeds = ShopsManager::SeedNames();
        for (size_t i = 0; i < seeds.size(); ++i) {
            engine::Button* b = CropButton("SeedCropButton", t, seeds[i], static_cast<int>(i));
            // Pushed in the order of SeedNames, so a highlight's index is its seed's index.
            f->SeedsHighButtons.push_back(layout::HighlightOf(b->gameObject()));
            b->onClick.AddListener([s = engine::Ref<ShopFunctionality>(f), seed = seeds[i]] {
                if (s) s->SeedSelected(seed);
            });
        }
        // The price board's pointers, so both read alike.
        if (Transform* panel = canvas->Find("SeedsPanel"))
            if (auto* board = panel->gameObject()->GetComponent<SeedsRateList>()) {
                // Needs the price board to be built already. Without a board the screen's pointers
                // are left as they are.
                f->IncreasingPointer = board->IncreasingPointer;
                f->DecreasingPointer = board->DecreasingPointer;
            }
        // The market decides how many rows there are, not the farm. With a TotalShops of 5 and
        // three shops on the farm, shopsPrices and ShopStatus get five entries, GetButtons and
        // SellButtons only three.
        const int rows = market ? market->TotalShops : static_cast<int>(layout.shops.size());
        for (int n = 0; n < rows; ++n) {
            // Row 0 keeps the sheet's position and each further row moves by one seedRowStep, so
            // row 3 with a step of -40 sits 120 lower. Everything in the row goes through `place`
            // to stay in line.
            const float down = data.seedRowStep * static_cast<float>(n);
            auto place = [down](GameObject* go) {
                go->GetComponent<engine::RectTransform>()->anchoredPosition.y += down;
                return go;
            };
            const std::string number = std::to_string(n + 1);
            engine::Text* name = TextIn("SeedRowName", t, "SeedShopName" + number, "SHOP " + number, "message",
                                        TextAnchor::MiddleLeft);
            place(name->gameObject());
            engine::Text* price = TextIn("SeedRowPrice", t, "SeedShopPrice" + number, "0", "message", TextAnchor::MiddleRight);
            place(price->gameObject());
            auto* pointer = place(Obj("SeedRowStatus", t, "SeedShopStatus" + number))->AddComponent<engine::Image>();
            pointer->preserveAspect = true;
            pointer->raycastTarget = false;
            f->shopsPrices.push_back(price);
            f->ShopStatus.push_back(pointer);
            // Only the farm's own seed shops can be bought from; the others are listed for their prices.
            if (n >= static_cast<int>(layout.shops.size())) continue;
            engine::Button* buy = ButtonIn("SeedRowBuy", t, "BuySeedButton" + number);
            place(buy->gameObject());
            // The row's price label is what tells BuyingSeed which row was pressed; SellingSeed
            // gets the same label.
            buy->onClick.AddListener([s = engine::Ref<ShopFunctionality>(f), p = engine::Ref<engine::Text>(price)] {
                if (s && p) s->BuyingSeed(p.get());
            });
            engine::Button* sell = ButtonIn("SeedRowSell", t, "SellSeedButton" + number);
            place(sell->gameObject());
            sell->onClick.AddListener([s = engine::Ref<ShopFunctionality>(f), p = engine::Ref<engine::Text>(price)] {
                if (s && p) s->SellingSeed(p.get());
            });
            // Each row opens with Buy showing and Sell hidden.
            sell->gameObject()->SetActive(false);
            // The farm's own shops are the first rows, so an index here is also the row's index in
            // shopsPrices.
            f->GetButtons.push_back(buy);
            f->SellButtons.push_back(sell);
        }
        GameObject* owned = Obj("SeederLoaded", t);
        StyleImage(owned->AddComponent<engine::Image>(), look.Style("box"));
        owned->GetComponent<engine::Image>()->color = data.highlightColor;
        AddLabel(world, owned->transform(), data.Caption("SeederLoaded"), look.Style("message"), TextAnchor::MiddleCenter, 6);
        auto* sound = owned->AddComponent<engine::AudioSource>();
        sound->clip = StockSound("click");
        sound->playOnAwake = false;
        // Hidden until shown through the script's Owned field.
        owned->SetActive(false);
        f->Owned = owned;
        Converter(*f, t);
        PopUps(*f);
        return f;
    }

    // One card per machine name. Card names and buy button names are taken by the same index, so
    // MachineNames may not be longer than those two lists.
    ShopFunctionality* MachineScreen() {
        ShopFunctionality* f = Screens("MachineShopScreen", ShopFunctionality::shopType::MachinesBuying);
        WalletHeader(*f, f->transform());
        const auto& names = ShopFunctionality::MachineNames();
        for (size_t i = 0; i < names.size(); ++i) {
            GameObject* card = Obj("MachineCard", f->transform(), kCardNames[i]);
            card->GetComponent<engine::RectTransform>()->anchoredPosition.x += data.cardStep * static_cast<float>(i);
            auto* image = card->AddComponent<engine::Image>();
            StyleImage(image, look.Style("box"));
            image->raycastTarget = false;
            Transform* t = card->transform();
            TextIn("CardName", t, kCardNames[i] + "Name", data.Caption(names[i]), "hudText", TextAnchor::MiddleCenter);
            const auto price = data.machinePrices.find(names[i]);
            engine::Text* priceLabel = nullptr;
            // Having a price is what makes a machine buyable. Without one the card gets the
            // "notForSale" caption and neither a price row nor a button.
            if (price != data.machinePrices.end()) {
                priceLabel = ValueBox("CardPrice", t, kCardNames[i] + "PriceRow", data.Caption("CardPrice"),
                                      kCardNames[i] + "Price", false);
                priceLabel->text = std::to_string(price->second);
                StyleText(priceLabel, look.Style("hudText"), TextAnchor::MiddleRight);
                // ValueBox gives an unframed row the "message" style, so number and caption are
                // both restyled to match the card. The caption is reached by path, for example
                // "SeederCardPriceRow/SeederCardPriceRowCaption".
                StyleText(t->Find(kCardNames[i] + "PriceRow/" + kCardNames[i] + "PriceRowCaption")
                              ->gameObject()
                              ->GetComponent<engine::Text>(),
                          look.Style("hudText"), TextAnchor::MiddleLeft);
            }
            // Pushed even when null, as the buy button is below, so that prices, states and
            // buttons share one index per card.
            f->MachinePrices.push_back(priceLabel);
            f->MachinesStatus.push_back(TextIn("CardStatus", t, kCardNames[i] + "Status",
                                               data.Caption(priceLabel ? "forSale" : "notForSale"), "box",
                                               TextAnchor::MiddleCenter));
            engine::Button* buy = nullptr;
            if (priceLabel) {
                buy = ButtonIn("CardBuyButton", t, kBuyButtons[i]);
                buy->onClick.AddListener([s = engine::Ref<ShopFunctionality>(f), p = engine::Ref<engine::Text>(priceLabel)] {
                    if (s && p) s->MachineBuying(p.get());
                });
            }
            f->GetButtons.push_back(buy);
        }
        Converter(*f, f->transform());
        PopUps(*f);
        return f;
    }

    // Shows what a sale brought. It has no wallet header, converter or purchase pop-ups, so those
    // fields of its ShopFunctionality are not set here.
    GameObject* SaleScreen() {
        ShopFunctionality* f = Screens("SaleScreen", ShopFunctionality::shopType::Selling);
        // The sale screen has its own OK instead of the corner button.
        if (Transform* close = f->transform()->Find("SaleScreenClose")) close->gameObject()->SetActive(false);
        f->GCEarned = ValueBox("SaleEarned", f->transform(), "SaleEarned", data.Caption("SaleEarned"), "GCEarned", true,
                               "WideCaption");
        f->TotalGCEarned = ValueBox("SaleAdded", f->transform(), "SaleAdded", data.Caption("SaleAdded"), "TotalGCEarned",
                                    true, "WideCaption");
        // Written once at build time: a saleXP of 20 with the caption "XP" reads "+20 XP". Zone
        // gives the selling shop the same saleXP, which keeps the text and the reward from one
        // value.
        TextIn("SaleXP", f->transform(), "SaleXP", "+" + std::to_string(data.saleXP) + " " + data.Caption("SaleXP"),
               "message", TextAnchor::MiddleCenter);
        engine::Button* ok = ButtonIn("SaleOkButton", f->transform(), "SaleOkButton");
        // Closes through the manager exactly as the hidden corner button would.
        Bind(ok, [s = engine::Ref<GameObject>(f->gameObject())](GameManager& m) { m.ClosePanel(s); });
        return f->gameObject();
    }

    // Starts from Screen and not Screens, since the shed runs on InventoryScript and neither buys
    // nor sells.
    GameObject* ShedScreen() {
        GameObject* screen = Screen("ShedScreen");
        Transform* t = screen->transform();
        auto* shed = screen->AddComponent<InventoryScript>();
        GameObject* row = Obj("WalletHeader", t);
        shed->TotalCash = ValueBox("HeaderCash", row->transform(), "HeaderCash", data.Caption("HeaderCash"), "ShedTotalCash");
        shed->TotalGC = ValueBox("HeaderGold", row->transform(), "HeaderGold", data.Caption("HeaderGold"), "ShedTotalGC");
        shed->TotalSC = ValueBox("HeaderSilver", row->transform(), "HeaderSilver", data.Caption("HeaderSilver"), "ShedTotalSC");
        const auto& seeds = InventoryScript::SeedNames();
        for (size_t i = 0; i < seeds.size(); ++i) {
            engine::Button* b = CropButton("ShedCropButton", t, seeds[i], static_cast<int>(i));
            b->onClick.AddListener([s = engine::Ref<InventoryScript>(shed), seed = seeds[i]] {
                if (s) s->SeedSelected(seed);
            });
            // Button, sack picture and sacks per load of a seed share one index. SacksPerLoad is
            // written by index and not grown, so it must already have a place for every seed.
            shed->SeedsButtons.push_back(b);
            shed->SackSprites.push_back(SackPicture(seeds[i]));
            shed->SacksPerLoad[i] = data.seedLoads.at(seeds[i]);
        }
        GameObject* sack = Obj("SackImage", t);
        shed->SackImage = sack->AddComponent<engine::Image>();
        shed->SackImage->preserveAspect = true;
        shed->SackImage->raycastTarget = false;
        shed->SackOfSeed = TextIn("SackOfSeed", t, "SackOfSeed", "", "message", TextAnchor::MiddleCenter);
        shed->AddToShed = ButtonIn("AddToShedButton", t, "AddToShedButton");
        shed->AddToShed->onClick.AddListener([s = engine::Ref<InventoryScript>(shed)] {
            if (s) s->AddSacksToShed();
        });
        shed->AddToSeeder = ButtonIn("AddToSeederButton", t, "AddToSeederButton");
        shed->AddToSeeder->onClick.AddListener([s = engine::Ref<InventoryScript>(shed)] {
            if (s) s->AddSacksToSeeder();
        });
        // Without a seeder on the farm the field is not set.
        if (GameObject* seeder = gm.MachineOf(JobToDo::seeding)) shed->Seeder = seeder->GetComponent<MachineJob>();
        return screen;
    }

    // A sack of the crop's colour on the sprite library's rounded picture.
    engine::SpritePtr SackPicture(const std::string& seed) {
        // All sacks share one texture and differ only in tint. If the library has no such picture,
        // the sprite is made without a texture.
        engine::SpritePtr round = engine::SpriteLibrary::Get("circle");
        return std::make_shared<engine::Sprite>(
            engine::Sprite{"Sack" + Capitalised(seed), round ? round->texture : nullptr, data.seedColours.at(seed)});
    }

    // The seeder carries its load where a player sees it: a pile of sacks of the crop's colour.
    void SeederLoads() {
        GameObject* seeder = gm.MachineOf(JobToDo::seeding);
        auto* job = seeder ? seeder->GetComponent<MachineJob>() : nullptr;
        if (!job) return;
        GameObject* holder = world.CreateGameObject("Loads");
        holder->transform()->SetParent(seeder->transform(), false);
        holder->transform()->localPosition = data.loadPosition;
        // The piles enter LoadShown in this order, so reordering the crops changes their indexes.
        for (CropToGrow crop : {CropToGrow::corn, CropToGrow::sunflower, CropToGrow::cotton, CropToGrow::sugarcane,
                                CropToGrow::rice, CropToGrow::wheat}) {
            const std::string seed(CropName(crop));
            const int sacks = data.seedLoads.at(seed);
            engine::MeshBuilder b;
            for (int k = 0; k < sacks; ++k) {
                // Side by side in rows of two, each row stacked on the last, so every sack shows.
                const float x = (static_cast<float>(k % 2) - 0.5f) * 0.7f;
                // Whole-number division pairs the sacks. Sacks 0 and 1 are row 0, at x -0.35 and
                // 0.35 and height 0.28; sack 2 starts row 1 at x -0.35, height 0.68 and 0.35
                // further along z. An odd load ends with a single sack at x -0.35.
                const float row = static_cast<float>(k / 2);
                b.Sphere({x, 0.28f + 0.4f * row, 0.35f * row}, 0.32f, 6, 8, data.seedColours.at(seed), true);
            }
            GameObject* pile = engine::Models::Spawn(world, Capitalised(seed) + "Load", b.Build(seed + " load"), nullptr,
                                                     holder->transform());
            pile->SetActive(false);
            job->LoadShown.push_back(pile);
        }
        // Called after the loop so that the job finds all six piles listed.
        job->FillCrop();
    }

    // A turning arrow over the zone, pointing down at it.
    void AddMarker(GameObject* zone) {
        engine::MeshBuilder b;
        const float s = data.markerSize;
        // The lower radius is 0, which makes a four-sided point standing on its tip. The tip is at
        // the marker's origin, so markerHeight is the height of the tip. A size of 2 gives a
        // radius of 1.6 at the top and a height of 3.2.
        b.Frustum({0, 0, 0}, 0.f, s * 0.8f, s * 1.6f, 4, data.markerColor, false, true);
        GameObject* marker = engine::Models::Spawn(world, layout::ShopMarker, b.Build("Marker"), nullptr, zone->transform());
        marker->transform()->localPosition = {0, data.markerHeight, 0};
        auto clip = std::make_shared<engine::AnimationClip>("Spin", data.markerSpinSeconds, true);
        // The last key, 360, is the same heading as the first, so each turn runs into the next
        // without a jump.
        clip->Rotation("", 0, {0, 0, 0}).Rotation("", data.markerSpinSeconds / 2, {0, 180, 0}).Rotation("", data.markerSpinSeconds, {0, 360, 0});
        auto* spin = marker->AddComponent<engine::Animation>();
        spin->clip = clip;
        spin->playAutomatically = true;
    }

    // Turns an object already laid out in the world into a shop. It is found by name, so a layout
    // name that matches no object throws instead of leaving a shop without a zone.
    Shop* Zone(const std::string& name, Shop::shopType type, GameObject* screen, GameObject* popUp) {
        GameObject* zone = world.Find(name);
        if (!zone) throw DataError("farm scene: no shop zone \"" + name + "\"");
        AddMarker(zone);
        auto* shop = zone->AddComponent<Shop>();
        shop->TypeOfShop = type;
        shop->ShopUi = screen;
        shop->PopUp = popUp;
        shop->GM = &gm;
        // The crate's fill clip lasts the same saleSeconds, so the crate is full when the sale's
        // time is up.
        shop->SaleSeconds = data.saleSeconds;
        shop->XPPerSale = data.saleXP;
        shop->RearmMargin = data.rearmMargin;
        shop->Steps = data.braking;
        // The selling point is armed by a full harvester, the others from the start.
        if (type == Shop::shopType::Selling) {
            // Trigger and marker are switched off together, so the arrow does not point at a zone
            // that cannot react. The zone must already have its Collider.
            zone->GetComponent<engine::Collider>()->SetEnabled(false);
            layout::ShopMarkerOf(zone)->SetActive(false);
        }
        return shop;
    }

    // The crate the harvester fills: it rises over the unloading.
    GameObject* Crate(GameObject* selling) {
        GameObject* holder = world.CreateGameObject("CropCrate");
        holder->transform()->SetParent(selling->transform(), false);
        holder->transform()->localPosition = data.cratePosition;
        engine::MeshBuilder b;
        // Raised by half its height so that its base lies at the origin: a crate 2 high is centred
        // at 1. Scaling y then makes it grow upwards from the ground.
        b.Box({0, data.crateSize.y / 2, 0}, data.crateSize, data.crateColor);
        GameObject* crate = engine::Models::Spawn(world, "Crate", b.Build("Crate"), nullptr, holder->transform());
        // The same scale as the clip's first key, so the crate does not jump when the filling
        // starts.
        crate->transform()->localScale = {1, 0.1f, 1};
        auto clip = std::make_shared<engine::AnimationClip>("Fill", data.saleSeconds, false);
        clip->Scale("", 0, {1, 0.1f, 1}).Scale("", data.saleSeconds, {1, 1, 1});
        crate->AddComponent<engine::Animation>()->clip = clip;
        return holder;
    }

    // The harvester's unloading pipe: folded back, it swings out to the left or right side and pours.
    GameObject* Pipe() {
        GameObject* harvester = gm.harvestor.get();
        if (!harvester) return nullptr;
        GameObject* pipe = world.CreateGameObject("HarviPipe");
        pipe->tag = tags::HarvesterPipe;
        pipe->transform()->SetParent(harvester->transform(), false);
        pipe->transform()->localPosition = data.pipePosition;
        // Matches the Rest clip and the first key of both swings, so the pipe is folded before the
        // animator has run and starts without a jump.
        pipe->transform()->SetLocalEulerAngles({0, 180, 0});
        const float length = data.pipeLength;
        GameObject* grain = world.CreateGameObject("Grain");
        grain->transform()->SetParent(pipe->transform(), false);
        // At the far end of the tube and slightly below it. As a child of the pipe, the grain
        // swings along with it.
        grain->transform()->localPosition = {0, -0.2f, length};
        auto* ps = grain->AddComponent<engine::ParticleSystem>();
        ps->emissionRate = 60;
        ps->startLifetime = 1.2f;
        ps->startSpeed = 0.6f;
        ps->startSize = 0.25f;
        ps->gravityModifier = 0.6f;
        ps->shapeAngle = 8;
        ps->startColor = data.crateColor;
        ps->endColor = {data.crateColor.r, data.crateColor.g, data.crateColor.b, 0.4f};
        // Leaves room above the steady flow: 60 particles a second living 1.2 seconds make about
        // 72 at a time.
        ps->maxParticles = 120;
        // No grain pours until this object is switched on.
        grain->SetActive(false);
        engine::MeshBuilder b;
        // The cylinder is built upright and centred, so it is laid along z and moved by half its
        // length. A pipe of length 4 is centred at 2 and reaches from the foot at 0 to the grain
        // at 4.
        b.Push({0, 0, length / 2}, engine::Quaternion::Euler(90, 0, 0));
        b.Cylinder({0, 0, 0}, 0.22f, length, 10, look.buildings.silo);
        b.Pop();
        engine::Models::Spawn(world, "Tube", b.Build("HarviPipe"), nullptr, pipe->transform());

        // Both swings start from the folded 180 and turn a quarter to one side, 270 or 90.
        auto swing = [&](const std::string& name, float yaw) {
            auto clip = std::make_shared<engine::AnimationClip>(name, data.pipeSwingSeconds, false);
            clip->Rotation("", 0, {0, 180, 0}).Rotation("", data.pipeSwingSeconds, {0, yaw, 0});
            return clip;
        };
        auto rest = std::make_shared<engine::AnimationClip>("Rest", 0.1f, false);
        rest->Rotation("", 0, {0, 180, 0});
        auto controller = std::make_shared<engine::AnimatorController>();
        // These names are the contract with whoever drives the pipe: setting one swings it out,
        // clearing it brings it back.
        controller->AddBool("PlayLeft").AddBool("PlayRight");
        controller->AddState("Rest", rest).AddState("Left", swing("Left", 270)).AddState("Right", swing("Right", 90));
        using Mode = engine::AnimatorCondition::Mode;
        // Left and Right are joined only through Rest, so the pipe cannot go straight from one
        // side to the other. Going back plays Rest, whose single key holds the folded heading.
        controller->AddTransition("Rest", "Left", {{"PlayLeft", Mode::If}});
        controller->AddTransition("Rest", "Right", {{"PlayRight", Mode::If}});
        controller->AddTransition("Left", "Rest", {{"PlayLeft", Mode::IfNot}});
        controller->AddTransition("Right", "Rest", {{"PlayRight", Mode::IfNot}});
        pipe->AddComponent<engine::Animator>()->controller = controller;
        return pipe;
    }

};

} // namespace

// Runs the whole build inside one World::Build call. The builder is a temporary, and its
// references to the layout, data and look are used only while this call lasts.
void BuildFarmShops(engine::World& world, GameManager& gm, const FarmLayout& layout, ShopsManager* market,
                    const ShopsData& data, const FarmLook& look) {
    world.Build([&] { ShopBuilder(world, gm, layout, market, data, look).Build(); });
}

} // namespace farm
