#pragma once
// A single-line text box. While focused it takes the text typed this frame (Input::inputString),
// Backspace removes the last character and Return ends the edit.
#include <string>

#include "platform/engine/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Text;

class InputField final : public Selectable {
public:
    enum class ContentType { Standard, IntegerNumber, Alphanumeric, Name };

    // Assigning it directly is silent and unchecked; SetText filters and notifies.
    std::string text;
    // Characters (not bytes); 0 means no limit.
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    // The label showing the text, and what is shown while it is empty.
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;

    // Replaces the text with what the content type and limit let through.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    // Types at the end as the player would: each character checked; '\b' deletes, '\n' or '\r' ends
    // the edit. Returns whether the text changed.
    bool Type(const std::string& typed);
    void Backspace();

    bool isFocused() const { return focused_; }
    // Focus goes to one field at a time.
    void ActivateInputField();
    // Ends the edit (runs onEndEdit) if it was focused.
    void DeactivateInputField();

    // A click focuses it.
    bool Press() override;

    void Update() override;
    void LateUpdate() override { SyncLabel(); }
    void Start() override { SyncLabel(); }
    void OnDisable() override;

    static int CharacterCount(const std::string& utf8);

private:
    // Appends one code point if the content type and limit allow; returns whether it did.
    bool Append(std::string& s, const std::string& cp) const;
    void SyncLabel();
    bool focused_ = false;
};

} // namespace engine
