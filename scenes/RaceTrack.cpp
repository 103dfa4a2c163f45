/*
 * Turns a race's corner points into a smoothed closed loop and derives the ground mesh, the start
 * pose and the garage picture from it. TrackMesh, TrackStart and TrackPicture each call TrackLine
 * afresh, so they agree on the curve without sharing state; the picture only samples it more
 * densely. Points are flat, with their y used as the world's z, and neighbour indices wrap so the
 * last point joins the first. They index the line without checking its length, relying on ReadRace
 * having demanded at least 3 corners.
 */
#include "scenes/RaceTrack.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshFactory.h"

namespace racing {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Each corner yields `perCorner` points, the first being the corner itself, since at t = 0 the
// formula reduces to p1. Four corners at 12 give 48 points, with corner 1 at index 12. The inner
// loop stops before t = 1 because that point opens the next segment and would otherwise appear
// twice. Fewer than 3 corners come back unsmoothed.
std::vector<Vector2> TrackLine(const std::vector<Vector2>& c, int perCorner) {
    std::vector<Vector2> out;
    const size_t n = c.size();
    if (n < 3) return c;
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n =
        // 4, i = 0 gives 3.
        const Vector2 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        for (int k = 0; k < perCorner; ++k) { // Catmull-Rom from p1 to p2
            const float t = static_cast<float>(k) / static_cast<float>(perCorner), t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.f + (p2 - p0) * t + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * t2 +
                           (p1 * 3.f - p0 - p2 * 3.f + p3) * t3) *
                          0.5f);
        }
    }
    return out;
}

namespace {

// Takes the direction from the previous to the next point, so the two segments meeting at a point
// share one normal. Travel along (0, 1) gives (1, 0). Coinciding neighbours have no direction, so
// a fixed normal avoids dividing by zero.
Vector2 Normal(const std::vector<Vector2>& line, size_t i) {
    const size_t n = line.size();
    Vector2 d = line[(i + 1) % n] - line[(i + n - 1) % n];
    const float len = d.magnitude();
    if (len < 1e-5f) return {1, 0};
    d = d * (1.f / len);
    return {d.y, -d.x}; // to the right of travel
}

// A flat strip between two offsets from the centre line, at height y.
void Strip(engine::MeshBuilder& b, const std::vector<Vector2>& line, float from, float to, float y, Color a, Color alt, int every) {
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vector2 ni = Normal(line, i), nj = Normal(line, j);
        // The far edge uses point j's own normal, so the next segment begins on exactly these two
        // corners and bends leave no gaps.
        const Vector2 a0 = line[i] + ni * from, a1 = line[i] + ni * to, b0 = line[j] + nj * from, b1 = line[j] + nj * to;
        // `every` is the run length of a colour in segments: 3 paints segments 0-2 in `a` and 3-5
        // in `alt`. Zero means one colour, and is tested first because it would be a divisor.
        const Color c = every > 0 && (i / static_cast<size_t>(every)) % 2 ? alt : a;
        const Vector3 p[4] = {{a0.x, y, a0.y}, {a1.x, y, a1.y}, {b1.x, y, b1.y}, {b0.x, y, b0.y}};
        b.Triangle(p[0], p[1], p[2], c, {0, 1, 0});
        b.Triangle(p[0], p[2], p[3], c, {0, 1, 0});
    }
}

} // namespace

engine::MeshPtr TrackMesh(const RaceEntry& race) {
    const std::vector<Vector2> line = TrackLine(race.track);
    engine::MeshBuilder b;
    const float half = race.trackWidth / 2;
    // The layers overlap, so each lies slightly higher than the one it covers; at equal heights
    // they would flicker through each other. For a width of 10 the verge spans -9 to 9, the
    // asphalt -5 to 5 and the kerbs end at 6.2.
    Strip(b, line, -half - 4.f, half + 4.f, 0.01f, race.verge, race.verge, 0);
    Strip(b, line, -half, half, 0.03f, {0.17f, 0.17f, 0.19f, 1}, {0.17f, 0.17f, 0.19f, 1}, 0);
    Strip(b, line, -half - 1.2f, -half, 0.04f, {0.85f, 0.12f, 0.10f, 1}, {0.95f, 0.95f, 0.95f, 1}, 1);
    Strip(b, line, half, half + 1.2f, 0.04f, {0.85f, 0.12f, 0.10f, 1}, {0.95f, 0.95f, 0.95f, 1}, 1);
    // The alternate colour is the asphalt's own, which makes every second segment look like a gap.
    Strip(b, line, -0.15f, 0.15f, 0.045f, {0.92f, 0.92f, 0.85f, 1}, {0.17f, 0.17f, 0.19f, 1}, 1); // centre dashes
    // The chequered start across the track.
    const Vector2 s = line[0], nrm = Normal(line, 0), along{-nrm.y, nrm.x};
    const int squares = 8;
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < squares; ++k) {
            const float w = race.trackWidth / squares;
            // With a width of 16, w is 2, the square centres run from -7 to 7 across the track,
            // and the two rows sit 1 before and 1 after the line.
            const Vector2 c = s + nrm * (-half + w * (static_cast<float>(k) + 0.5f)) + along * (static_cast<float>(row) - 0.5f) * w;
            const Color col = (k + row) % 2 ? Color{0.05f, 0.05f, 0.05f, 1} : Color{0.97f, 0.97f, 0.97f, 1};
            b.Quad({c.x, 0.05f, c.y}, Vector3{nrm.x, 0, nrm.y} * (w / 2), Vector3{along.x, 0, along.y} * (w / 2), col);
        }
    return b.Build("Track");
}

void TrackStart(const RaceEntry& race, Vector3& position, float& yaw) {
    const std::vector<Vector2> line = TrackLine(race.track);
    // The car stands two curve points before line[0], facing it, so it begins just short of the
    // chequered squares.
    const Vector2 p = line[line.size() - 2], d = line[0] - line[line.size() - 2];
    position = {p.x, 0.6f, p.y};
    // x comes first so the angle is measured from +z towards +x: (0, 1) gives 0 degrees and (1, 0)
    // gives 90.
    yaw = std::atan2(d.x, d.y) * engine::Mathf::Rad2Deg;
}

engine::TexturePtr TrackPicture(const RaceEntry& race, int width, int height) {
    auto tex = std::make_shared<engine::Texture2D>(width, height, race.ground);
    const std::vector<Vector2> line = TrackLine(race.track, 24);
    Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Vector2& p : line) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const float margin = 0.14f;
    // The smaller scale fits both directions without distorting the shape: a 100 by 100 loop in
    // 400 by 200 pixels gets min(2.88, 1.44) = 1.44. The floor of 1 keeps a loop with no extent on
    // one axis from dividing by zero.
    const float scale = std::min(static_cast<float>(width) * (1 - 2 * margin) / std::max(hi.x - lo.x, 1.f),
                                 static_cast<float>(height) * (1 - 2 * margin) / std::max(hi.y - lo.y, 1.f));
    const Vector2 mid = (lo + hi) * 0.5f;
    auto toPixel = [&](Vector2 p) {
        return Vector2{static_cast<float>(width) / 2 + (p.x - mid.x) * scale, static_cast<float>(height) / 2 + (p.y - mid.y) * scale};
    };
    // A soft sky-coloured band at the top and a vignette, so the picture reads as a place.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = static_cast<float>(y) / static_cast<float>(height);
            const float dx = (static_cast<float>(x) / static_cast<float>(width) - 0.5f) * 2, dy = (v - 0.5f) * 2;
            // Brightness falls from 1 at the centre to 0.65 in the corners, where dx and dy both
            // reach 1 in size.
            const float shade = 1.f - 0.35f * std::min(1.f, (dx * dx + dy * dy) * 0.5f);
            const Color base = Color::Lerp(race.ground, race.sky, std::clamp((v - 0.75f) * 4.f, 0.f, 1.f));
            tex->SetPixel(x, y, {base.r * shade, base.g * shade, base.b * shade, 1});
        }
    // Stamps filled discs along each segment. One step more than the whole pixel length keeps
    // neighbouring centres under a pixel apart, and keeps `steps` above zero when two points share
    // a pixel.
    auto stroke = [&](float radius, Color c) {
        for (size_t i = 0; i < line.size(); ++i) {
            const Vector2 a = toPixel(line[i]), b = toPixel(line[(i + 1) % line.size()]);
            const int steps = static_cast<int>((b - a).magnitude()) + 1;
            for (int s = 0; s <= steps; ++s) {
                const Vector2 p = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
                const int r = static_cast<int>(std::ceil(radius));
                for (int oy = -r; oy <= r; ++oy)
                    for (int ox = -r; ox <= r; ++ox)
                        if (static_cast<float>(ox * ox + oy * oy) <= radius * radius)
                            tex->SetPixel(static_cast<int>(p.x) + ox, static_cast<int>(p.y) + oy, c);
            }
        }
    };
    const float w = std::max(3.f, race.trackWidth * scale * 0.5f);
    // Widest first: each later stroke covers the middle of the one before, leaving a pale edge,
    // the asphalt and a thin centre line.
    stroke(w + 3, {0.96f, 0.96f, 0.96f, 1});
    stroke(w, {0.16f, 0.16f, 0.18f, 1});
    stroke(1.2f, {0.95f, 0.80f, 0.20f, 1});
    // The start flag: a chequered square on the line.
    const Vector2 s = toPixel(line[0]);
    for (int oy = -6; oy < 6; ++oy)
        for (int ox = -6; ox < 6; ++ox) {
            // Adding 6 keeps the division on non-negative numbers. Without it, truncation towards
            // zero would make the cells around the centre wider than 3 pixels.
            const bool white = ((ox + 6) / 3 + (oy + 6) / 3) % 2 == 0;
            tex->SetPixel(static_cast<int>(s.x) + ox, static_cast<int>(s.y) + oy, white ? Color::white() : Color{0.05f, 0.05f, 0.05f, 1});
        }
    tex->Apply();
    return tex;
}

} // namespace racing
