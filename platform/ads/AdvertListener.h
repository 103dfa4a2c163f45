#pragma once
// Implemented by the scene components that pay for a watched rewarded advert and by the one that
// owns the scene's no-advert pop-up. The advertising manager finds them in the scene in front.
namespace engine {
class GameObject;
}

namespace ads {

class AdvertListener {
public:
    virtual ~AdvertListener() = default;
    // A rewarded advert was watched to the end; `rescueCode` is the stored reward purpose.
    // Returns whether this listener paid for that code.
    virtual bool RewardedAdvertWatched(int /*rescueCode*/) { return false; }
    // The pop-up, laid out with texts "title" and "mesg" under its child 1; null if none here.
    virtual engine::GameObject* NoAdvertPopUp() const { return nullptr; }
};

} // namespace ads
