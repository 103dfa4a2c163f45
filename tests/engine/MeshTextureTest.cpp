// Geometry and pictures as data: normals, bounds, pixels and change versions.
#include <limits>

#include "platform/engine/Mesh.h"
#include "platform/engine/Texture2D.h"
#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Works on small meshes and textures in memory and checks the numbers they hold. The mesh test
// feeds sound and broken triangles together and checks normals and bounds; the texture test writes
// pixels inside and outside the picture and reads them back by pixel, by fraction and as raw
// bytes. Both check that the version counter grows after a change.
TEST(MeshTest, NormalsFaceTheSideThatSeesClockwiseWinding) {
    Mesh m;
    // Seen from -z (looking along +z): origin, up, right is clockwise.
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 5, 5}};
    // One whole triangle, one with an index past the four vertices, and a lone leftover index that
    // makes no triangle.
    m.triangles = {0, 1, 2, 0, 1, 9 /* out of range: skipped */, 3};
    auto v = m.version;
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_VEC_NEAR(m.normals[static_cast<size_t>(i)], Vector3::back());
    // No valid triangle uses vertex 3, so its normal stays zero; the bounds below still include
    // it.
    EXPECT_VEC_NEAR(m.normals[3], Vector3::zero());
    EXPECT_GT(m.version, v);
    EXPECT_VEC_NEAR(m.boundsMin(), Vector3(0, 0, 0));
    EXPECT_VEC_NEAR(m.boundsMax(), Vector3(5, 5, 5));
    EXPECT_VEC_NEAR(Mesh{}.boundsMin(), Vector3::zero());
}

TEST(TextureTest, PixelsClampOnReadIgnoreBadWritesAndCountChanges) {
    Texture2D t(4, 2, Color::black());
    t.SetPixel(0, 0, Color::red()); // bottom-left
    t.SetPixel(3, 1, Color::blue());
    t.SetPixel(4, 0, Color::green());
    t.SetPixel(-1, 0, Color::green());
    // Had the write at x = -1 been clamped the way reads are, this pixel would be green.
    EXPECT_EQ(t.GetPixel(0, 0), Color::red());
    EXPECT_EQ(t.GetPixel(-5, -5), Color::red());
    EXPECT_EQ(t.GetPixel(9, 9), Color::blue());
    EXPECT_EQ(t.rgba()[0], 255);
    // Rows run from the bottom, four bytes a pixel: pixel (3, 1) starts at byte 28, and its blue
    // is byte 30.
    EXPECT_EQ(t.rgba()[(1 * 4 + 3) * 4 + 2], 255);

    EXPECT_EQ(t.GetPixelBilinear(0.f, 0.f), Color::red());
    EXPECT_EQ(t.GetPixelBilinear(1.f, 1.f), Color::blue());
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so an ordinary clamp can let it through to the pixel
    // index.
    EXPECT_EQ(t.GetPixelBilinear(nan, nan), Color::red());
    EXPECT_EQ(t.GetPixelBilinear(-inf, -1e30f), Color::red());
    EXPECT_EQ(t.GetPixelBilinear(inf, 1e30f), Color::blue());

    auto v = t.version;
    t.Apply();
    EXPECT_GT(t.version, v);
    Texture2D tiny(0, -3);
    EXPECT_EQ(tiny.width(), 1);
    EXPECT_EQ(tiny.height(), 1);
}

} // namespace
} // namespace enginetest
