#include "scenes/FarmAdvertising.h"

#include "platform/ads/AdvertisingManager.h"
#include "scenes/FarmInterfaceLook.h"
#include "scenes/FarmLook.h"
#include "scenes/FarmUiKit.h"

namespace farm {

ads::AdvertisingManager* EnsureAdvertising(engine::World& world) {
    if (auto* running = ads::AdvertisingManager::Instance()) return running;

    const DataFile file("adverts.json");
    const DataEntry root = file.root();
    const float closeDelay = root["closeDelay"].Float();
    const float rewardedLength = root["rewardedLength"].Float();
    if (closeDelay < 0) root["closeDelay"].Fail("expected seconds, 0 or more");
    if (rewardedLength <= 0) root["rewardedLength"].Fail("expected seconds above 0");
    std::vector<std::pair<std::string, std::string>> adverts;
    const DataEntry list = root["houseAdverts"];
    if (list.size() == 0) list.Fail("expected at least one advert");
    for (size_t i = 0; i < list.size(); ++i) adverts.push_back({list[i]["title"].Text(), list[i]["message"].Text()});
    const UiSheet sheet = ReadUiSheet(root["interface"],
                                      {"AdvertCard", "AdvertTitle", "AdvertMessage", "AdvertCountdown",
                                       "AdvertCloseButton", "AdvertSkipButton"},
                                      {"AdvertCloseButton", "AdvertSkipButton"});
    const auto styles = ReadUiStyles(root["styles"], {"card", "title", "message", "countdown", "button", "buttonText"});

    ads::AdvertisingManager* manager = nullptr;
    world.Build([&] {
        // Drawn above every scene's interface.
        engine::GameObject* root =
            engine::CreateCanvas(world, "AdvertisingManager", 100, sheet.referenceResolution)->gameObject();
        manager = root->AddComponent<ads::AdvertisingManager>();
        manager->CloseDelay = closeDelay;
        manager->RewardedLength = rewardedLength;
        manager->HouseAdverts = adverts;

        engine::GameObject* card = UiObject(world, sheet, "AdvertCard", root->transform());
        StyleImage(card->AddComponent<engine::Image>(), styles.at("card"));
        manager->AdvertCard = card;
        auto text = [&](const char* name, const char* style) {
            auto* t = UiObject(world, sheet, name, card->transform())->AddComponent<engine::Text>();
            StyleText(t, styles.at(style), engine::TextAnchor::MiddleCenter);
            return t;
        };
        manager->AdvertTitle = text("AdvertTitle", "title");
        manager->AdvertMessage = text("AdvertMessage", "message");
        manager->AdvertCountdown = text("AdvertCountdown", "countdown");
        engine::Button* close = UiButton(world, sheet, "AdvertCloseButton", card->transform());
        close->onClick.AddListener([m = engine::Ref<ads::AdvertisingManager>(manager)] {
            if (m) m->CloseAdvert();
        });
        manager->CloseButton = close;
        auto styleButton = [&](engine::Button* b) {
            StyleImage(b->GetComponent<engine::Image>(), styles.at("button"));
            if (engine::Transform* label = b->transform()->Find("Label"))
                StyleCaption(label->gameObject(), styles.at("buttonText"), engine::TextAnchor::MiddleCenter, 4);
        };
        styleButton(close);
        engine::Button* skip = UiButton(world, sheet, "AdvertSkipButton", card->transform());
        skip->onClick.AddListener([m = engine::Ref<ads::AdvertisingManager>(manager)] {
            if (m) m->SkipAdvert();
        });
        manager->SkipButton = skip;
        styleButton(skip);
    });
    return manager;
}

} // namespace farm
