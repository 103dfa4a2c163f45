#pragma once
// Draws the interface model with Dear ImGui draw-list primitives. The window code calls
// LoadUiFonts() once after creating the ImGui context (before the font atlas is built), then
// DrawInterface() each frame between ImGui::NewFrame() and ImGui::Render() with the foreground list.
#include <functional>
#include <string>

struct ImDrawList;
struct ImDrawCmd;
struct ImFont;

namespace engine {

class Texture2D;
class World;

struct UiFonts {
    // Each face is baked at a small and a large size; text uses the nearest bake at or above its size.
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImFont* regularLarge = nullptr;
    ImFont* boldLarge = nullptr;
    float smallSize = 20.f;
    float largeSize = 48.f;
    // Supplied by the renderer: the ImGui texture id of a texture's GPU copy (null if none yet).
    // Without it sprites and raw images draw as plain colour blocks.
    std::function<void*(const Texture2D&)> textureId;
    // Supplied by the renderer: a draw-list callback that switches the textures of the draws after
    // it to plain linear filtering (user data not null) or back to their own filtering (null).
    // Pictures drawn no smaller than their size look the same either way and cost less plain.
    void (*sampling)(const ImDrawList*, const ImDrawCmd*) = nullptr;
};

// Adds DejaVu Sans regular and bold to the current ImGui context's font atlas. A missing font file
// falls back to ImGui's built-in font with a warning; without a context it returns empty fonts.
UiFonts LoadUiFonts(const std::string& fontDir = "/usr/share/fonts/truetype/dejavu/");

// Draws every active root canvas, lowest sorting order first. Screen pixels of the world's screen
// size map onto ImGui's display size.
void DrawInterface(World& world, ImDrawList* list, const UiFonts& fonts);

} // namespace engine
