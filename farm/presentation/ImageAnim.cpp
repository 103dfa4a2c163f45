#include "farm/presentation/ImageAnim.h"

namespace farm {

void ImageAnim::OnEnable() {
    StartAnim = true;
    // Calls left from an earlier showing would flip twice as fast and hide it early.
    CancelInvoke();
    Invoke(&ImageAnim::NextImage, FrameSeconds);
    Invoke(&ImageAnim::DisableIt, ShowSeconds);
}

void ImageAnim::OnDisable() {
    StartAnim = false;
    CancelInvoke();
}

void ImageAnim::NextImage() {
    if (!StartAnim) return;
    Invoke(&ImageAnim::NextImage, FrameSeconds);
    if (ImagesForAnim.empty()) return;
    const int n = static_cast<int>(ImagesForAnim.size());
    SpriteId = (SpriteId < 0 || SpriteId + 1 >= n) ? 0 : SpriteId + 1;
    if (AnimationImage) AnimationImage->sprite = ImagesForAnim[static_cast<size_t>(SpriteId)];
}

void ImageAnim::DisableIt() {
    StartAnim = false;
    gameObject()->SetActive(false);
}

} // namespace farm
