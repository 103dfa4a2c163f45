/*
 * Returns the advertising manager that already runs, or builds one from adverts.json. The file is
 * read and checked in full before world.Build starts, so an entry refused there throws before any
 * object is made. The build then creates the canvas, card, texts and two buttons and hands them to
 * the manager.
 */
#include "scenes/FarmAdvertising.h"

#include "platform/ads/AdvertisingManager.h"
#include "scenes/FarmUiKit.h"

namespace farm {

ads::AdvertisingManager* EnsureAdvertising(engine::World& world) {
    // While a manager runs, the file is not opened again, so edits to it have no effect.
    if (auto* running = ads::AdvertisingManager::Instance()) return running;

    const DataFile file("adverts.json");
    const DataEntry root = file.root();
    const float closeDelay = root["closeDelay"].Float();
    const float rewardedLength = root["rewardedLength"].Float();
    // A close delay of 0 is accepted, but a rewarded advert needs a length above 0.
    if (closeDelay < 0) root["closeDelay"].Fail("expected seconds, 0 or more");
    if (rewardedLength <= 0) root["rewardedLength"].Fail("expected seconds above 0");
    std::vector<std::pair<std::string, std::string>> adverts;
    const DataEntry list = root["houseAdverts"];
    // size() has already refused a non-list and more than 1000 entries, which leaves only the
    // empty list to catch.
    if (list.size() == 0) list.Fail("expected at least one advert");
    for (size_t i = 0; i < list.size(); ++i) adverts.push_back({list[i]["title"].Text(), list[i]["message"].Text()});
    const UiSheet sheet = ReadUiSheet(root["interface"],
                                      {"AdvertCard", "AdvertTitle", "AdvertMessage", "AdvertCountdown",
                                       "AdvertCloseButton", "AdvertSkipButton"},
                                      {"AdvertCloseButton", "AdvertSkipButton"});

    ads::AdvertisingManager* manager = nullptr;
    // The callback captures locals by reference and sets the pointer returned below, so it has to
    // run before this function returns.
    world.Build([&] {
        // Drawn above every scene's interface.
        engine::GameObject* root =
            engine::CreateCanvas(world, "AdvertisingManager", 100, sheet.referenceResolution)->gameObject();
        manager = root->AddComponent<ads::AdvertisingManager>();
        manager->CloseDelay = closeDelay;
        manager->RewardedLength = rewardedLength;
        manager->HouseAdverts = adverts;

        engine::GameObject* card = UiObject(world, sheet, "AdvertCard", root->transform());
        card->AddComponent<engine::Image>()->color = engine::Color(0.08f, 0.1f, 0.14f, 1);
        manager->AdvertCard = card;
        manager->AdvertTitle = UiObject(world, sheet, "AdvertTitle", card->transform())->AddComponent<engine::Text>();
        manager->AdvertMessage =
            UiObject(world, sheet, "AdvertMessage", card->transform())->AddComponent<engine::Text>();
        manager->AdvertCountdown =
            UiObject(world, sheet, "AdvertCountdown", card->transform())->AddComponent<engine::Text>();
        engine::Button* close = UiButton(world, sheet, "AdvertCloseButton", card->transform());
        // Holds a Ref and tests it on each click instead of keeping the raw pointer, so a click
        // does nothing once the Ref is empty.
        close->onClick.AddListener([m = engine::Ref<ads::AdvertisingManager>(manager)] {
            if (m) m->CloseAdvert();
        });
        manager->CloseButton = close;
        engine::Button* skip = UiButton(world, sheet, "AdvertSkipButton", card->transform());
        skip->onClick.AddListener([m = engine::Ref<ads::AdvertisingManager>(manager)] {
            if (m) m->SkipAdvert();
        });
        manager->SkipButton = skip;
    });
    return manager;
}

} // namespace farm
