// Automation commands that work the interface (press, tap, hold) and what print adds for widgets and vehicles.
#include <string>

#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/vehicle/VehicleController.h"

namespace app {

namespace {

// Keeps a text on one output line: a line break becomes \n and a quote becomes \". A backslash
// already in the text is copied unchanged.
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

// In each command the outer lambda runs at load and checks the arguments, and the inner one runs
// when the script gets there. The inner ones capture by value, because the argument list no longer
// exists by then.
void RegisterUiCommands(CommandTable& table) {
    table.Add("press", 1, 1, [](const ScriptArgs& a, std::string&) -> ScriptAction {
        return [name = a[0]](ScriptContext& c, std::string& err) {
            engine::GameObject* go = c.world.Find(name);
            // A button, or any other control a click works (an input field takes the focus).
            auto* button = go ? go->GetComponent<engine::Selectable>() : nullptr;
            // Covers both a name that finds no object and an object without a Selectable.
            if (!button) {
                err = "no active button named \"" + name + "\"";
                return false;
            }
            // A refused press stops the script, so later lines do not run as if the click had
            // happened.
            if (!button->Press()) {
                err = "button \"" + name + "\" is not usable now";
                return false;
            }
            return true;
        };
    });
    table.Add("slider", 2, 2, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        std::vector<double> value;
        // Reads one number starting at argument 1, as argument 0 is the slider's name. It has
        // already been checked to fit a float, so the cast below loses nothing.
        if (!NumbersArg(a, 1, 1, value, why)) return {};
        return [name = a[0], v = float(value[0])](ScriptContext& c, std::string& err) {
            engine::GameObject* go = c.world.Find(name);
            auto* slider = go ? go->GetComponent<engine::Slider>() : nullptr;
            if (!slider || !slider->IsUsable()) {
                err = "no usable slider named \"" + name + "\"";
                return false;
            }
            slider->SetValue(v); // as a drag would: listeners hear it
            // Prints the value read back from the slider, which shows what it holds now and not
            // merely what was asked for.
            c.output = "slider " + name + " " + FormatNumber(slider->value());
            return true;
        };
    });
    table.Add("tap", 2, 2, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        std::vector<double> at;
        if (!NumbersArg(a, 0, 2, at, why)) return {};
        const engine::Vector2 point{float(at[0]), float(at[1])};
        // `said` keeps the coordinates as typed for the output. A tap that hits nothing prints
        // "missed" and the script goes on, unlike `press`, which fails.
        return [point, said = a[0] + " " + a[1]](ScriptContext& c, std::string&) {
            bool hit = c.world.GetOrAddSystem<engine::EventSystem>().Tap(point);
            c.output = "tap " + said + (hit ? " hit" : " missed");
            return true;
        };
    });
    // The mouse pointer moved to a screen pixel, pressed or let go there: a drag is a `down`, moves
    // with frames between them, and an `up`.
    table.Add("pointer", 2, 3, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        std::vector<double> at;
        if (!NumbersArg(a, 0, 2, at, why)) return {};
        // The third argument is optional; an empty `press` means move without touching the button.
        const std::string press = a.size() > 2 ? a[2] : "";
        if (!press.empty() && press != "down" && press != "up") {
            why = "pointer wants X Y, then down, up or nothing";
            return {};
        }
        const engine::Vector2 point{float(at[0]), float(at[1])};
        return [point, press](ScriptContext&, std::string&) {
            // The position is set before the button, so a press or release belongs to the new
            // place. A plain move leaves the button as it was, which keeps a drag going between
            // `down` and `up`.
            engine::Input::SetMousePosition(point);
            if (!press.empty()) engine::Input::SetMouseButton(0, press == "down");
            return true;
        };
    });
    // A pointer held down on a button (and let go), for what acts while held: the pointer goes to the
    // button's middle and stays pressed until `hold NAME up`.
    table.Add("hold", 2, 2, [](const ScriptArgs& a, std::string& why) -> ScriptAction {
        if (a[1] != "down" && a[1] != "up") {
            why = "hold wants NAME down or NAME up";
            return {};
        }
        // Letting go ignores the name, so it works even if the button has since been hidden or
        // removed.
        if (a[1] == "up")
            return [](ScriptContext&, std::string&) {
                engine::Input::SetMouseButton(0, false);
                return true;
            };
        return [name = a[0]](ScriptContext& c, std::string& err) {
            engine::GameObject* go = c.world.Find(name);
            auto* selectable = go ? go->GetComponent<engine::Selectable>() : nullptr;
            auto* rect = go ? go->GetComponent<engine::RectTransform>() : nullptr;
            // The Selectable says whether the control can be used and the RectTransform says where
            // to press, so both are needed.
            if (!selectable || !rect) {
                err = "no active button named \"" + name + "\"";
                return false;
            }
            if (!selectable->IsUsable()) {
                err = "button \"" + name + "\" is not usable now";
                return false;
            }
            const engine::Rect r = rect->GetScreenRect();
            // A button at x 100 that is 50 wide is pressed at x 125.
            const engine::Vector2 middle{r.x + r.width / 2, r.y + r.height / 2};
            auto& events = c.world.GetOrAddSystem<engine::EventSystem>();
            // The press is delivered by position, so whatever is on top at that point would
            // receive it. Asking who handles the middle first makes a covered button an error
            // instead of a press on something else.
            if (engine::EventSystem::HandlerFor(events.RaycastUI(middle)) != selectable) {
                err = "button \"" + name + "\" is covered by something else";
                return false;
            }
            engine::Input::SetMousePosition(middle);
            // Mouse button 0 stays down over the following frames. `pointer X Y up` releases the
            // same button, so it ends a hold too.
            engine::Input::SetMouseButton(0, true);
            return true;
        };
    });
    // Text typed at the keyboard, for the focused input field.
    table.Add("type", 1, 1, [](const ScriptArgs& a, std::string&) -> ScriptAction {
        // Whether a field has the focus is not checked here, so the command succeeds either way.
        return [text = a[0]](ScriptContext&, std::string&) {
            engine::Input::AddText(text);
            return true;
        };
    });
    // Builds one string from the components the object has; each piece brings its own leading
    // space, and an object with none of them adds nothing.
    table.AddPrintDescriber([](engine::GameObject* go) {
        std::string s;
        // The object's own text comes first; otherwise a text found among its children is used,
        // such as the label inside a button.
        if (auto* t = go->GetComponent<engine::Text>()) s += " text=" + Quote(t->text);
        else if (auto* t = go->GetComponentInChildren<engine::Text>()) s += " text=" + Quote(t->text);
        if (auto* sel = go->GetComponent<engine::Selectable>()) s += std::string(" usable=") + (sel->IsUsable() ? "1" : "0");
        auto colour = [](engine::Color k) {
            return "(" + FormatNumber(k.r) + ", " + FormatNumber(k.g) + ", " + FormatNumber(k.b) + ", " + FormatNumber(k.a) + ")";
        };
        if (auto* img = go->GetComponent<engine::Image>())
            s += " fill=" + FormatNumber(img->fillAmount) + " imageColor=" + colour(img->color);
        if (auto* slider = go->GetComponent<engine::Slider>()) s += " value=" + FormatNumber(slider->value());
        if (auto* toggle = go->GetComponent<engine::Toggle>()) s += std::string(" on=") + (toggle->isOn ? "1" : "0");
        if (auto* v = go->GetComponent<engine::VehicleController>()) s += " speed=" + FormatNumber(v->speed);
        // A renderer may have no material, and then no colour is printed.
        if (auto* r = go->GetComponent<engine::MeshRenderer>(); r && r->sharedMaterial)
            s += " color=" + colour(r->sharedMaterial->color);
        if (auto* p = go->GetComponent<engine::ParticleSystem>()) s += " startColor=" + colour(p->startColor);
        return s;
    });
}

} // namespace app
