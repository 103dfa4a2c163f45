#pragma once
// The advert request flags the game writes and this manager serves, the reward purpose and whether
// the last rewarded advert was watched (1) or skipped (2).
#include "platform/engine/PrefKey.h"

namespace ads::keys {

inline const engine::IntKey LoadAdCallDB{"LoadAdCallDB", 0};
inline const engine::IntKey PauseAdCallDB{"PauseAdCallDB", 0};
inline const engine::IntKey LvlCompleteAdCallDB{"LvlCompleteAdCallDB", 0};
inline const engine::IntKey LvlFailedAdCallDB{"LvlFailedAdCallDB", 0};
inline const engine::IntKey RewardAdCallDB{"RewardAdCallDB", 0};
inline const engine::IntKey Rescue{"Rescue", 0};
inline const engine::IntKey RewardWacthed{"RewardWacthed", 0};

} // namespace ads::keys
