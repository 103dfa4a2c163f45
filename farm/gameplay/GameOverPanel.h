#pragma once
// The job-failed panel: the player's avatar and what the field still needs.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class GameOverPanel final : public engine::Component {
public:
    engine::Ref<engine::Image> ProfileAvatar;
    std::vector<engine::SpritePtr> Avatars; // picture "AvatarID" - 1
    engine::Ref<engine::Text> FieldStatus;

    // Each showing of the panel.
    void OnEnable() override;
    // By the field's status name; any other leaves the text empty.
    void JobFailedIn(const std::string& fieldStatus);
};

// The chosen avatar's picture on `image`; no choice ("AvatarID" 0) or a number past the list
// leaves the picture as it was.
void ShowChosenAvatar(engine::Image* image, const std::vector<engine::SpritePtr>& avatars);

} // namespace farm
