// Automation commands that work the interface (press, tap) and what print adds for widgets and vehicles.
#include <string>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/vehicle/VehicleController.h"

namespace app {

namespace {

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out.push_back(c);
    }
    return out + "\"";
}

} // namespace

void RegisterUiCommands() {
    static bool registered = false; // a second call must not repeat the widget fields in print
    if (registered) return;
    registered = true;
    using Args = std::vector<std::string>;
    auto& table = ScriptRunner::Commands();
    table["press"] = {1, 1, nullptr, [](ScriptRunner::Context& c, const Args& a, std::string& err) {
                          engine::GameObject* go = c.world.Find(a[0]);
                          auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
                          if (!button) {
                              err = "no active button named \"" + a[0] + "\"";
                              return false;
                          }
                          if (!button->Press()) {
                              err = "button \"" + a[0] + "\" is not usable now";
                              return false;
                          }
                          return true;
                      }};
    table["tap"] = {2, 2, [](const Args& a) { return NeedNumbers(a, 0, 2); },
                    [](ScriptRunner::Context& c, const Args& a, std::string&) {
                        double x = 0, y = 0;
                        ParseDouble(a[0], x);
                        ParseDouble(a[1], y);
                        bool hit = c.world.GetOrAddSystem<engine::EventSystem>().Tap({float(x), float(y)});
                        c.output = "tap " + a[0] + " " + a[1] + (hit ? " hit" : " missed");
                        return true;
                    }};
    PrintDescribers().push_back([](engine::GameObject* go) {
        std::string s;
        if (auto* t = go->GetComponent<engine::Text>()) s += " text=" + Quote(t->text);
        else if (auto* t = go->GetComponentInChildren<engine::Text>()) s += " text=" + Quote(t->text);
        if (auto* sel = go->GetComponent<engine::Selectable>()) s += std::string(" usable=") + (sel->IsUsable() ? "1" : "0");
        if (auto* img = go->GetComponent<engine::Image>()) s += " fill=" + FormatNumber(img->fillAmount);
        if (auto* slider = go->GetComponent<engine::Slider>()) s += " value=" + FormatNumber(slider->value());
        if (auto* toggle = go->GetComponent<engine::Toggle>()) s += std::string(" on=") + (toggle->isOn ? "1" : "0");
        if (auto* v = go->GetComponent<engine::VehicleController>()) s += " speed=" + FormatNumber(v->speed);
        return s;
    });
}

} // namespace app
