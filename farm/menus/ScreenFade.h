#pragma once
// The fade between two tractors: the overlay's group goes from clear to opaque and back over
// `Duration` seconds of game time while the object is shown.
#include "platform/engine/Engine.h"

namespace farm {

class ScreenFade final : public engine::Component {
public:
    float Duration = 1.f;

    // From clear, as if just shown.
    void Play();
    void Stop();
    bool playing() const { return playing_; }
    // Opacity now, 0..1.
    float alpha() const;

    void OnEnable() override { Play(); }
    void Update() override;

private:
    void Apply() const;
    float elapsed_ = 0;
    bool playing_ = false;
};

} // namespace farm
