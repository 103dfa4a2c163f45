// Words painted for signs in the world: each letter on its own 6-pixel step, ink only where the
// letter is, unknown characters blank, and a long text cut rather than a huge texture.
#include <gtest/gtest.h>

#include "platform/render/PixelFont.h"

namespace {

using engine::Color;
using engine::PixelFont;

int Ink(const engine::Texture2D& t, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = x0; x < x1; ++x) n += t.GetPixel(x, y).r > 0.5f;
    return n;
}

TEST(PixelFontTest, LettersLandInTheirOwnCellsInInkOnPaper) {
    const Color ink{1, 0, 0, 1}, paper{0, 0, 1, 1};
    const auto t = PixelFont::Render("I-?a", ink, paper, 2);
    EXPECT_EQ(t->width(), PixelFont::Columns("I-?a") * 2);
    EXPECT_EQ(t->height(), PixelFont::kRows * 2);
    auto cell = [&](int i) { return Ink(*t, (1 + 6 * i) * 2, (6 + 6 * i) * 2); };
    EXPECT_EQ(cell(0), (3 + 5 + 3) * 4) << "I: two bars and a stem, 2x2 texels a letter pixel";
    EXPECT_EQ(cell(1), 5 * 4) << "-: one row";
    EXPECT_EQ(cell(2), 0) << "no letter for '?': blank";
    EXPECT_EQ(cell(3), Ink(*PixelFont::Render("A", ink, paper, 2), 2, 12)) << "lower case reads as upper";
    // The margin and the gaps between letters stay paper.
    for (int y = 0; y < t->height(); ++y) {
        EXPECT_EQ(t->GetPixel(0, y).b, 1.f);
        EXPECT_EQ(t->GetPixel(6 * 2, y).b, 1.f);
    }
    // Row 0 is the bottom: an L's foot is low, its top right is paper.
    const auto l = PixelFont::Render("L", ink, paper, 1);
    EXPECT_GT(l->GetPixel(5, 1).r, 0.5f);
    EXPECT_LT(l->GetPixel(5, PixelFont::kRows - 2).r, 0.5f);
}

TEST(PixelFontTest, AnEmptyOrOverlongTextStaysSmall) {
    EXPECT_GT(PixelFont::Render("", {1, 1, 1, 1}, {0, 0, 0, 1})->width(), 0);
    const std::string endless(100000, 'W');
    EXPECT_EQ(PixelFont::Columns(endless), PixelFont::Columns(std::string(64, 'W')));
    EXPECT_LE(PixelFont::Render(endless, {1, 1, 1, 1}, {0, 0, 0, 1}, 1000)->width(), 385 * 16);
}

} // namespace
