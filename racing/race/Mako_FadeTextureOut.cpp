/*
 * Draws a fading picture on a canvas of its own. Start builds the canvas and picture as children
 * of this object and schedules the object's removal, which takes them along. After that, Update
 * lowers the alpha unless it is held, recomputes the rectangle and lets Show pass the result to
 * the image.
 */
#include "racing/race/Mako_FadeTextureOut.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace racing {

namespace {
// Canvas orders for the overlay: over the game's own interface, lower depths on top.
constexpr int kOverlayOrder = 1000;
} // namespace

void Mako_FadeTextureOut::Start() {
    engine::World& w = gameObject()->world();
    // Its own canvas without a scaler, so its units are screen pixels.
    engine::GameObject* layer = w.CreateGameObject("Fade Overlay");
    layer->transform()->SetParent(transform(), false);
    layer->AddComponent<engine::RectTransform>();
    // A depth of 5 gives order 995. The clamp keeps the order between 0 and 2000 whatever depth is
    // set.
    layer->AddComponent<engine::Canvas>()->sortingOrder = kOverlayOrder - std::clamp(drawDepth, -kOverlayOrder, kOverlayOrder);
    engine::GameObject* picture = w.CreateGameObject("Fade Picture");
    picture->transform()->SetParent(layer->transform(), false);
    auto* rt = picture->AddComponent<engine::RectTransform>();
    // Anchors and pivot all sit at the top left corner, which is what lets CalculateScale use
    // offsets measured from there.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    auto* raw = picture->AddComponent<engine::RawImage>();
    raw->raycastTarget = false; // a picture, never in the way of a click
    raw->texture = fadeOutTexture;
    image_ = raw;
    CalculateScale();
    // A negative lifetime counts as zero.
    w.Destroy(gameObject(), static_cast<float>(std::max(lifeTimer, 0)));
    alphaWait = false;
    Show();
}

void Mako_FadeTextureOut::CalculateScale() {
    const auto& screen = gameObject()->world().services.screen;
    const float sw = static_cast<float>(screen.width), sh = static_cast<float>(screen.height);
    timePosX = positionX * sw;
    timePosY = positionY * sh;
    timeBoxWidth = width * sw;
    timeBoxHeight = height * sh;
    if (engine::RawImage* raw = image_.get()) {
        auto* rt = raw->gameObject()->GetComponent<engine::RectTransform>();
        // The vertical offset is negated because the shares count downwards while interface
        // coordinates grow upwards.
        rt->anchoredPosition = {timePosX, -timePosY};
        rt->sizeDelta = {timeBoxWidth, timeBoxHeight};
    }
}

void Mako_FadeTextureOut::Update() {
    // From full strength at the default 0.5 per second the picture is gone after 2 seconds, well
    // within the default lifetime of 5.
    if (!alphaWait) alpha -= fadeSpeed * gameObject()->world().time.deltaTime;
    CalculateScale(); // follows a resized window
    Show();
}

void Mako_FadeTextureOut::Show() {
    // A NaN or infinite alpha becomes 0, which hides the picture. The image is also disabled at 0,
    // so an invisible picture is not drawn.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.f, 1.f) : 0.f;
    if (engine::RawImage* raw = image_.get()) {
        raw->color.a = alpha;
        raw->SetEnabled(alpha > 0);
    }
}

} // namespace racing
