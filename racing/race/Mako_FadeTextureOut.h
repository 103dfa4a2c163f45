#pragma once
// A picture over the whole interface that fades out at its own rate and removes its object after a
// set time. Its rectangle is given as shares of the screen; it may be held at full strength until
// `fadeTextureOut` lets it fade.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Texture2D.h"

namespace engine {
class RawImage;
} // namespace engine

namespace racing {

class Mako_FadeTextureOut final : public engine::Component {
public:
    engine::TexturePtr fadeOutTexture;
    float fadeSpeed = 0.5f; // alpha per second
    int lifeTimer = 5;      // seconds until the object is removed
    bool alphaWait = false; // hold the alpha where it is
    float alpha = 1;
    // The drawing rectangle in screen pixels from the top left, worked out from the shares below.
    float timePosX = 0, timePosY = 0, timeBoxWidth = 0, timeBoxHeight = 0;
    float positionX = 0, positionY = 0, width = 1, height = 1;
    int drawDepth = 0; // lower draws over higher

    void Start() override;
    void Update() override; // the drawing step
    void CalculateScale();
    void fadeTextureOut() { alphaWait = false; }

    engine::RawImage* image() const { return image_.get(); }

private:
    void Show();
    engine::Ref<engine::RawImage> image_;
};

} // namespace racing
