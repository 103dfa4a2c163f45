// Input: what is fed between frames takes effect at the next frame start, with exact edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

namespace {
using namespace engine;

// Feeds keys, buttons, axes, pointer and text into Input and reads them back around BeginFrame,
// which turns what was fed into the state of the new frame. Input state is shared by the whole
// process, so the fixture resets it before and after each test. Axes set by name are the exception
// to the frame rule: they act at once and hold until cleared. The last test lets a World with an
// InputSystem start the frames itself.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};

struct Edges {
    bool held, down, up;
    bool operator==(const Edges&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints named flags
// instead of raw bytes.
void PrintTo(const Edges& e, std::ostream* os) { *os << "{held " << e.held << ", down " << e.down << ", up " << e.up << "}"; }
Edges KeyEdges(KeyCode k) { return {Input::GetKey(k), Input::GetKeyDown(k), Input::GetKeyUp(k)}; }
Edges MouseEdges(int b) { return {Input::GetMouseButton(b), Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b)}; }
Edges ButtonEdges(const char* n) { return {Input::GetButton(n), Input::GetButtonDown(n), Input::GetButtonUp(n)}; }

// The life of a press: down is true in its first frame alone, held lasts until the release, and up
// is true in the one frame after it, when held is already false.
constexpr Edges kIdle{false, false, false}, kPressed{true, true, false}, kHeld{true, false, false},
    kReleased{false, false, true};

TEST_F(InputTest, KeyMouseAndButtonEdgesChangeOnlyAtFrameStart) {
    Input::SetKey(KeyCode::W, true);
    Input::SetMouseButton(1, true);
    Input::SetButton("Fire", true);
    EXPECT_EQ(KeyEdges(KeyCode::W), kIdle);

    // The key is fed once and stays held through three frames; just the first reports down.
    const Edges expected[] = {kPressed, kHeld, kHeld};
    for (const Edges& e : expected) {
        Input::BeginFrame();
        EXPECT_EQ(KeyEdges(KeyCode::W), e);
        EXPECT_EQ(MouseEdges(1), e);
        EXPECT_EQ(ButtonEdges("Fire"), e);
    }
    Input::SetKey(KeyCode::W, false);
    Input::SetMouseButton(1, false);
    Input::SetButton("Fire", false);
    // A release waits for the next frame start too, so the key still reads as held here.
    EXPECT_EQ(KeyEdges(KeyCode::W), kHeld);
    Input::BeginFrame();
    EXPECT_EQ(KeyEdges(KeyCode::W), kReleased);
    EXPECT_EQ(MouseEdges(1), kReleased);
    EXPECT_EQ(ButtonEdges("Fire"), kReleased);
    Input::BeginFrame();
    EXPECT_EQ(KeyEdges(KeyCode::W), kIdle);
    EXPECT_EQ(MouseEdges(1), kIdle);
    EXPECT_EQ(ButtonEdges("Fire"), kIdle);
    EXPECT_EQ(KeyEdges(KeyCode::S), kIdle);
}

TEST_F(InputTest, APressReleasedBeforeTheNextFrameStillCountsForOneFrame) {
    // Both changes come before one frame start. Keeping just the final state would lose the tap,
    // so the press is reported first and the release one frame later.
    Input::SetKey(KeyCode::Space, true);
    Input::SetKey(KeyCode::Space, false);
    Input::SetMouseButton(0, true);
    Input::SetMouseButton(0, false);
    Input::SetButton("Fire", true);
    Input::SetButton("Fire", false);
    Input::BeginFrame();
    EXPECT_EQ(KeyEdges(KeyCode::Space), kPressed);
    EXPECT_EQ(MouseEdges(0), kPressed);
    EXPECT_EQ(ButtonEdges("Fire"), kPressed);
    EXPECT_TRUE(Input::GetButtonDown("Jump")); // named button on the same key
    Input::BeginFrame();
    EXPECT_EQ(KeyEdges(KeyCode::Space), kReleased);
    EXPECT_EQ(MouseEdges(0), kReleased);
    EXPECT_EQ(ButtonEdges("Fire"), kReleased);
    Input::BeginFrame();
    EXPECT_EQ(KeyEdges(KeyCode::Space), kIdle);
}

TEST_F(InputTest, AxesComeFromKeysUnlessSetByName) {
    struct Case {
        std::vector<KeyCode> keys;
        float horizontal, vertical;
    };
    // Opposite keys cancel, so A with D gives 0, while two keys for the same direction do not add
    // up, so D with RightArrow gives 1 and not 2. The axes are independent: W, S and A give -1
    // across and 0 along.
    const Case cases[] = {
        {{}, 0, 0},
        {{KeyCode::D}, 1, 0},
        {{KeyCode::LeftArrow}, -1, 0},
        {{KeyCode::A, KeyCode::D}, 0, 0},
        {{KeyCode::D, KeyCode::RightArrow}, 1, 0},
        {{KeyCode::W}, 0, 1},
        {{KeyCode::DownArrow}, 0, -1},
        {{KeyCode::W, KeyCode::S, KeyCode::A}, -1, 0},
    };
    for (const Case& c : cases) {
        // Drops the keys of the previous case, which would otherwise still be held.
        Input::Reset();
        for (KeyCode k : c.keys) Input::SetKey(k, true);
        Input::BeginFrame();
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << c.keys.size();
        EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical) << c.keys.size();
    }

    Input::Reset();
    Input::SetKey(KeyCode::D, true);
    Input::SetKey(KeyCode::Space, true);
    Input::AddScroll(0.5f);
    Input::AddScroll(0.25f);
    Input::BeginFrame();
    EXPECT_EQ(Input::GetAxis("Brake"), 1.f);
    // Scroll steps within one frame add up: 0.5 + 0.25 = 0.75.
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.75f);
    Input::SetAxis("Horizontal", -0.3f); // an on-screen wheel wins over the keys while set
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.3f);
    // The raw axis gives the direction at full strength, so -0.3 reads as -1.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.f);
    Input::ClearAxis("Horizontal");
    // D is still held, so the axis falls back to its key value without a new frame.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.f);

    // Values are limited to -1 to 1, infinity included. NaN becomes 0, as it would pass through
    // plain comparisons and spoil whatever is computed from it.
    const struct {
        float in, out;
    } overrides[] = {{2.f, 1.f}, {-7.f, -1.f}, {0.f, 0.f}, {std::numeric_limits<float>::quiet_NaN(), 0.f},
                     {std::numeric_limits<float>::infinity(), 1.f}};
    for (auto o : overrides) {
        Input::SetAxis("Throttle", o.in);
        EXPECT_EQ(Input::GetAxis("Throttle"), o.out) << o.in;
    }
    // An unknown name reads as an axis at rest, not as an error.
    EXPECT_EQ(Input::GetAxis("No Such Axis"), 0.f);
    Input::BeginFrame();
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.f); // scroll is per frame
}

TEST_F(InputTest, PointerTouchesAndTextAreKeptPerFrame) {
    Input::SetMousePosition({12, 34});
    Input::AddText("ab");
    Input::AddText("c");
    Input::SetTouches({{1, {5, 6}, Touch::Phase::Moved}});
    Input::BeginFrame();
    // The two pieces fed before the frame are joined in order; the next frame starts with no text.
    EXPECT_EQ(Input::inputString(), "abc");
    EXPECT_EQ(Input::mousePosition().x, 12);
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0); // out of range gives an empty touch
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");

    // Button numbers outside the known range are dropped when fed and read as not pressed.
    for (int b : {-1, 3, 1000}) {
        Input::SetMouseButton(b, true);
        Input::BeginFrame();
        EXPECT_FALSE(Input::GetMouseButton(b));
        EXPECT_FALSE(Input::GetMouseButtonDown(b));
    }
}

TEST_F(InputTest, MouseAxesAreTheTravelBetweenFrameStarts) {
    Input::SetMousePosition({500, 300}); // the first position is where the pointer is, not a move
    Input::BeginFrame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.f);
    EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.f);
    Input::SetMousePosition({510, 290});
    Input::SetMousePosition({530, 280}); // several moves in one frame add up
    Input::BeginFrame();
    // Travel runs from 500 to 530 and from 300 to 280, which is +30 and -20 pixels, scaled to axis
    // units. The stop at (510, 290) makes no difference.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -20 * Input::kMouseAxisPerPixel);
    Input::BeginFrame(); // a pointer at rest
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.f);
    Input::SetAxis("Mouse X", 0.5f); // automation may set it like any axis
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.5f);
}

TEST_F(InputTest, KeysOutsideTheKnownSetAreIgnored) {
    // None and Count are the edges of the enum; the two casts lie outside it on either side.
    for (KeyCode bad : {KeyCode::None, KeyCode::Count, static_cast<KeyCode>(-1), static_cast<KeyCode>(500)})
        Input::SetKey(bad, true);
    Input::BeginFrame();
    // Reads every key through Count, so a rejected key that landed in another key's place would
    // show up.
    for (int k = 0; k <= static_cast<int>(KeyCode::Count); ++k)
        EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(k))) << "key " << k;
    EXPECT_FALSE(Input::GetKeyDown(static_cast<KeyCode>(-1)));
}

TEST_F(InputTest, KeyFromNameReadsTheUsualNames) {
    // Case does not matter, but spacing does. Function keys run from f1 to f12, and the long
    // number would overflow an int if read without a limit. The \xff and \xb2 bytes are not ASCII
    // and are negative where char is signed, which the C character functions do not accept as they
    // are.
    const struct {
        const char* name;
        KeyCode key;
    } cases[] = {
        {"a", KeyCode::A},          {"Z", KeyCode::Z},           {"0", KeyCode::Alpha0},
        {"9", KeyCode::Alpha9},     {"space", KeyCode::Space},   {"SPACE", KeyCode::Space},
        {"return", KeyCode::Return}, {"enter", KeyCode::Return}, {"escape", KeyCode::Escape},
        {"esc", KeyCode::Escape},   {"up", KeyCode::UpArrow},    {"left", KeyCode::LeftArrow},
        {"left shift", KeyCode::LeftShift}, {"Right Ctrl", KeyCode::RightControl},
        {"alt", KeyCode::LeftAlt},  {"f1", KeyCode::F1},         {"F12", KeyCode::F12},
        {"tab", KeyCode::Tab},      {"backspace", KeyCode::Backspace}, {"f", KeyCode::F},
        // Unknown or malformed names
        {"", KeyCode::None},        {"f0", KeyCode::None},       {"f13", KeyCode::None},
        {"f99999999999999999999", KeyCode::None},
        {"f-1", KeyCode::None},     {"aa", KeyCode::None},       {"\xff", KeyCode::None},
        {"f\xb2", KeyCode::None},   {"left  shift", KeyCode::None}, {"none", KeyCode::None},
    };
    for (auto& c : cases) EXPECT_EQ(Input::KeyFromName(c.name), c.key) << '"' << c.name << '"';
}

// Reads the key in each phase of the frame it arrives in.
struct KeyWatcher final : Component {
    // Notes the phases in the order they run, so the list proves both that the press was seen and
    // when.
    std::vector<std::string> seen;
    void FixedUpdate() override {
        if (Input::GetKeyDown(KeyCode::E)) seen.push_back("fixed");
    }
    void Update() override {
        if (Input::GetKeyDown(KeyCode::E)) seen.push_back("update");
    }
};

TEST_F(InputTest, AWorldWithTheInputSystemTakesInputBeforeItsFixedSteps) {
    World world;
    world.GetOrAddSystem<InputSystem>();
    auto* watcher = world.CreateGameObject("w")->AddComponent<KeyWatcher>();
    // A step without input first, so the press arrives in a world that is already running.
    world.Step(0.02f);
    Input::SetKey(KeyCode::E, true);
    world.Step(0.02f);
    // "fixed" stands first, so the new input was in place before the fixed step. Were it taken
    // later in the frame, the fixed step would miss this press.
    EXPECT_EQ(watcher->seen, (std::vector<std::string>{"fixed", "update"}));
    world.Step(0.02f);
    // The key is still held in this step, but the down edge has passed, so nothing is added.
    EXPECT_EQ(watcher->seen.size(), 2u);
}

} // namespace
