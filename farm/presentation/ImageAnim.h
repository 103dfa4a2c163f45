#pragma once
// A flip-book picture: while shown, the image steps through its pictures every FrameSeconds and the
// object hides itself after ShowSeconds. Hiding it ends both, so showing it again starts afresh.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace farm {

class ImageAnim final : public engine::Component {
public:
    engine::Ref<engine::Image> AnimationImage;
    std::vector<engine::SpritePtr> ImagesForAnim;
    int SpriteId = 0;
    bool StartAnim = false;
    float FrameSeconds = 0.1f;
    float ShowSeconds = 8.f;

    void OnEnable() override;
    void OnDisable() override;
    void NextImage();
    void DisableIt();
};

} // namespace farm
