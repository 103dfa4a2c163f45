/*
 * Edits a line of UTF-8 text one code point at a time. SetText rebuilds the text and Type extends
 * it, and both pass what they add through Append, which applies the limit and the content type.
 * The label is brought up to date before onValueChanged runs, so listeners find it matching the
 * text. Update feeds the frame's input to the field while it has the focus.
 */
#include "platform/ui/InputField.h"

#include <cctype>

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Splits UTF-8 into code points; a malformed byte is its own code point (and rejected later).
template <class F>
void ForEachCodePoint(const std::string& s, F&& f) {
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i + 1;
        // Only a lead byte gathers the continuation bytes behind it: C3 A9 comes out as one piece,
        // a stray A9 alone.
        if (static_cast<unsigned char>(s[i]) >= 0xC0)
            while (j < s.size() && IsContinuation(static_cast<unsigned char>(s[j]))) ++j;
        f(s.substr(i, j - i));
        i = j;
    }
}

bool ValidUtf8(const std::string& cp) {
    auto lead = static_cast<unsigned char>(cp[0]);
    if (lead < 0x80) return cp.size() == 1;
    // The lead byte fixes the length: E2 wants 3 bytes, so E2 82 by itself is refused. A stray
    // continuation byte gives 0 and is refused too.
    size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return want != 0 && cp.size() == want && lead < 0xF8;
}

// Removes the trailing continuation bytes and then their lead byte, so a 3-byte character goes in
// one step.
void PopCodePoint(std::string& s) {
    while (!s.empty() && IsContinuation(static_cast<unsigned char>(s.back()))) s.pop_back();
    if (!s.empty()) s.pop_back();
}

} // namespace

int InputField::CharacterCount(const std::string& utf8) {
    int n = 0;
    for (char c : utf8)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

bool InputField::Append(std::string& s, const std::string& cp) const {
    if (cp.empty() || !ValidUtf8(cp)) return false;
    if (characterLimit > 0 && CharacterCount(s) >= characterLimit) return false;
    auto c = static_cast<unsigned char>(cp[0]);
    if (c < 0x20 || c == 0x7F) return false; // control characters never go into a single-line field
    bool ascii = cp.size() == 1;
    char prev = s.empty() ? '\0' : s.back();
    switch (contentType) {
    case ContentType::Standard:
        s += cp;
        return true;
    case ContentType::IntegerNumber:
        if (!ascii) return false;
        // A minus sign is taken only as the first character: -5 passes, while 5- loses its sign.
        if (std::isdigit(c) || (c == '-' && s.empty())) {
            s += cp;
            return true;
        }
        return false;
    case ContentType::Alphanumeric:
        if (!ascii || !std::isalnum(c)) return false;
        s += cp;
        return true;
    case ContentType::Name:
        // Words start upper case, continue lower case, one space or apostrophe between.
        if (!ascii) {
            s += cp;
            return true;
        }
        // For example, mARY o'Neil becomes Mary O'Neil: the letter after an apostrophe keeps the
        // case it was typed in.
        if (std::isalpha(c)) {
            bool wordStart = s.empty() || prev == ' ';
            bool afterApostrophe = prev == '\'';
            char out = static_cast<char>(c);
            if (wordStart) out = static_cast<char>(std::toupper(c));
            else if (!afterApostrophe) out = static_cast<char>(std::tolower(c));
            s += out;
            return true;
        }
        if (c == ' ' && !s.empty() && prev != ' ' && prev != '\'') {
            s += ' ';
            return true;
        }
        if (c == '\'' && !s.empty() && prev != ' ' && prev != '\'' && s.find('\'') == std::string::npos) {
            s += '\'';
            return true;
        }
        return false;
    }
    return false;
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    std::string out;
    // Append sees the filtered text so far, not the old one, so the limit and the word starts are
    // judged on the new value.
    ForEachCodePoint(value, [&](const std::string& cp) { Append(out, cp); });
    text = std::move(out);
    SyncLabel();
}

void InputField::SetText(const std::string& value) {
    std::string before = text;
    SetTextWithoutNotify(value);
    // Compared after filtering: setting 12a on an integer field that holds 12 notifies nobody.
    if (text != before) onValueChanged.Invoke(text);
}

bool InputField::Type(const std::string& typed) {
    std::string before = text;
    bool submit = false;
    ForEachCodePoint(typed, [&](const std::string& cp) {
        // Whatever follows a line break in the same input is dropped.
        if (submit) return;
        if (cp == "\b") PopCodePoint(text);
        else if (cp == "\n" || cp == "\r") submit = true;
        else Append(text, cp);
    });
    // Compared with the text at the start, so a letter typed and deleted in one call counts as no
    // change.
    bool changed = text != before;
    SyncLabel();
    if (changed) onValueChanged.Invoke(text);
    if (submit) DeactivateInputField();
    return changed;
}

void InputField::Backspace() {
    if (text.empty()) return;
    PopCodePoint(text);
    SyncLabel();
    onValueChanged.Invoke(text);
}

void InputField::ActivateInputField() {
    if (focused_ || !IsUsable()) return;
    // The other fields end their edits first, so their onEndEdit runs before this one is focused.
    for (InputField* other : gameObject()->world().FindObjectsOfType<InputField>())
        if (other != this) other->DeactivateInputField();
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that ends the edit again does not run onEndEdit
    // twice.
    focused_ = false;
    onEndEdit.Invoke(text);
}

bool InputField::Press() {
    if (!IsUsable()) return false;
    ActivateInputField();
    return true;
}

void InputField::Update() {
    if (!focused_) return;
    if (!IsUsable()) {
        DeactivateInputField();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
    if (!Input::inputString().empty()) Type(Input::inputString());
    // Asked again because a line break in the typed text may already have ended the edit.
    if (focused_ && Input::GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    DeactivateInputField();
}

void InputField::SyncLabel() {
    if (Text* label = textComponent.get()) label->text = text;
    // The placeholder shows only while the text is empty and the field unfocused; SetEnabled is
    // called only when that changes.
    if (Graphic* p = placeholder.get(); p && p->enabled() != (text.empty() && !focused_)) p->SetEnabled(!p->enabled());
}

} // namespace engine
