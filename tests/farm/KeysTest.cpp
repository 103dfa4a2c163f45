/*
 * Pins down the stored-preference keys and the names they are built from. Simple keys are checked
 * against literal texts, then read while absent, so their built-in defaults show, and some are
 * written and read back through PlayerPrefs. Composite keys are compared as finished texts only.
 * The last test checks the job, status and crop names that composite keys and stored values use.
 */
#include "farm/gameplay/Keys.h"

#include "farm/gameplay/FarmNames.h"
#include "farm/gameplay/ShopKeys.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

using testing::FarmTest;

class KeysTest : public FarmTest {};

// What stored games rely on: exact texts, kinds and the values assumed when absent.
TEST_F(KeysTest, AbsentKeysReadTheirDefaults) {
    // Holds the key by reference, so Get and Set act on the real key object.
    struct IntCase { const IntKey& key; const char* text; int absent; };
    const IntCase ints[] = {
        {keys::TutorialTimer, "TutorialTimer", 5}, {keys::SCForTask, "SCForTask", 99},
        {keys::GCForTask, "GCForTask", 99},         {keys::SomeProgressMaded, "SomeProgressMaded", 0},
        {keys::RewardWacthed, "RewardWacthed", 0},  {keys::LvlCompleteAdCallDB, "LvlCompleteAdCallDB", 0},
        {keys::TimerStarts, "TimerStarts", 0},      {keys::VehicleId, "VehicleId", 0},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(c.key.text, c.text);
        EXPECT_EQ(c.key.Get(), c.absent) << c.text;
        // The absent value must be read before this write. 7 differs from the listed defaults and
        // from the -1 fallback below, so reading 7 proves the key stores under exactly this text.
        c.key.Set(7);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(c.text, -1), 7) << c.text;
    }
    EXPECT_EQ(keys::JobToDo.Get(), "plowing");
    EXPECT_EQ(keys::CurrentStatus("Field1").Get(), "notAssigned");
    EXPECT_FLOAT_EQ(keys::Yrot("Plough").Get(), -110.f);
    // This key takes its default from the caller, while Yrot above carries its own.
    EXPECT_FLOAT_EQ(keys::Xpos("Plough").Get(410.f), 410.f);
    EXPECT_FALSE(keys::HarvestorIsFull.Get());
}

TEST_F(KeysTest, CompositeKeysJoinPrefixAndSuffixWithoutSeparator) {
    EXPECT_EQ(keys::IsTractorBought(0).text, "IsTractorBought0");
    EXPECT_EQ(keys::MachineBought(JobName(JobToDo::harvesting)).text, "MachineBoughtharvesting");
    EXPECT_EQ(keys::CropIsfullyGrownForSpraying("Field12").text, "CropIsfullyGrownForSpraying" "Field12");
    EXPECT_EQ(keys::TimeforJobOfField("Field3").text, "TimeforJobField3");
    EXPECT_EQ(keys::SacksInInventory(CropName(CropToGrow::sugarcane)).text, "SacksInInventorysugarcane");
    EXPECT_EQ(keys::Price(ShopKeys::SunFlowerKey, 2).text, "SunFlowerPrices2");
    EXPECT_EQ(keys::PriceStatus(ShopKeys::CornKey, 0).text, "CornPricestatus0");
    // Here the given key lands between "Total" and "Coins", so the doubled "Total" belongs to the
    // stored text.
    EXPECT_EQ(keys::Lifetime(ShopKeys::TotalGCKey).text, "TotalTotalGCCoins");
}

// Flags kept as texts are written "true"/"false", and anything else reads as false.
TEST_F(KeysTest, TextFlagsAreTrueOnlyForTheTextTrue) {
    const TextFlagKey flag = keys::CropIsfullyGrown("Field1");
    flag.Set(true);
    EXPECT_EQ(engine::PlayerPrefs::GetString("CropIsfullyGrownField1"), "true");
    // "True" shows that the comparison respects case.
    for (const char* stored : {"True", "1", "", "yes"}) {
        engine::PlayerPrefs::SetString("CropIsfullyGrownField1", stored);
        EXPECT_FALSE(flag.Get()) << stored;
    }
}

TEST_F(KeysTest, NamesRoundTripAndUnknownNamesMatchNothing) {
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(JobFromName(JobName(static_cast<JobToDo>(j))), static_cast<JobToDo>(j));
    for (int s = 0; s <= 7; ++s)
        EXPECT_EQ(StatusFromName(StatusName(static_cast<fieldCurrentStatus>(s))), static_cast<fieldCurrentStatus>(s));
    EXPECT_EQ(CropFromName("wheat"), CropToGrow::wheat);
    // "Plowing" fails on case alone. "notAssigned" is what CurrentStatus gives when nothing is
    // stored, so such a field matches no status.
    for (const char* bad : {"none", "Plowing", "", "notAssigned"}) {
        EXPECT_FALSE(JobFromName(bad)) << bad;
        EXPECT_FALSE(CropFromName(bad)) << bad;
        EXPECT_FALSE(StatusFromName(bad)) << bad;
    }
}

} // namespace
} // namespace farm
