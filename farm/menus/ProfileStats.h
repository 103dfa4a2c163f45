#pragma once
// The profile card, in the menu and on the farm: name, avatar, rank, experience and lifetime earnings,
// and changing name and avatar for gold coins. Rank is experience / 25 + 1.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class ProfileStats final : public engine::Component {
public:
    template <class T>
    using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;

    Ref<engine::Image> ProfileAvatar;
    std::vector<engine::SpritePtr> Avatars; // picture "AvatarID" - 1
    Ref<engine::Text> UserName;
    Ref<engine::Text> Rank;
    Ref<engine::Text> TotalXP;
    Ref<engine::Text> TotalCash;
    Ref<engine::Text> TotalGC;
    Ref<engine::Text> TotalSC;
    int PlayerRank = 1;
    GameObjectRef ProfileCred;           // name and avatar for a first profile
    GameObjectRef ProfileCredForEditing; // the same for a paid change
    Ref<engine::Button> ProfileNextBtn;
    Ref<engine::Button> ProfileDoneBtn;
    Ref<engine::Text> PlayerName;     // label of ProfileCred's name field
    Ref<engine::Text> PlayerNameEdit; // label of ProfileCredForEditing's name field
    GameObjectRef NotEnoughCashPopUp;
    // Beyond the designed fields: the rank's words and one highlight per avatar on the editing panel.
    std::string RankPrefix = "RANK ";
    std::vector<GameObjectRef> AvatarHighlights;

    static int RankFor(int experience) { return (experience < 0 ? 0 : experience) / 25 + 1; }

    // The card is shown.
    void OnEnable() override;

    void CheckName();
    void EditProfile();
    void EditProfileWithGC(int GCAmount);
    void SelectAvatar(int AvatarID);
    void ProfileSelected(engine::Text* Name);
    // Closing the editing panel without confirming: the profile as it was, the gold back.
    void CancelEdit();
    // Name, avatar, rank, experience and the lifetime tallies from the store.
    void FillCard();

    bool editing() const { return editing_; }

private:
    bool InFarm() const;
    bool Confirmable(const engine::Text* name) const;
    void ShowAvatarHighlight() const;
    bool editing_ = false;
    int paid_ = 0;
    int avatarBefore_ = 0;
    int farmerBefore_ = 0;
};

} // namespace farm
