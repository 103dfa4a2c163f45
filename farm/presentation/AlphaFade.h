#pragma once
// Fades an image in each time it is shown: from almost clear, fillRate thousandths of full a frame,
// up to full. With skipFirst the first showing is left as it is.
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"

namespace farm {

class AlphaFade final : public engine::Component {
public:
    engine::Ref<engine::Image> alphaImage;
    engine::Color tempColor;
    int fillRate = 10;
    bool fadeIn = true;
    bool skipFirst = false;

    void OnEnable() override;
    void StartFade();
    void Update() override;
};

} // namespace farm
