#pragma once
// Named pictures drawn procedurally (white shapes, tinted by the Image's colour), so panels and
// buttons look finished without art files. Made once on first use and shared.
#include <string>
#include <vector>

#include "platform/engine/Texture2D.h"
#include "platform/engine/ProcessState.h"

namespace engine {

class SpriteLibrary {
public:
    // "panel", "button", "shadow" (nine-slice), "circle", "ring", "gradient", "fade", and the icons
    // "star", "check", "cross", "arrow", "play", "pause", "plus", "minus", "coin", "note".
    // Unknown names give null (a plain colour block) and a warning.
    static SpritePtr Get(const std::string& name);
    static bool Has(const std::string& name);
    static std::vector<std::string> Names();
    // Texture pixels at each edge that a Sliced image keeps unstretched; 0 for other sprites.
    static float SliceBorder(const Sprite& sprite);
    // Pictures made so far (each is made on first use and kept).
    static size_t CachedCount();
    static void ResetStatics();
    static inline const bool registered_ = ProcessState::Register("SpriteLibrary", &SpriteLibrary::ResetStatics);
};

} // namespace engine
