#pragma once
// The job-won panel: pays the silver coins into the wallet, says what was done and what the field
// needs next, and pays the same coins once more when the double-reward advert was watched.
#include <string>
#include <vector>

#include "farm/gameplay/JobMachine.h"
#include "farm/gameplay/JobWonPanel.h"
#include "platform/ads/AdvertListener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture2D.h"
#include "platform/ui/Ui.h"

namespace farm {

class GameWon final : public JobWonPanel, public ads::AdvertListener {
public:
    template <class T>
    using Ref = engine::Ref<T>;

    Ref<engine::Text> SCText;
    Ref<engine::Image> ProfileAvatar;
    std::vector<engine::SpritePtr> Avatars; // picture "AvatarID" - 1
    Ref<engine::Text> FieldStatus;
    Ref<engine::Text> NextJobStatus;
    Ref<JobMachine> Seeder; // emptied after a seeding job
    Ref<engine::GameObject> DoubleReward;
    int SilverCoinsRewarded = 0;

    // Each showing of the panel.
    void OnEnable() override;
    void RewardCoins(int SilverCoins, const std::string& NewFieldStatus) override;
    void RewardCompleted();

    // Reward purpose 0: the doubled job reward.
    bool RewardedAdvertWatched(int rescueCode) override;

private:
    bool doubled_ = false; // one doubling per reward
};

} // namespace farm
