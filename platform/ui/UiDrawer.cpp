/*
 * Turns the canvases of a world into ImGui draw commands. DrawInterface builds a Ctx with the
 * scale from screen to ImGui pixels and passes it to DrawCanvas for each root. That collects the
 * graphics, settles their colours, finds the opaque blocks among them, and then draws effects and
 * graphics in order through DrawGraphic. Axis-aligned pieces end in DrawPart, which cuts them to
 * the mask and skips what is covered. Geometry stays in screen pixels with y pointing up until
 * Ctx::ToIm converts it. Text uses the fonts that LoadUiFonts put into the UiFonts passed along.
 */
#include "platform/ui/UiDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/engine/Debug.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ModalBackdrop.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace engine {
namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Texture coordinates with v = 0 at the bottom row, as Texture2D stores its pixels.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Copied whenever a graphic needs its own offset, mask or sprite. The copies share what
// plainSampling points at, so they agree on the sampling state the list is in.
struct Ctx {
    ImDrawList* list;
    const UiFonts* fonts;
    // sx and sy are ImGui pixels per screen pixel; screenH is the height in screen pixels that
    // ToIm needs to flip y.
    float screenH, sx, sy;
    Vector2 offset; // screen pixels, for shadow copies
    const Rect* clip = nullptr; // the mask the element lies in, in screen pixels
    const Texture2D* sprite = nullptr; // the picture of the Image being drawn
    bool* plainSampling = nullptr; // what the list's draws sample with from here on
    // Regions (ImGui pixels) opaque blocks drawn later in the canvas paint over completely.
    const std::vector<std::pair<size_t, ImVec4>>* covers = nullptr;
    size_t item = 0; // the draw-order index of the graphic being drawn

    // True when an opaque block drawn later paints every pixel of [a, b].
    bool Covered(ImVec2 a, ImVec2 b) const {
        if (!covers) return false;
        // Blocks with a higher index count, since an earlier one lies underneath and a graphic
        // must not hide itself. One block has to contain the whole piece; a piece hidden by two
        // blocks together is simply drawn.
        for (const auto& [index, c] : *covers)
            if (index > item && a.x >= c.x && a.y >= c.y && b.x <= c.z && b.y <= c.w) return true;
        return false;
    }

    // Pictures drawn at or above their own size never reach a smaller mip level, so plain
    // filtering gives the same pixels and saves a software rasteriser the level pick per pixel.
    void Sampling(bool plain) const {
        if (!plainSampling || !fonts->sampling || *plainSampling == plain) return;
        // ImGui hands this pointer to the callback when the list is rendered, after this call has
        // returned, so it must point at something static.
        static int on = 1;
        list->AddCallback(fonts->sampling, plain ? &on : nullptr);
        *plainSampling = plain;
    }


    // The offset is added before the flip, so a positive y offset moves up on screen. With screenH
    // 1080 and both scales 0.5, the point (100, 1000) lands at (50, 40).
    ImVec2 ToIm(Vector2 p) const { return {(p.x + offset.x) * sx, (screenH - p.y - offset.y) * sy}; }
    static ImU32 Col(Color c) {
        return ImGui::ColorConvertFloat4ToU32(
            {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)});
    }
    // Null when there is no texture or no lookup function; the drawing functions take that as a
    // plain coloured block.
    void* Tex(const Texture2D* t) const { return (t && fonts->textureId) ? fonts->textureId(*t) : nullptr; }
};

// One axis-aligned piece, textured or a plain block.
bool Finite(const Rect& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height); }

// True when the mask `m` touches none of the corners `rounding` (ImGui pixels) cuts off `r`.
bool CornersOutside(const Ctx& ctx, const Rect& r, const Rect& m, float rounding) {
    if (rounding <= 0.f) return true;
    // The rounding is in ImGui pixels but r and m are in screen pixels, so it is scaled back for
    // each axis.
    float rx = rounding / ctx.sx, ry = rounding / ctx.sy;
    for (float x : {r.xMin(), r.xMax() - rx})
        for (float y : {r.yMin(), r.yMax() - ry}) {
            Rect corner = Rect::Intersect(m, {x, y, rx, ry});
            if (corner.width > 0.f && corner.height > 0.f) return false;
        }
    return true;
}

// Takes r in screen pixels and rounding in ImGui pixels. The cut to the mask comes before the
// cover test, so a piece whose visible part is hidden is skipped even if it reaches far beyond the
// mask.
void DrawPart(const Ctx& ctx, Rect r, UvRect uv, void* tex, ImU32 col, float rounding) {
    if (!Finite(r) || r.width <= 0.f || r.height <= 0.f) return;
    // A radius cannot exceed half the shorter side: 20 on a piece of 100 by 30 becomes 15.
    rounding = std::max(0.f, std::min(rounding, 0.5f * std::min(r.width * ctx.sx, r.height * ctx.sy)));
    if (ctx.clip) {
        // A piece reaching past its mask (the minimap's ground) is cut to the mask here, so the
        // rasteriser never walks what the scissor throws away; the texture follows the cut.
        Rect m{ctx.clip->x - ctx.offset.x, ctx.clip->y - ctx.offset.y, ctx.clip->width, ctx.clip->height};
        // ToIm adds the offset later, so it has been taken off the mask here; a shadow copy is
        // then cut where it finally appears.
        Rect in = Rect::Intersect(m, r);
        if (in.width <= 0.f || in.height <= 0.f) return;
        // If the mask reaches into a rounded corner the piece stays whole and the list's clip
        // rectangle cuts it, because a smaller rectangle would get its rounding in the wrong
        // place. Otherwise what is left has square corners, hence the zero rounding below.
        if ((in.width < r.width || in.height < r.height) && CornersOutside(ctx, r, m, rounding)) {
            // Maps a position in the uncut piece to its texture coordinate. A piece starting at x
            // = 100 and 200 wide, cut at x = 150, starts at a quarter of its u range. Both lambdas
            // read uv and r, so these change only after the four values are computed.
            auto u = [&](float x) { return uv.u0 + (uv.u1 - uv.u0) * (x - r.x) / r.width; };
            auto v = [&](float y) { return uv.v0 + (uv.v1 - uv.v0) * (y - r.y) / r.height; };
            uv = {u(in.xMin()), v(in.yMin()), u(in.xMax()), v(in.yMax())};
            r = in;
            rounding = 0.f;
        }
    }
    // y flips, so yMax gives the top: a is the top-left corner and b the bottom-right.
    ImVec2 a = ctx.ToIm({r.xMin(), r.yMax()}), b = ctx.ToIm({r.xMax(), r.yMin()});
    // A rounded piece's smoothed edge reaches half a pixel out.
    const float fringe = rounding > 0.f ? 1.f : 0.f;
    if (ctx.Covered({a.x - fringe, a.y - fringe}, {b.x + fringe, b.y + fringe})) return;
    if (tex) {
        // Compares the drawn size with the texture pixels shown: a full 60 pixel wide picture
        // passes from 50 ImGui pixels on. With no sprite, as for a RawImage, the texture size is
        // unknown here and ordinary sampling is used.
        const Texture2D* t = ctx.sprite;
        // Allow a fifth of minification: the nearest mip level stays the full picture below half a level.
        ctx.Sampling(t && b.x - a.x >= std::fabs(uv.u1 - uv.u0) * static_cast<float>(t->width()) / 1.2f &&
                     b.y - a.y >= std::fabs(uv.v1 - uv.v0) * static_cast<float>(t->height()) / 1.2f);
    }
    // The top corner gets v1 and the bottom one v0, since v = 0 is the bottom row while ImGui's y
    // runs downwards.
    if (tex)
        ctx.list->AddImageRounded(tex, a, b, {uv.u0, uv.v1}, {uv.u1, uv.v0}, col, rounding, ImDrawFlags_RoundCornersAll);
    else
        ctx.list->AddRectFilled(a, b, col, rounding, ImDrawFlags_RoundCornersAll);
}

// A rotated element: its four corners (bottom-left, bottom-right, top-right, top-left).
void DrawQuad(const Ctx& ctx, const Vector2 c[4], UvRect uv, void* tex, ImU32 col) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(c[i].x) || !std::isfinite(c[i].y)) return;
    // Rotated corners are not cut to the mask or tested against covers; the clip rectangle pushed
    // by DrawCanvas does the masking.
    ImVec2 tl = ctx.ToIm(c[3]), tr = ctx.ToIm(c[2]), br = ctx.ToIm(c[1]), bl = ctx.ToIm(c[0]);
    if (tex) ctx.Sampling(false);
    if (tex)
        ctx.list->AddImageQuad(tex, tl, tr, br, bl, {uv.u0, uv.v1}, {uv.u1, uv.v1}, {uv.u1, uv.v0}, {uv.u0, uv.v0}, col);
    else
        ctx.list->AddQuadFilled(tl, tr, br, bl, col);
}

// A pie cut out of the rectangle, starting at `origin` and sweeping `amount` of a turn.
void DrawRadial(const Ctx& ctx, const Rect& r, float amount, int origin, bool clockwise, void* tex, ImU32 col) {
    Vector2 c = r.center();
    float hx = r.width * 0.5f, hy = r.height * 0.5f;
    if (!Finite(r) || hx <= 0.f || hy <= 0.f) return;
    // Start angles in degrees, counterclockwise from the right: origin 0 is the bottom, 1 the
    // right, 2 the top and 3 the left. Values outside that range are clamped into it.
    static const float starts[4] = {270.f, 0.f, 90.f, 180.f};
    float start = starts[std::clamp(origin, 0, 3)];
    float dir = clockwise ? -1.f : 1.f, sweep = amount * 360.f;
    // Finds where a ray from the centre leaves the rectangle: the nearer of the vertical and the
    // horizontal side wins. A ray nearly parallel to a side gets FLT_MAX for it and so avoids
    // dividing by zero. With hx 100 and hy 50, 45 degrees gives min(141.4, 70.7), the point (50,
    // 50) from the centre.
    auto boundary = [&](float deg) {
        float cs = std::cos(deg * Mathf::Deg2Rad), sn = std::sin(deg * Mathf::Deg2Rad);
        float t = std::min(std::fabs(cs) > 1e-6f ? hx / std::fabs(cs) : FLT_MAX,
                           std::fabs(sn) > 1e-6f ? hy / std::fabs(sn) : FLT_MAX);
        return Vector2{c.x + cs * t, c.y + sn * t};
    };
    // The outline is straight between corners, so the corners the sweep passes are the only extra points.
    std::vector<std::pair<float, Vector2>> pts{{0.f, boundary(start)}};
    const Vector2 corners[4] = {{hx, hy}, {-hx, hy}, {-hx, -hy}, {hx, -hy}};
    for (Vector2 k : corners) {
        float deg = std::atan2(k.y, k.x) * Mathf::Rad2Deg;
        // Angle from the start to the corner in the sweep's direction; adding 720 keeps fmod's
        // input positive. For a square starting at 90 and going clockwise, the top-right corner at
        // 45 gives (45 - 90) * -1 + 720 = 765, which wraps to 45.
        float off = std::fmod((deg - start) * dir + 720.f, 360.f);
        if (off > 0.f && off < sweep) pts.push_back({off, {c.x + k.x, c.y + k.y}});
    }
    // The corners were added in a fixed order, not in sweep order. The start point stays in front
    // and the end point is added after sorting, so the outline runs from one to the other.
    std::sort(pts.begin() + 1, pts.end(), [](auto& a, auto& b) { return a.first < b.first; });
    pts.push_back({sweep, boundary(start + dir * sweep)});

    // Untextured triangles sample the white pixel of the font atlas, so just the vertex colour
    // shows.
    ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    auto uvOf = [&](Vector2 p) {
        if (!tex) return white;
        return ImVec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height};
    };
    if (tex) {
        ctx.Sampling(false);
        ctx.list->PushTextureID(tex);
    }
    // A fan around the centre: n outline points give n - 1 triangles. A quarter turn from the top
    // of a square has start, corner and end, so 2 triangles. PrimVtx writes one vertex and one
    // index, and the reserved counts must match what the loop writes.
    int tris = static_cast<int>(pts.size()) - 1;
    ctx.list->PrimReserve(tris * 3, tris * 3);
    for (int i = 0; i < tris; ++i) {
        for (Vector2 p : {c, pts[static_cast<size_t>(i)].second, pts[static_cast<size_t>(i) + 1].second})
            ctx.list->PrimVtx(ctx.ToIm(p), uvOf(p), col);
    }
    if (tex) ctx.list->PopTextureID();
}

// Gives the largest centred rectangle of that aspect inside r: 200 by 100 with aspect 1 becomes
// 100 by 100, moved 50 to the right. An unusable aspect or height returns r unchanged.
Rect FitAspect(const Rect& r, float aspect) {
    if (aspect <= 0.f || r.height <= 0.f) return r;
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

void DrawSliced(const Ctx& ctx, const Rect& r, const Texture2D& t, void* tex, ImU32 col, float border, float scale) {
    // bu and bv are the border as a share of the texture, bx and by its size on screen, held to
    // half the rectangle so that opposite borders cannot overlap. A border of 16 on a 64 pixel
    // texture is 0.25; at scale 2 it takes 32 screen pixels, or 20 if the rectangle is 40 wide.
    float bu = border / static_cast<float>(t.width()), bv = border / static_cast<float>(t.height());
    float bx = std::min(border * scale, r.width * 0.5f), by = std::min(border * scale, r.height * 0.5f);
    const float xs[4] = {r.xMin(), r.xMin() + bx, r.xMax() - bx, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + by, r.yMax() - by, r.yMax()};
    const float us[4] = {0.f, bu, 1.f - bu, 1.f};
    const float vs[4] = {0.f, bv, 1.f - bv, 1.f};
    // Corners keep their size, edges stretch along one axis and the middle along both. Where the
    // borders meet, the middle has no size and DrawPart drops it.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            DrawPart(ctx, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], vs[j], us[i + 1], vs[j + 1]},
                     tex, col, 0.f);
}

void DrawImage(const Ctx& outer, const Image& img, Color col, const RectTransform& rt) {
    const Texture2D* t = img.sprite ? img.sprite->texture.get() : nullptr;
    Ctx ctx = outer;
    ctx.sprite = t;
    if (img.sprite) col = Mul(col, img.sprite->tint);
    ImU32 c = Ctx::Col(col);
    void* tex = ctx.Tex(t);
    float scale = rt.ScreenScale();
    // A rotated Simple or Sliced image becomes one stretched quad, without borders, aspect fit or
    // rounding. A Filled one carries on with its screen rectangle.
    if (rt.LocalToScreen().HasRotation() && img.type != Image::Type::Filled) {
        Vector2 corners[4];
        rt.GetScreenCorners(corners);
        DrawQuad(ctx, corners, {}, tex, c);
        return;
    }
    Rect r = rt.GetScreenRect();
    if (img.preserveAspect && t) r = FitAspect(r, static_cast<float>(t->width()) / static_cast<float>(t->height()));
    // cornerRadius is in the element's own units: scale brings it to screen pixels and sy to ImGui
    // pixels, which DrawPart expects.
    float rounding = img.cornerRadius * scale * ctx.sy;
    switch (img.type) {
    case Image::Type::Simple:
        DrawPart(ctx, r, {}, tex, c, rounding);
        return;
    case Image::Type::Sliced: {
        // A border set on the image wins over the sprite's own. Without a texture or a border
        // there is nothing to slice and the image is drawn as a simple one.
        float border = img.sliceBorder > 0.f ? img.sliceBorder : (img.sprite ? SpriteLibrary::SliceBorder(*img.sprite) : 0.f);
        if (tex && t && border > 0.f) DrawSliced(ctx, r, *t, tex, c, border, scale);
        else DrawPart(ctx, r, {}, tex, c, rounding);
        return;
    }
    case Image::Type::Filled:
        break;
    }
    float a = Mathf::Clamp01(img.fillAmount);
    // NaN fails the comparison with zero, so it needs a test of its own.
    if (std::isnan(img.fillAmount) || a <= 0.f) return;
    switch (img.fillMethod) {
    case Image::FillMethod::Horizontal:
        // Origin 1 fills from the far side, here the right. The texture coordinates shrink with
        // the rectangle, so the picture is revealed, not squeezed: a = 0.25 on a width of 200
        // shows the last 50 pixels with u from 0.75 to 1.
        if (img.fillOrigin == 1) DrawPart(ctx, {r.xMax() - a * r.width, r.y, a * r.width, r.height}, {1.f - a, 0, 1, 1}, tex, c, rounding);
        else DrawPart(ctx, {r.x, r.y, a * r.width, r.height}, {0, 0, a, 1}, tex, c, rounding);
        return;
    case Image::FillMethod::Vertical:
        if (img.fillOrigin == 1) DrawPart(ctx, {r.x, r.yMax() - a * r.height, r.width, a * r.height}, {0, 1.f - a, 1, 1}, tex, c, rounding);
        else DrawPart(ctx, {r.x, r.y, r.width, a * r.height}, {0, 0, 1, a}, tex, c, rounding);
        return;
    case Image::FillMethod::Radial360:
        // A full turn is the whole rectangle, so it takes the simple path, which also handles the
        // rounding.
        if (a >= 1.f) DrawPart(ctx, r, {}, tex, c, rounding);
        else DrawRadial(ctx, r, a, img.fillOrigin, img.fillClockwise, tex, c);
        return;
    }
}

void DrawRawImage(const Ctx& ctx, const RawImage& img, Color col, const RectTransform& rt) {
    UvRect uv{img.uvRect.x, img.uvRect.y, img.uvRect.x + img.uvRect.width, img.uvRect.y + img.uvRect.height};
    void* tex = ctx.Tex(img.texture.get());
    if (rt.LocalToScreen().HasRotation()) {
        Vector2 corners[4];
        rt.GetScreenCorners(corners);
        DrawQuad(ctx, corners, uv, tex, Ctx::Col(col));
    } else {
        DrawPart(ctx, rt.GetScreenRect(), uv, tex, Ctx::Col(col), 0.f);
    }
}

// px is the text size in ImGui pixels. The large font takes over above 1.15 times smallSize, so
// the small one is hardly enlarged: with a smallSize of 20 that is above 23. A missing bold font
// falls back to the regular one of the same size class.
ImFont* PickFont(const UiFonts& f, bool bold, float px) {
    ImFont* small = bold && f.bold ? f.bold : f.regular;
    ImFont* large = bold && f.boldLarge ? f.boldLarge : f.regularLarge;
    ImFont* pick = (large && (px > f.smallSize * 1.15f || !small)) ? large : small;
    if (!pick) pick = ImGui::GetFont();
    if (!pick && !ImGui::GetIO().Fonts->Fonts.empty()) pick = ImGui::GetIO().Fonts->Fonts[0];
    return pick;
}

// begin and end point into the string that was laid out, so a Line is valid only while that string
// is unchanged. width is in ImGui pixels at the size used for the layout.
struct Line {
    const char* begin;
    const char* end;
    float width;
};

// Splits s at line feeds and wraps each paragraph to wrapWidth, where 0 turns wrapping off. The
// result has at least one line, even for an empty string, which gives the caret of an empty field
// its place.
void LayoutLines(ImFont* font, float size, const std::string& s, float wrapWidth, std::vector<Line>& lines) {
    lines.clear();
    const char* p = s.data();
    const char* end = p + s.size();
    float scale = size / font->FontSize;
    for (;;) {
        const char* nl = std::find(p, end, '\n');
        if (p == nl) lines.push_back({p, p, 0.f});
        for (const char* q = p; q < nl;) {
            const char* brk = wrapWidth > 0.f ? font->CalcWordWrapPositionA(scale, q, nl, wrapWidth) : nl;
            // No progress here would repeat the loop forever. Bytes of the form 10xxxxxx continue
            // a UTF-8 character and are stepped over, so that the break does not split one.
            if (brk <= q) {
                // A word wider than the box breaks after at least one character.
                brk = q + 1;
                while (brk < nl && (static_cast<unsigned char>(*brk) & 0xC0) == 0x80) ++brk;
            }
            // Spaces at the end of a line are left out of its width, so they do not shift centred
            // or right-aligned text; those after the break are skipped below.
            const char* lineEnd = brk;
            while (lineEnd > q && lineEnd[-1] == ' ') --lineEnd;
            lines.push_back({q, lineEnd, font->CalcTextSizeA(size, FLT_MAX, 0.f, q, lineEnd).x});
            q = brk;
            while (q < nl && *q == ' ') ++q;
        }
        // Tested after the paragraph is laid out, so a text ending in a line feed gets a final
        // empty line: "a" and a line feed make two lines.
        if (nl == end) break;
        p = nl + 1;
    }
}

void DrawText(const Ctx& ctx, const Text& text, Color col, const RectTransform& rt, bool caret) {
    if (text.text.empty() && !caret) return;
    float scale = rt.ScreenScale() * ctx.sy;
    float size = static_cast<float>(text.fontSize) * scale;
    // Written as a negation so that a NaN size returns here too.
    if (!(size >= 1.f) || size > 4096.f) return;
    ImFont* font = PickFont(*ctx.fonts, text.fontStyle == FontStyle::Bold, size);
    if (!font) return;
    Rect r = rt.GetScreenRect();
    if (!Finite(r)) return;
    ImVec2 tl = ctx.ToIm({r.xMin(), r.yMax()});
    float boxW = r.width * ctx.sx, boxH = r.height * ctx.sy;
    float spacing = text.lineSpacing > 0.f ? text.lineSpacing : 1.f;
    std::vector<Line> lines;
    LayoutLines(font, size, text.text, boxW > 1.f ? boxW : 0.f, lines);
    if (text.resizeTextForBestFit) {
        float minSize = std::max(1.f, static_cast<float>(text.resizeTextMinSize) * scale);
        auto fits = [&] {
            if (static_cast<float>(lines.size()) * size * spacing > boxH) return false;
            return std::all_of(lines.begin(), lines.end(), [&](const Line& l) { return l.width <= boxW + 0.5f; });
        };
        // Lays the text out again after each step, because a smaller size moves the breaks. Steps
        // take off 8 percent, so 40 goes to 36.8 and then 33.9, until the text fits or minSize is
        // reached; 64 steps bound the work. The font stays the one picked for the starting size.
        for (int i = 0; i < 64 && size > minSize && !fits(); ++i) {
            size = std::max(minSize, size * 0.92f);
            LayoutLines(font, size, text.text, boxW > 1.f ? boxW : 0.f, lines);
        }
    }
    float lineH = size * spacing;
    float blockH = static_cast<float>(lines.size()) * lineH;
    // Relies on TextAnchor listing three columns for each row, top row first: MiddleRight is 5, so
    // column 2 and row 1. Reordering the enum would misplace text.
    int a = static_cast<int>(text.alignment);
    int col3 = a % 3, row3 = a / 3;
    // If the block is taller than the box the remainder is negative: middle text spills evenly
    // over both edges and lower text over the top.
    float y = tl.y + (row3 == 0 ? 0.f : row3 == 1 ? (boxH - blockH) * 0.5f : boxH - blockH);
    ImU32 c = Ctx::Col(col);
    float x = tl.x;
    for (const Line& l : lines) {
        x = tl.x + (col3 == 0 ? 0.f : col3 == 1 ? (boxW - l.width) * 0.5f : boxW - l.width);
        if (l.end > l.begin) ctx.list->AddText(font, size, {x, y}, c, l.begin, l.end);
        y += lineH;
    }
    // Shown during the first half of each second. The loop has left x at the start of the last
    // line and y one line below it, hence the step back by lineH.
    if (caret && std::fmod(ImGui::GetTime(), 1.0) < 0.5) {
        float cx = x + (lines.empty() ? 0.f : lines.back().width) + 1.f, cy = y - lineH;
        ctx.list->AddLine({cx, cy}, {cx, cy + size}, c, std::max(1.f, size * 0.08f));
    }
}

void DrawGraphic(const Ctx& ctx, Graphic* g, Color col, const RectTransform& rt, bool caret) {
    if (auto* img = dynamic_cast<Image*>(g)) DrawImage(ctx, *img, col, rt);
    else if (auto* raw = dynamic_cast<RawImage*>(g)) DrawRawImage(ctx, *raw, col, rt);
    else if (auto* text = dynamic_cast<Text*>(g)) DrawText(ctx, *text, col, rt, caret);
    else if (auto* backdrop = dynamic_cast<ModalBackdrop*>(g)) DrawPart(ctx, backdrop->ScreenRect(), {}, nullptr, Ctx::Col(col), 0.f);
}

// Shadow and outline copies go underneath the graphic itself.
void DrawEffects(const Ctx& ctx, Graphic* g, Color col, const RectTransform& rt) {
    for (Shadow* fx : g->gameObject()->GetComponents<Shadow>()) {
        if (!fx->enabled()) continue;
        Color c = fx->effectColor;
        if (fx->useGraphicAlpha) c.a *= col.a;
        // Below half a step of 8-bit alpha the colour rounds to fully transparent.
        if (c.a < 0.5f / 255.f) continue;
        float s = rt.ScreenScale();
        Vector2 d{fx->effectDistance.x * s, fx->effectDistance.y * s};
        const Vector2 shadow[1] = {d};
        // An outline is the graphic drawn four times, shifted towards each diagonal; a plain
        // shadow is drawn once.
        const Vector2 outline[4] = {d, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
        bool isOutline = dynamic_cast<Outline*>(fx) != nullptr;
        for (int i = 0; i < (isOutline ? 4 : 1); ++i) {
            Ctx moved = ctx;
            moved.offset = isOutline ? outline[i] : shadow[0];
            DrawGraphic(moved, g, c, rt, false);
        }
    }
}

// The pixels the scissor for `clip` (ImGui pixels) surely lets through, as the ImGui renderer sets it:
// whole framebuffer pixels from truncated corners, so fractional edges lose up to a pixel or two.
ImVec4 ScissorInside(ImVec4 clip) {
    const ImVec2 s = ImGui::GetIO().DisplayFramebufferScale;
    const float sx = s.x > 0.f ? s.x : 1.f, sy = s.y > 0.f ? s.y : 1.f;
    auto whole = [](float v) { return std::floor(v) == v; };
    auto inward = [&](float lo, float hi, float k) {
        lo *= k, hi *= k;
        // Edges on whole framebuffer pixels are kept, others move inwards: 10.4 to 20.6 at scale 1
        // becomes 11 to 19. Claiming too little costs some extra drawing; claiming too much would
        // leave a gap where something was skipped.
        if (whole(lo) && whole(hi)) return ImVec2{lo / k, hi / k};
        return ImVec2{std::ceil(lo) / k, (std::floor(hi) - 1.f) / k};
    };
    ImVec2 x = inward(clip.x, clip.z, sx), y = inward(clip.y, clip.w, sy);
    const float fbH = ImGui::GetIO().DisplaySize.y * sy;
    // With a fractional framebuffer height even whole edges can end up shifted, so one more
    // framebuffer pixel goes at the top and bottom.
    if (!whole(fbH)) y = {y.x + 1.f / sy, y.y - 1.f / sy};
    return {x.x, y.x, x.y, y.y};
}

// A graphic that passed the visibility tests, with its final colour. item points into DrawCanvas's
// items vector, which must not change while these are in use.
struct Drawn {
    const UiDrawItem* item;
    RectTransform* rt;
    Color col;
};

// An Image that paints its whole rectangle opaque in one plain block: later pieces of the canvas
// wholly inside it need not be drawn.
bool CoverOf(const Ctx& ctx, const Drawn& d, ImVec4& out) {
    // Returns false in doubt, which merely means drawing something hidden. A filled or
    // aspect-fitted image can leave part of its rectangle unpainted, so neither counts.
    auto* img = dynamic_cast<Image*>(d.item->graphic);
    if (!img || img->type == Image::Type::Filled || img->preserveAspect) return false;
    const Texture2D* t = img->sprite ? img->sprite->texture.get() : nullptr;
    // A texture may have see-through pixels, so only images drawn as a plain block qualify.
    if (ctx.Tex(t)) return false;
    Color col = img->sprite ? Mul(d.col, img->sprite->tint) : d.col;
    // Tests the alpha as packed for drawing, so 0.999 counts as opaque because it rounds to 255.
    if ((Ctx::Col(col) >> IM_COL32_A_SHIFT & 0xFF) != 0xFF) return false;
    if (d.rt->LocalToScreen().HasRotation()) return false;
    Rect r = d.rt->GetScreenRect();
    if (!Finite(r) || r.width <= 0.f || r.height <= 0.f) return false;
    float rounding = img->cornerRadius * d.rt->ScreenScale() * ctx.sy;
    // The same limit as in DrawPart; the two must stay in step, or the block claimed here would
    // differ from the one drawn.
    rounding = std::max(0.f, std::min(rounding, 0.5f * std::min(r.width * ctx.sx, r.height * ctx.sy)));
    // Rounded corners let the background through, so a rounded block counts only if its mask keeps
    // clear of them.
    if (d.item->clipped) {
        if (rounding > 0.f && !CornersOutside(ctx, r, d.item->clip, rounding)) return false;
        r = Rect::Intersect(r, d.item->clip);
        if (r.width <= 0.f || r.height <= 0.f) return false;
    } else if (rounding > 0.f) {
        return false;
    }
    ImVec2 a = ctx.ToIm({r.xMin(), r.yMax()}), b = ctx.ToIm({r.xMax(), r.yMin()});
    out = {a.x, a.y, b.x, b.y};
    // Near a fractional mask edge the scissor may drop pixels of this block, so its claim shrinks
    // to those that surely get painted.
    if (d.item->clipped) {
        ImVec2 ca = ctx.ToIm({d.item->clip.xMin(), d.item->clip.yMax()}), cb = ctx.ToIm({d.item->clip.xMax(), d.item->clip.yMin()});
        ImVec4 s = ScissorInside({ca.x, ca.y, cb.x, cb.y});
        out = {std::max(out.x, s.x), std::max(out.y, s.y), std::min(out.z, s.z), std::min(out.w, s.w)};
    }
    return out.x < out.z && out.y < out.w;
}

void DrawCanvas(const Ctx& ctx, Canvas* root) {
    // State tints for graphics that belong to a Selectable, and the label of the focused field.
    std::unordered_map<const Graphic*, Color> tints;
    std::unordered_set<const Text*> carets;
    for (Selectable* s : root->GetComponentsInChildren<Selectable>()) {
        if (!s->isActiveAndEnabled()) continue;
        if (Graphic* g = s->TargetGraphic()) tints[g] = s->CurrentTint();
        if (auto* field = dynamic_cast<InputField*>(s); field && field->isFocused() && field->textComponent)
            carets.insert(field->textComponent.get());
    }
    // The order of this vector is the drawing order, and drawn keeps it.
    std::vector<UiDrawItem> items;
    CollectGraphics(root, items);
    std::vector<Drawn> drawn;
    for (const UiDrawItem& item : items) {
        Graphic* g = item.graphic;
        RectTransform* rt = g->rectTransform();
        if (!rt) continue;
        Color col = g->color;
        if (auto it = tints.find(g); it != tints.end()) col = Mul(col, it->second);
        col.a *= CanvasGroup::EffectiveAlpha(g->gameObject());
        // Invisible graphics are dropped before the covers are looked for.
        if (col.a < 0.5f / 255.f) continue;
        if (item.clipped) {
            // Whatever lies wholly outside the mask (most of a long list) costs nothing.
            Rect inside = Rect::Intersect(item.clip, rt->GetScreenRect());
            if (inside.width <= 0.f || inside.height <= 0.f) continue;
        }
        drawn.push_back({&item, rt, col});
    }
    // What an opaque block paints over is not drawn underneath it (the minimap's frame under its ground).
    std::vector<std::pair<size_t, ImVec4>> covers;
    // Covers are gathered before anything is drawn, because each graphic has to know about later
    // ones. The stored index is the position in drawn, which Covered compares with Ctx::item.
    for (size_t i = 0; i < drawn.size(); ++i)
        if (ImVec4 c; CoverOf(ctx, drawn[i], c)) covers.push_back({i, c});
    for (size_t i = 0; i < drawn.size(); ++i) {
        const UiDrawItem& item = *drawn[i].item;
        Graphic* g = item.graphic;
        RectTransform* rt = drawn[i].rt;
        Color col = drawn[i].col;
        if (item.clipped) {
            ImVec2 a = ctx.ToIm({item.clip.xMin(), item.clip.yMax()}), b = ctx.ToIm({item.clip.xMax(), item.clip.yMin()});
            // Needed besides the cut in DrawPart, since text, rotated quads and pies rely on this
            // clip rectangle alone. true intersects it with the clip already on the list.
            ctx.list->PushClipRect(a, b, true);
        }
        Ctx drawCtx = ctx;
        if (item.clipped) drawCtx.clip = &item.clip;
        drawCtx.covers = &covers;
        drawCtx.item = i;
        // The box's shadow belongs to the box, not to the screen behind it.
        if (!dynamic_cast<ModalBackdrop*>(g)) DrawEffects(drawCtx, g, col, *rt);
        auto* text = dynamic_cast<Text*>(g);
        DrawGraphic(drawCtx, g, col, *rt, text && carets.count(text) > 0);
        if (item.clipped) ctx.list->PopClipRect();
    }
}

} // namespace

UiFonts LoadUiFonts(const std::string& fontDir) {
    UiFonts fonts;
    if (!ImGui::GetCurrentContext()) {
        Debug::LogError("LoadUiFonts needs an ImGui context; interface text will use no font");
        return fonts;
    }
    ImGuiIO& io = ImGui::GetIO();
    // Latin with accents, dashes and quotes, currency signs, arrows, stars and check marks.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20A0, 0x20CF,
                                     0x2190, 0x2193, 0x2605, 0x2606, 0x2713, 0x2717, 0};
    // One built-in font shared by the files that fail to load, so it is added to the atlas at most
    // once.
    ImFont* fallback = nullptr;
    auto load = [&](const char* file, float size) -> ImFont* {
        std::filesystem::path path = std::filesystem::path(fontDir) / file;
        std::error_code ec;
        // The error_code overload reports an unreadable path as false and does not throw.
        if (std::filesystem::is_regular_file(path, ec)) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            cfg.OversampleV = 1;
            // ImGui keeps the pointer to ranges and reads it when the atlas is built, which is why
            // that array is static.
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(path.string().c_str(), size, &cfg, ranges)) return f;
        }
        Debug::LogWarning("Font " + Debug::Echo(path.string(), 4096) + " not found; using the built-in font");
        if (!fallback) fallback = io.Fonts->AddFontDefault();
        return fallback;
    };
    fonts.regular = load("DejaVuSans.ttf", fonts.smallSize);
    fonts.bold = load("DejaVuSans-Bold.ttf", fonts.smallSize);
    fonts.regularLarge = load("DejaVuSans.ttf", fonts.largeSize);
    fonts.boldLarge = load("DejaVuSans-Bold.ttf", fonts.largeSize);
    return fonts;
}

void DrawInterface(World& world, ImDrawList* list, const UiFonts& fonts) {
    if (!list || !ImGui::GetCurrentContext()) return;
    const ScreenInfo& s = world.services.screen;
    // At least 1, because both are divisors in the scale below.
    float w = static_cast<float>(std::max(1, s.width)), h = static_cast<float>(std::max(1, s.height));
    ImVec2 display = ImGui::GetIO().DisplaySize;
    bool plain = false;
    // The world may be laid out in a different size than ImGui displays: a screen 1920 wide on a
    // display 960 wide gives sx = 0.5. An unset display size falls back to a scale of 1.
    Ctx ctx{list, &fonts, h, display.x > 0.f ? display.x / w : 1.f, display.y > 0.f ? display.y / h : 1.f, {}};
    ctx.plainSampling = &plain;
    for (Canvas* root : Canvas::SortedRoots(world)) DrawCanvas(ctx, root);
    ctx.Sampling(false); // whatever is added to the list after the interface samples as before
}

} // namespace engine
