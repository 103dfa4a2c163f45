#pragma once
// The kit's music and menu sounds, shared by the garage and the races.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/ProcessState.h"
#include "racing/garage/WholeRunRecord.h"

namespace racing {

class AudioData : public WholeRunRecord<AudioData> {
public:
    static inline const bool registered_ = engine::ProcessState::Register("AudioData", &AudioData::ResetStatics);

    enum class MusicSelection { ListOrder = 0, Random = 1 };

    MusicSelection musicSelection = MusicSelection::ListOrder;
    std::vector<engine::AudioClipPtr> music;
    engine::AudioClipPtr menuSelect;
    engine::AudioClipPtr menuBack;
    int currentAudioTrack = 0;
};

} // namespace racing
