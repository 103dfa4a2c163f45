/*
 * Builds the driver's profile card on the farm screen, the controls for choosing a first profile,
 * the panel for editing it, and the pop-up for too little gold. BuildFarmProfileCard reads layout,
 * captions and styles from the menu data, then has CardBuilder make each element and stores the
 * results in the ProfileStats it adds to the card panel. Button handlers call back into that
 * ProfileStats or show and hide panels. The panels sit side by side under one parent, and
 * OverThePause lifts an open one above the pause screen.
 */
#include "scenes/FarmProfileCard.h"

#include <functional>

#include "farm/gameplay/GameManager.h"
#include "farm/gameplay/Layouts.h"
#include "farm/menus/ProfileStats.h"
#include "scenes/FarmDataFile.h"
#include "scenes/FarmInterfaceLook.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmUiKit.h"
#include "scenes/MenuAvatars.h"

namespace farm {

using engine::GameObject;
using engine::TextAnchor;
using engine::Transform;

namespace {

// Holds the world, sheet and styles by reference, so they must outlive it; it lives only while the
// card is built. Handlers therefore capture their own references and never the builder.
class CardBuilder {
public:
    CardBuilder(engine::World& w, const UiSheet& s, const DataEntry& l, const std::map<std::string, UiStyle>& st)
        : world(w), sheet(s), labels(l), styles(st) {}

    engine::World& world;
    const UiSheet& sheet;
    DataEntry labels;
    const std::map<std::string, UiStyle>& styles;

    // Checks the name first, so an element the code uses but the data lacks stops the build with
    // the path of the missing entry.
    GameObject* Place(const std::string& name, Transform* parent) {
        if (!sheet.rects.count(name)) throw DataError("data/menu.json: farmCard.rects." + name + ": missing");
        return UiObject(world, sheet, name, parent);
    }
    engine::Text* Words(const std::string& name, Transform* parent, const std::string& style,
                        TextAnchor align = TextAnchor::MiddleCenter) {
        auto* t = Place(name, parent)->AddComponent<engine::Text>();
        // The caption is optional: values such as the name or rank have no fixed words, and their
        // text is left for ProfileStats to fill.
        if (labels.Has(name)) t->text = labels[name].Text();
        StyleText(t, styles.at(style), align);
        return t;
    }
    engine::Button* Btn(const std::string& name, Transform* parent, const std::string& style, std::function<void()> f) {
        GameObject* go = Place(name, parent);
        StyleImage(go->AddComponent<engine::Image>(), styles.at(style));
        auto* b = go->AddComponent<engine::Button>();
        if (labels.Has(name)) AddLabel(world, go->transform(), labels[name].Text(), styles.at(style), TextAnchor::MiddleCenter, 8);
        // An empty function is allowed and simply leaves the button without a listener.
        if (f) b->onClick.AddListener(std::move(f));
        return b;
    }
    // The card's pop-up for a change it cannot pay: in the card's look, over a dimmed screen; hidden.
    GameObject* NotEnoughGold(GameObject* cardPanel, const std::string& title, const std::string& message) {
        // Made beside the card, not inside it, so that OverThePause can reorder it among the same
        // siblings as the pause panel.
        GameObject* popUp = UiPopUp(world, sheet, "FarmNotEnoughGoldPopUp", "CloseFarmNotEnoughGoldButton",
                                    cardPanel->transform()->parent());
        auto* image = popUp->GetComponent<engine::Image>();
        // If the card panel has no image of its own, the pop-up keeps the look UiPopUp gave it.
        if (auto* look = cardPanel->GetComponent<engine::Image>()) {
            image->sprite = look->sprite;
            image->type = look->type;
            image->color = look->color;
        }
        popUp->AddComponent<engine::ModalBackdrop>()->color = styles.at("dim").color;
        Transform* texts = layout::PopUpTextsOf(popUp)->transform();
        auto* heading = texts->Find("title")->gameObject()->GetComponent<engine::Text>();
        StyleText(heading, styles.at("heading"), TextAnchor::MiddleCenter);
        heading->text = title;
        auto* mesg = texts->Find("mesg")->gameObject()->GetComponent<engine::Text>();
        StyleText(mesg, styles.at("message"), TextAnchor::MiddleCenter);
        mesg->text = message;
        GameObject* ok = layout::PopUpCloseOf(popUp);
        StyleImage(ok->GetComponent<engine::Image>(), styles.at("button"));
        if (Transform* caption = ok->transform()->Find("Label"))
            StyleCaption(caption->gameObject(), styles.at("button"), TextAnchor::MiddleCenter, 6);
        return popUp;
    }
    // Name field and avatar buttons; returns the field's label.
    engine::Text* Entry(const std::string& prefix, Transform* box, const std::vector<engine::SpritePtr>& avatars,
                        std::vector<engine::Ref<GameObject>>& highlights, engine::Ref<ProfileStats> card) {
        // The prefix keeps the two sets of controls apart in the layout data: FarmProfile gives
        // FarmProfileNameField and FarmEdit gives FarmEditNameField.
        Words(prefix + "NameLabel", box, "label", TextAnchor::MiddleLeft);
        GameObject* go = Place(prefix + "NameField", box);
        StyleImage(go->AddComponent<engine::Image>(), styles.at("field"));
        auto* field = go->AddComponent<engine::InputField>();
        field->characterLimit = 16;
        engine::Text* label = AddLabel(world, go->transform(), "", styles.at("field"), TextAnchor::MiddleLeft, 18);
        engine::Text* hint = AddLabel(world, go->transform(), labels["NamePlaceholder"].Text(), styles.at("placeholder"),
                                      TextAnchor::MiddleLeft, 18);
        field->textComponent = label;
        field->placeholder = hint;
        Words(prefix + "AvatarLabel", box, "label");
        // The first call finds the list empty and stores its rings, so entry i is the ring of
        // avatar i + 1. Rings added by a second call would break that match, landing at index 6
        // and up when there are six avatars.
        const bool first = highlights.empty();
        // At most six avatars get a button, and each needs its own rect; further pictures are
        // ignored.
        for (size_t i = 0; i < avatars.size() && i < 6; ++i) {
            const std::string id = prefix + "Avatar" + std::to_string(i + 1);
            // Ring and face use the same rect. The ring is placed first, so it lies behind the
            // face, and is renamed to tell the two objects apart. Being 18 larger, it shows as a
            // rim: a face 64 wide gets a ring 82 wide.
            GameObject* ring = Place(id, box);
            ring->name = id + "Highlight";
            auto* rt = ring->GetComponent<engine::RectTransform>();
            rt->sizeDelta = rt->sizeDelta + engine::Vector2{18, 18};
            StyleImage(ring->AddComponent<engine::Image>(), styles.at("ring"));
            // Keeps the ring's rim from catching clicks meant for the controls around it.
            ring->GetComponent<engine::Image>()->raycastTarget = false;
            ring->SetActive(false);
            if (first) highlights.push_back(ring);
            GameObject* face = Place(id, box);
            face->AddComponent<engine::Image>()->sprite = avatars[i];
            // Avatar ids count from 1, so the button for avatars[0] selects 1. The index is
            // copied, since the loop is long over when a click comes.
            face->AddComponent<engine::Button>()->onClick.AddListener([card, i] {
                if (card) card->SelectAvatar(static_cast<int>(i) + 1);
            });
        }
        return label;
    }
};

// The card and its edit panel open from the pause screen, which draws itself last and locks the rest of
// the driving screen: they go in front of it and keep their own controls usable.
void OverThePause(GameObject* panel) {
    // A null or closed panel is left alone, so a caller can pass every panel that might have
    // opened and only the open ones move.
    if (!panel || !panel->activeSelf()) return;
    auto* group = panel->GetComponent<engine::CanvasGroup>();
    // The group is reused, so opening the same panel again does not add a second one.
    if (!group) group = panel->AddComponent<engine::CanvasGroup>();
    group->ignoreParentGroups = true;
    panel->transform()->SetAsLastSibling();
}

// The builder looks styles up with at(), which throws for an unknown name. A style used by the
// card therefore has to be added here as well.
const std::vector<std::string> kCardStyles{"heading", "label", "message", "value", "field", "placeholder", "button",
                                           "quiet", "menuButton", "ring", "dim"};

// Reads the same colour entry as the won and failed panels, so an avatar number stands for the
// same colour on the card.
std::vector<engine::Color> AvatarColours() {
    const DataFile market("market.json");
    const DataEntry colours = market.root()["interface"]["avatarColors"];
    std::vector<engine::Color> out;
    for (size_t i = 0; i < colours.size(); ++i) out.push_back(colours[i].Colour());
    return out;
}

} // namespace

// Returns null, before any data is read, when the GameManager has no card panel. Otherwise the
// data is read in full before world.Build, so a bad entry there throws before the panels are
// touched.
ProfileStats* BuildFarmProfileCard(engine::World& world, GameManager& gm) {
    GameObject* cardPanel = gm.ProfileStats.get();
    GameObject* first = gm.ProfileSelectionPanel.get();
    GameObject* pause = cardPanel ? cardPanel->transform()->parent()->Find("PausePanel")->gameObject() : nullptr;
    if (!cardPanel || !first || !pause) return nullptr;
    const DataFile file("menu.json");
    const DataEntry ui = file.root()["farmCard"];
    // The element list is the data's own rect names; a name that the code needs and the data lacks
    // is caught later by Place.
    const UiSheet sheet = ReadUiSheet(ui, ui["rects"].Keys(), {"CloseFarmNotEnoughGoldButton"});
    // Too little gold for a change says what the menu's card says.
    const DataEntry menuLabels = file.root()["interface"]["labels"];
    const std::string noGoldTitle = menuLabels["NotEnoughGoldTitle"].Text();
    const std::string noGoldMessage = menuLabels["NotEnoughGoldMessage"].Text();
    const auto styles = ReadUiStyles(file.root()["styles"], kCardStyles);
    const std::vector<engine::SpritePtr> avatars = FarmerAvatars(AvatarColours());
    CardBuilder b(world, sheet, ui["labels"], styles);
    const int gold = file.root()["menu"]["profileEditGold"].Int();
    ProfileStats* card = nullptr;
    world.Build([&] {
        card = cardPanel->AddComponent<ProfileStats>();
        // Handlers copy this reference and test it before use, so a click after the card is
        // destroyed does nothing.
        const engine::Ref<ProfileStats> ref(card);
        Transform* c = cardPanel->transform();
        card->Avatars = avatars;
        card->ProfileAvatar = b.Place("FarmCardAvatar", c)->AddComponent<engine::Image>();
        card->UserName = b.Words("FarmCardName", c, "heading");
        card->Rank = b.Words("FarmCardRank", c, "value");
        card->RankPrefix = ui["labels"]["RankPrefix"].Text();
        // Each entry pairs an element name with the ProfileStats field that takes its value text.
        // FarmCardXP makes a caption, FarmCardXPLabel, on the left and the value FarmCardXP on the
        // right, stored in TotalXP.
        const std::pair<const char*, engine::Ref<engine::Text> ProfileStats::*> rows[] = {
            {"FarmCardXP", &ProfileStats::TotalXP},
            {"FarmCardCash", &ProfileStats::TotalCash},
            {"FarmCardGold", &ProfileStats::TotalGC},
            {"FarmCardSilver", &ProfileStats::TotalSC}};
        for (const auto& [row, field] : rows) {
            b.Words(std::string(row) + "Label", c, "label", TextAnchor::MiddleLeft);
            card->*field = b.Words(row, c, "value", TextAnchor::MiddleRight);
        }
        b.Btn("FarmEditProfileButton", c, "button", [ref, gold] {
            if (!ref) return;
            // Either the edit panel or the pop-up may be open after this call. Both are passed on,
            // and OverThePause skips the closed one.
            ref->EditProfileWithGC(gold);
            OverThePause(ref->ProfileCredForEditing.get());
            OverThePause(ref->NotEnoughCashPopUp.get());
        });
        // Closing the card returns to the pause screen when it came from there, otherwise to play.
        b.Btn("FarmCloseCardButton", c, "quiet",
              [p = engine::Ref<GameObject>(cardPanel), pp = engine::Ref<GameObject>(pause), m = engine::Ref<GameManager>(&gm)] {
                  if (p) p->SetActive(false);
                  // With the pause screen still open, the clock must not be touched, or the game
                  // would run on behind it.
                  if (pp && pp->activeSelf()) return;
                  if (m) m->ClosePanel(nullptr);
                  engine::Time::SetTimeScale(1);
              });

        card->ProfileCred = first;
        // This call has to come before the one for the edit panel, because the first one supplies
        // the stored avatar rings.
        card->PlayerName = b.Entry("FarmProfile", first->transform(), avatars, card->AvatarHighlights, ref);
        // Both confirm buttons lead to ProfileSelected; each passes the name field of its own
        // panel, which is how the right text is read.
        card->ProfileNextBtn = b.Btn("FarmProfileNextBtn", first->transform(), "menuButton",
                                     [ref, l = card->PlayerName] {
                                         if (ref) ref->ProfileSelected(l.get());
                                     });
        // Starts locked, so a click cannot confirm a profile until the button is enabled.
        card->ProfileNextBtn->interactable = false;

        GameObject* edit = b.Place("FarmEditProfilePanel", cardPanel->transform()->parent());
        // The button style is only a fallback: when the first profile panel has an image, its
        // sprite, type and colour replace it, so the two panels match.
        StyleImage(edit->AddComponent<engine::Image>(), styles.at("button"));
        if (auto* look = first->GetComponent<engine::Image>()) {
            auto* image = edit->GetComponent<engine::Image>();
            image->sprite = look->sprite;
            image->type = look->type;
            image->color = look->color;
        }
        engine::Text* heading = AddLabel(world, edit->transform(), ui["labels"]["FarmEditProfilePanel"].Text(),
                                         styles.at("heading"), TextAnchor::MiddleCenter);
        auto* band = heading->rectTransform();
        // Turns the label into a title band hung from the panel's top edge. anchorMax stays as
        // AddLabel left it; if that is the top right corner, the band leaves 20 units free on each
        // side and runs from 20 to 90 below the top.
        band->anchorMin = {0, 1};
        band->pivot = {0.5f, 1};
        band->anchoredPosition = {0, -20};
        band->sizeDelta = {-40, 70};
        card->ProfileCredForEditing = edit;
        card->PlayerNameEdit = b.Entry("FarmEdit", edit->transform(), avatars, card->AvatarHighlights, ref);
        card->ProfileDoneBtn = b.Btn("FarmProfileDoneBtn", edit->transform(), "menuButton",
                                     [ref, l = card->PlayerNameEdit] {
                                         if (ref) ref->ProfileSelected(l.get());
                                     });
        b.Btn("FarmCancelEditButton", edit->transform(), "quiet", [ref] {
            if (ref) ref->CancelEdit();
        });
        // Stays closed until an edit opens it; OverThePause relies on this state to tell whether
        // it did.
        edit->SetActive(false);

        card->NotEnoughCashPopUp = b.NotEnoughGold(cardPanel, noGoldTitle, noGoldMessage);

        b.Btn("PauseProfileButton", pause->transform(), "button", [p = engine::Ref<GameObject>(cardPanel)] {
            if (!p) return;
            // The card has to be active before OverThePause, which ignores closed panels; in the
            // other order it would open behind the pause screen with its controls locked.
            p->SetActive(true);
            OverThePause(p.get());
        });
    });
    return card;
}

} // namespace farm
