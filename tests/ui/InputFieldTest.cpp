/*
 * Checks how a text field takes focus, filters and limits what is typed, and reports its changes.
 * The fixture builds one field with an image to click and a label to show the text, and its
 * listeners record the values passed to onValueChanged and onEndEdit. Some tests go through Input
 * and a world step, as a player's typing would, while others call the field directly to check one
 * rule. The recorded lists show how often an event fired as well as what it carried.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

class InputFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* rt = Node("NameField", nullptr, {0, 0}, {400, 80});
        rt->gameObject()->AddComponent<Image>();
        field = rt->gameObject()->AddComponent<InputField>();
        label = Add<Text>("label", rt->transform(), {0, 0}, {400, 80});
        // Leaves the image on the field's own object as the thing a click at the centre hits.
        label->raycastTarget = false;
        field->textComponent = label;
        // Receives the field's whole text after a change, not just the piece typed: "Sam" and then
        // "my" record "Sam" and "Sammy".
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    }
    // The world outlives these members and ends the edit as it tears down.
    void TearDown() override {
        field->onValueChanged.RemoveAllListeners();
        field->onEndEdit.RemoveAllListeners();
        UiTest::TearDown();
    }
    void TypeFrame(const std::string& s) {
        Input::AddText(s);
        world.Step(1.f / 60.f);
    }
    // Press and release get a frame each, so the key is up again afterwards and a second call with
    // the same key counts as a new press.
    void KeyFrame(KeyCode k) {
        Input::SetKey(k, true);
        world.Step(1.f / 60.f);
        Input::SetKey(k, false);
        world.Step(1.f / 60.f);
    }
    InputField* field = nullptr;
    Text* label = nullptr;
    std::vector<std::string> changes, ended;
};

TEST_F(InputFieldTest, TypingReachesTheFieldOnlyWhileFocused) {
    // Typed while nothing has focus, this must be lost rather than kept for later; otherwise the
    // first recorded change would be "ignoredSam".
    TypeFrame("ignored");
    EXPECT_EQ(field->text, "");
    Click(At({0, 0}));
    ASSERT_TRUE(field->isFocused());
    TypeFrame("Sam");
    TypeFrame("my");
    EXPECT_EQ(field->text, "Sammy");
    EXPECT_EQ(label->text, "Sammy");
    EXPECT_EQ(changes, (std::vector<std::string>{"Sam", "Sammy"}));
    KeyFrame(KeyCode::Backspace);
    EXPECT_EQ(field->text, "Samm");
    KeyFrame(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Samm"}));
    TypeFrame("x");
    EXPECT_EQ(field->text, "Samm");
}

TEST_F(InputFieldTest, ClickingElsewhereEndsTheEdit) {
    // Spans 450..550 across while the field spans -200..200, so the second click cannot land on
    // the field.
    Add<Image>("elsewhere", nullptr, {500, 0}, {100, 100});
    Click(At({0, 0}));
    TypeFrame("Jo");
    Click(At({500, 0}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Jo"}));
}

TEST_F(InputFieldTest, NotUsableFieldNeitherFocusesNorKeepsFocus) {
    field->interactable = false;
    EXPECT_FALSE(field->Press());
    field->interactable = true;
    field->ActivateInputField();
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    // Hiding the field ends the edit and reports it once. The refused Press must not have reported
    // an end of its own, or the count would be 2.
    EXPECT_EQ(ended.size(), 1u);
}

// "Zoë" is three characters in four bytes, so a limit counted in bytes would already be full. One
// place is left, which takes the "é" and drops "xyz". Type returns true when part of the input got
// in and false when none did, and SetText shortens to the same limit.
TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
    field->characterLimit = 4;
    field->ActivateInputField();
    EXPECT_TRUE(field->Type("Zoë"));
    EXPECT_TRUE(field->Type("éxyz"));
    EXPECT_EQ(field->text, "Zoëé");
    EXPECT_FALSE(field->Type("q"));
    field->SetText("abcdefgh");
    EXPECT_EQ(field->text, "abcd");
}

struct ContentCase {
    const char* name;
    InputField::ContentType type;
    const char* typed;
    const char* expected;
};

class ContentTypes : public InputFieldTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentTypes, FilterWhatIsTyped) {
    field->contentType = GetParam().type;
    field->ActivateInputField();
    field->Type(GetParam().typed);
    EXPECT_EQ(field->text, GetParam().expected);
}

// An integer keeps a minus only at the start, so "-12-3a4.5" loses the second minus, the letter
// and the dot. Names drop leading spaces, reduce a double space to one, and lower the letters
// after a word's first, also after an apostrophe. In "abc\bd\nignored" the backspace removes the
// c, the d follows, and the newline ends the edit before the rest is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentTypes,
    ::testing::Values(
        ContentCase{"StandardKeepsAnythingPrintable", InputField::ContentType::Standard, "a1 -!é\t", "a1 -!é"},
        ContentCase{"IntegerLeadingMinusOnly", InputField::ContentType::IntegerNumber, "-12-3a4.5", "-12345"},
        ContentCase{"AlphanumericDropsSymbols", InputField::ContentType::Alphanumeric, "Ab_1 2!é", "Ab12"},
        ContentCase{"NameCapitalisesWords", InputField::ContentType::Name, "  jOHN  o'neil", "John O'neil"},
        ContentCase{"NameOneApostrophe", InputField::ContentType::Name, "d'ar'cy", "D'arcy"},
        ContentCase{"BackspaceAndSubmitCharacters", InputField::ContentType::Standard, "abc\bd\nignored", "abd"},
        ContentCase{"MalformedUtf8Dropped", InputField::ContentType::Standard, "ok\xff\xc3", "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// A newline inside typed text acts like the Return key: it is not stored, and the end event
// carries the text before it.
TEST_F(InputFieldTest, SubmitCharacterEndsTheEdit) {
    field->ActivateInputField();
    field->Type("Ann\n");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
}

// Each check follows a world step, which brings the hint up to date. Focus alone hides it while
// the field is still empty, and text alone keeps it hidden once focus is gone.
TEST_F(InputFieldTest, PlaceholderShowsOnlyWhileEmptyAndUnfocused) {
    auto* hint = Add<Text>("hint", field->transform(), {0, 0}, {400, 80});
    field->placeholder = hint;
    world.Step(0.016f);
    EXPECT_TRUE(hint->enabled());
    field->ActivateInputField();
    world.Step(0.016f);
    EXPECT_FALSE(hint->enabled());
    field->Type("A");
    field->DeactivateInputField();
    world.Step(0.016f);
    EXPECT_FALSE(hint->enabled());
}

} // namespace
} // namespace uitest
