/*
 * Fills the job-failed panel with the chosen avatar and advice for the field's status. Showing the
 * panel clears the advice, so JobFailedIn has to run after the panel is enabled or its text is
 * lost.
 */
#include "farm/gameplay/GameOverPanel.h"

#include "farm/gameplay/FarmNames.h"
#include "farm/gameplay/Keys.h"

namespace farm {

void ShowChosenAvatar(engine::Image* image, const std::vector<engine::SpritePtr>& avatars) {
    if (!image) return;
    const int id = keys::AvatarID.Get();
    // No profile picture chosen yet: show none rather than an empty white card.
    const bool chosen = id >= 1 && id <= static_cast<int>(avatars.size());
    image->gameObject()->SetActive(chosen);
    // Ids count from 1: id 1 takes avatars[0], while id 5 with four pictures hides the object and
    // keeps its old sprite.
    if (chosen) image->sprite = avatars[id - 1];
}

void GameOverPanel::OnEnable() {
    ShowChosenAvatar(ProfileAvatar.get(), Avatars);
    if (FieldStatus) FieldStatus->text = "";
}

void GameOverPanel::JobFailedIn(const std::string& fieldStatus) {
    static const std::string despair = "DON'T DESPAIR EVEN PROFESSIONAL FARMERS MAKE MISTAKES SOMETIMES.\n\n";
    std::string text;
    using S = fieldCurrentStatus;
    // An unknown name gives no status, so text stays empty and still overwrites the previous
    // advice below.
    if (auto status = StatusFromName(fieldStatus)) switch (*status) {
        case S::fresh: text = despair + "THE FIELD NEEDED TO BE PLOWED AGAIN PROPERLY AND QUICKLY"; break;
        case S::soiled: text = despair + "THE FIELD NEEDED TO BE SEEDED AGAIN PROPERLY AND QUICKLY"; break;
        case S::seeded: text = despair + "THE FIELD NEEDED TO BE SPRAYED AGAIN PROPERLY AND QUICKLY"; break;
        case S::sprayed:
        case S::canstartharvesting: text = despair + "THE FIELD NEEDED TO BE HARVESTED AGAIN PROPERLY AND QUICKLY"; break;
        default: break;
        }
    if (FieldStatus) FieldStatus->text = text;
}

} // namespace farm
