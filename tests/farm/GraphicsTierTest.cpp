// The graphics tier from the machine's memory, as a ceiling on the player's graphics choice.
#include <algorithm>

#include "farm/menus/OptimizeGame.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "tests/farm/FarmTestWorld.h"

namespace farm {
namespace {

// Builds a small scene around an OptimizeGame object for a given memory size and checks what it
// leaves behind in fog, particles, quality level, shadows and view distance. Run sets the memory
// before the object exists, lets two frames pass and returns pointers to the things under test. A
// test stores the player's choice before calling Run, since the choice is passed only through the
// prefs. The table test clears the prefs and destroys the objects between cases, because the world
// and the static settings outlive a single Run.
class GraphicsTierTest : public testing::FarmTest {
protected:
    struct Scene {
        engine::Light* sun = nullptr;
        engine::ParticleSystem* dust = nullptr; // on a hidden object, as machines' effects start
        engine::Camera* view = nullptr;
        engine::Camera* map = nullptr;
        engine::GameObject* fog = nullptr;
    };
    Scene Run(int memoryMB) {
        world.services.system.systemMemorySize = memoryMB;
        Scene s;
        world.Build([&] {
            s.sun = world.CreateGameObject("Sun")->AddComponent<engine::Light>();
            engine::GameObject* effects = world.CreateGameObject("Effects");
            s.dust = effects->AddComponent<engine::ParticleSystem>();
            effects->SetActive(false);
            s.view = world.CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
            s.view->farClipPlane = 1000;
            s.map = world.CreateGameObject("MapCamera")->AddComponent<engine::Camera>();
            s.map->farClipPlane = 1000;
            s.map->allowFog = false; // looks down on the farm from far above
            s.fog = world.CreateGameObject("Fog");
            auto* optimize = world.CreateGameObject("OptimizeGame")->AddComponent<OptimizeGame>();
            optimize->Fog = s.fog;
        });
        // The setting is static and an earlier case may have left it off, so fog starts on here; a
        // false after the two frames was set during them.
        engine::RenderSettings::fog = true;
        Frames(2);
        return s;
    }
};

TEST_F(GraphicsTierTest, MemorySizesGiveTheirTierBelowWhichThePlayersChoiceApplies) {
    struct Case {
        int memory;
        int graphics; // stored choice; -1 never chosen
        const char* log;
        bool fog;
        int particles;
        // The lower of the stored choice and the memory's ceiling: 999 MB holds a stored 2 down to
        // 0, while 3000 MB leaves a stored 0 at 0. With no choice stored, the ceiling itself
        // applies.
        int level;
    };
    const Case cases[] = {
        {999, 2, "For 1 GB Ram", false, 50, 0},     {1000, 2, "For 2 GB Ram", true, 100, 1},
        {1500, 1, "For 2 GB Ram", false, 100, 1},    {1999, 0, "For 2 GB Ram", false, 100, 0},
        {2000, 1, "For 3 GB Ram", true, 200, 1},     {2999, 2, "For 3 GB Ram", true, 200, 2},
        {3000, 0, "For 4 GB Ram", true, 200, 0},     {8192, -1, "For 4 GB Ram", true, 200, 2},
        {1500, -1, "For 2 GB Ram", false, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memory) + " MB, graphics " + std::to_string(c.graphics));
        engine::PlayerPrefs::DeleteAll();
        if (c.graphics >= 0) keys::Graphics.Set(c.graphics);
        std::vector<std::string> logged;
        engine::Debug::SetQuiet(false);
        engine::Debug::SetSink([&](std::string_view line) { logged.emplace_back(line); });
        const Scene s = Run(c.memory);
        // The sink holds `logged` by reference, so it is taken out before that vector goes out of
        // scope.
        engine::Debug::SetSink(nullptr);
        engine::Debug::SetQuiet(true);
        EXPECT_NE(std::find(logged.begin(), logged.end(), c.log), logged.end());
        EXPECT_EQ(engine::RenderSettings::fog, c.fog);
        EXPECT_EQ(s.fog->activeSelf(), c.fog || c.memory >= 2000) << "the fog object follows where the tier sets fog";
        EXPECT_EQ(s.dust->maxParticles, c.particles);
        EXPECT_EQ(world.services.qualityLevel, c.level);
        // Shadows and view distance go by the resulting level, not by memory: 3000 MB with choice
        // 0 has no shadows and sees 120.
        EXPECT_EQ(s.sun->shadows, c.level == 0 ? engine::LightShadows::None : engine::LightShadows::Soft);
        EXPECT_EQ(s.view->farClipPlane, c.level == 0 ? 120.f : 1000.f);
        EXPECT_EQ(s.map->farClipPlane, 1000.f) << "the map's camera keeps its view";
        for (engine::GameObject* go : world.AllObjects()) engine::Destroy(go);
        Frames(1);
    }
}

TEST_F(GraphicsTierTest, AChoiceAboveTheCeilingIsKeptButRunsAtTheCeiling) {
    keys::Graphics.Set(2);
    Run(1200);
    EXPECT_EQ(OptimizeGame::QualityCeiling, 1);
    EXPECT_EQ(keys::Graphics.Get(), 2) << "the player's choice is not thrown away";
    EXPECT_EQ(OptimizeGame::EffectiveLevel(2), 1);
    // 7 falls to 0 instead of being cut to the ceiling of 1.
    EXPECT_EQ(OptimizeGame::EffectiveLevel(7), 0) << "an unknown level is low";
}

} // namespace
} // namespace farm
