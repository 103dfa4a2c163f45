/*
 * Restarts the image's alpha on enabling and raises it in Update; the default fillRate takes about
 * 100 frames.
 */
#include "farm/presentation/AlphaFade.h"

#include <algorithm>

namespace farm {

void AlphaFade::OnEnable() {
    // Used up by the first enabling, so later ones fade.
    if (skipFirst) {
        skipFirst = false;
        return;
    }
    StartFade();
}

void AlphaFade::StartFade() {
    if (!alphaImage) return;
    tempColor = alphaImage->color;
    tempColor.a = 0.001f;
    alphaImage->color = tempColor;
}

void AlphaFade::Update() {
    if (!alphaImage) return;
    tempColor = alphaImage->color;
    // Full is as far as it goes.
    tempColor.a = std::clamp(tempColor.a + static_cast<float>(fillRate) * 0.001f, 0.f, 1.f);
    alphaImage->color = tempColor;
}

} // namespace farm
