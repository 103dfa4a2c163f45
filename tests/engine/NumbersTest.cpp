// Amounts as the interface writes them, wide products that saturate, and the named quality levels.
#include <gtest/gtest.h>

#include <climits>

#include "platform/engine/NumberFormat.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/WholeNumbers.h"
#include "platform/engine/World.h"

namespace engine {
namespace {

// Compares number texts, saturating sums and products, and quality steps with fixed expected
// results, mostly at the ends of their ranges. The number tests are plain calls, while the quality
// test needs a live World, since the level is kept in its services.
TEST(NumberFormat, GroupsThousandsInOneFixedForm) {
    struct Case {
        long long v;
        const char *n0, *c0;
    };
    // The minus sign goes before the dollar sign. LLONG_MIN has no positive counterpart in a long
    // long, so its digits cannot be had by simply negating it.
    const Case cases[] = {{0, "0", "$0"},
                          {999, "999", "$999"},
                          {1000, "1,000", "$1,000"},
                          {15000, "15,000", "$15,000"},
                          {-1234567, "-1,234,567", "-$1,234,567"},
                          {INT_MAX, "2,147,483,647", "$2,147,483,647"},
                          {LLONG_MIN, "-9,223,372,036,854,775,808", "-$9,223,372,036,854,775,808"}};
    for (const Case& c : cases) {
        EXPECT_EQ(NumberFormat::N0(c.v), c.n0);
        EXPECT_EQ(NumberFormat::C0(c.v), c.c0);
    }
}

TEST(WholeNumbers, SumsAndProductsStopAtTheLimits) {
    EXPECT_EQ(AddSaturated(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(AddSaturated(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(AddSaturated(40, 2), 42);
    EXPECT_EQ(MultiplySaturated(50, 2, 3), 300);
    // This product is near 9.9e27, too large even for 64 bits, so saturation must also hold
    // between the factors and not only at the final narrowing.
    EXPECT_EQ(MultiplySaturated(INT_MAX, INT_MAX, INT_MAX), INT_MAX);
    EXPECT_EQ(MultiplySaturated(INT_MIN, INT_MAX, 2), INT_MIN);
    EXPECT_EQ(MultiplySaturated(-7, 3), -21);
}

TEST(QualitySettings, StepsThroughNamedLevelsAndHoldsAtTheEnds) {
    World world;
    world.services.qualityLevel = 0;
    EXPECT_EQ(QualitySettings::currentName(), "Low");
    QualitySettings::DecreaseLevel();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    for (int i = 0; i < 5; ++i) QualitySettings::IncreaseLevel();
    // Five steps up from 0 reach the top for as long as there are at most six names.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::names().size()) - 1);
    EXPECT_EQ(QualitySettings::currentName(), "High");
    QualitySettings::SetQualityLevel(-40);
    EXPECT_EQ(QualitySettings::currentName(), "Low");
}

} // namespace
} // namespace engine
