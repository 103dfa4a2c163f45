#pragma once
// What must hold for any bytes handed to the decoder, shared by the fuzz target and the corpus
// replay: no crash, and whatever decodes re-encodes to exactly the same bytes and decodes again
// to the same message.
#include <string>

#include "platform/net/NetMessages.h"
#include "tests/net/NetTestSchema.h"

namespace net_test {

inline bool CheckDecode(const std::uint8_t* data, size_t size, std::string* problem = nullptr) {
    static const engine::NetSchema schema = Schema();
    auto m = engine::DecodeNetMessage(data, size, schema);
    if (!m) return true;
    auto again = engine::EncodeNetMessage(*m, schema);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
        if (problem) *problem = "a decoded message re-encodes to other bytes";
        return false;
    }
    auto back = engine::DecodeNetMessage(again.data(), again.size(), schema);
    if (!back || !(*back == *m)) {
        if (problem) *problem = "a re-encoded message decodes to another message";
        return false;
    }
    return true;
}

} // namespace net_test
