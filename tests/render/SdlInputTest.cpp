/*
 * Feeds hand-made SDL events to SdlInput and reads the result through the static Input class, as
 * game code would. Frame plays one whole frame: it opens the event batch, handles the events in
 * order, closes the batch and lets Input begin its frame, after which the checks run. State such
 * as a held trigger or a resting finger carries over from one Frame to the next within a test.
 */
#include <gtest/gtest.h>

#include "platform/render/SdlInput.h"

using namespace engine;

namespace {

// Events are built by hand: no SDL initialisation, no display.
class SdlInputTest : public ::testing::Test {
protected:
    // Input's state belongs to the process and not to the fixture, so it is reset on both sides of
    // a test to keep held keys or touches from leaking into others.
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
    void Frame(std::initializer_list<SDL_Event> events) {
        in.BeginEvents();
        for (const auto& e : events) in.Handle(e, surface);
        in.EndEvents();
        Input::BeginFrame();
    }
    static SDL_Event Key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    // Takes -1 to 1 and scales it to SDL's 16-bit range, so -0.8 becomes -26213. The lost fraction
    // is why the checks allow 1e-3. The device id 3 matches the button events below, so both come
    // from one pad.
    static SDL_Event Axis(Uint8 axis, float v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 3;
        e.caxis.axis = axis;
        e.caxis.value = static_cast<Sint16>(v * 32767.f);
        return e;
    }
    // SDL gives finger positions as fractions of the window from its top left, not as pixels.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    SdlInput in;
    // Window size first, then drawable size in pixels. They differ on a high-density screen.
    SdlInput::Surface surface{200, 100, 200, 100};
};

TEST_F(SdlInputTest, KeysMapByPositionAndRepeatsDoNotRestartThem) {
    struct Case {
        SDL_Scancode sc;
        KeyCode key;
    } cases[] = {{SDL_SCANCODE_W, KeyCode::W},           {SDL_SCANCODE_0, KeyCode::Alpha0},
                 {SDL_SCANCODE_7, KeyCode::Alpha7},       {SDL_SCANCODE_F11, KeyCode::F11},
                 {SDL_SCANCODE_KP_ENTER, KeyCode::Return}, {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
                 {SDL_SCANCODE_UP, KeyCode::UpArrow},      {SDL_SCANCODE_CAPSLOCK, KeyCode::None}};
    for (auto c : cases) EXPECT_EQ(SdlInput::KeyFromScancode(c.sc), c.key) << c.sc;

    Frame({Key(SDL_SCANCODE_W, true)});
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.f);
    Frame({Key(SDL_SCANCODE_W, true, true)});
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    Frame({Key(SDL_SCANCODE_W, false)});
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
}

TEST_F(SdlInputTest, EditingKeysReachTheTypedText) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "ab");
    Frame({text, Key(SDL_SCANCODE_BACKSPACE, true), Key(SDL_SCANCODE_BACKSPACE, true, true), Key(SDL_SCANCODE_RETURN, true)});
    // A repeated Backspace erases again, although a repeat does not count as a new key press. The
    // characters keep the order of the events.
    EXPECT_EQ(Input::inputString(), "ab\b\b\n");
}

TEST_F(SdlInputTest, MouseUsesBottomLeftOriginInDrawablePixels) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 10;
    move.motion.y = 0;
    Frame({move});
    // SDL counts y from the top and Input from the bottom, so the top row 0 becomes 100 - 1 - 0 =
    // 99.
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 99}));

    surface = {200, 100, 400, 200}; // a high-density screen
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 50;
    down.button.y = 25;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    Frame({down, wheel});
    // Two pixels per window unit: x is 50 * 2 = 100, and y is 200 - 1 - 25 * 2 = 149.
    EXPECT_EQ(Input::mousePosition(), (Vector2{100, 149}));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), -2.f);
}

TEST_F(SdlInputTest, PadDrivesAxesOnlyWhilePushed) {
    Frame({Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.8f), Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.6f)});
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.8f, 1e-3f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.6f, 1e-3f);
    // Reversing on the left trigger wins over a lighter right trigger.
    Frame({Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.9f)});
    // The right trigger sent no new event and still holds 0.6, so the axis is 0.6 - 0.9 = -0.3.
    EXPECT_NEAR(Input::GetAxis("Vertical"), -0.3f, 1e-3f);

    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.which = 3;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Frame({a});
    EXPECT_FLOAT_EQ(Input::GetAxis("Brake"), 1.f);

    // Back inside the dead zone the keyboard has the axes again.
    a.type = SDL_CONTROLLERBUTTONUP;
    // The stick is left at 0.05, not 0, so D can reach a full 1 only if the dead zone hides that
    // remainder.
    Frame({Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.05f), Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.f),
           Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.f), a, Key(SDL_SCANCODE_D, true)});
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Brake"), 0.f);
}

TEST_F(SdlInputTest, TouchesGoThroughTheirPhasesAndLeave) {
    Frame({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f)});
    ASSERT_EQ(Input::touchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, Touch::Phase::Began);
    // x is 0.5 * 200 = 100, and y is 99 - 0.25 * 100 = 74, flipped like the mouse.
    EXPECT_EQ(t.position, (Vector2{100, 74}));
    // A frame without events must still run, because a resting finger sends nothing and turns
    // Stationary by that silence.
    Frame({});
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Stationary);
    Frame({Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f), Finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f)});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Moved);
    EXPECT_NE(Input::GetTouch(0).fingerId, Input::GetTouch(1).fingerId);
    // A tap inside one frame is still seen as it ends.
    Frame({Finger(SDL_FINGERUP, 77, 0.6f, 0.25f), Finger(SDL_FINGERUP, 78, 0.1f, 0.1f)});
    // Lifted fingers stay listed for this one frame so that their Ended phase can be read, and the
    // next frame drops them.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Ended);
    Frame({});
    EXPECT_EQ(Input::touchCount(), 0);
}

} // namespace
