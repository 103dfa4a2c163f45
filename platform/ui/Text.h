#pragma once
// A text label, wrapped inside its rectangle.
#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold };

class Text final : public Graphic {
public:
    Text() { color = Color(50.f / 255.f, 50.f / 255.f, 50.f / 255.f, 1.f); }

    std::string text;
    int fontSize = 14; // reference pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.f;
    // Shrinks (never grows past fontSize) until the wrapped text fits the rectangle.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
};

} // namespace engine
