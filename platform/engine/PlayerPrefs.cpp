/*
 * Chooses the preference store: the one given to Use, else a memory store opened on demand and
 * kept until ResetStatics.
 */
#include "platform/engine/PlayerPrefs.h"

namespace engine {

void PlayerPrefs::Use(PrefStore* store) { current_ = store; }

PrefStore& PlayerPrefs::Store() {
    if (current_ != nullptr) return *current_;
    if (!standIn_) standIn_ = PrefStore::OpenMemory();
    return *standIn_;
}

void PlayerPrefs::ResetStatics() {
    current_ = nullptr;
    standIn_.reset();
}

} // namespace engine
