/*
 * Turns numbers and text into little-endian bytes and back. The writer appends to a growing buffer
 * and checks nothing, while the reader checks length and form before it accepts a value. One
 * failed read sets a lasting flag that makes every later read fail too, so a caller may read
 * several fields and test the outcome once.
 */
#include "platform/net/NetWire.h"

#include <cmath>
#include <cstring>

namespace engine {

void NetWriter::U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void NetWriter::U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void NetWriter::U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Every byte but the last has its top bit set. 300 (0x12C) gives 0xAC, then 300 >> 7 = 2 gives
// 0x02.
void NetWriter::VarU32(std::uint32_t v) {
    while (v >= 0x80) {
        U8(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    U8(static_cast<std::uint8_t>(v));
}

void NetWriter::F32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

// Only the low 24 bits are kept, so values outside -8388608 to 8388607 do not survive the trip.
void NetWriter::I24(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 3; ++i) U8(static_cast<std::uint8_t>(u >> (8 * i)));
}

void NetWriter::String(std::string_view s) {
    VarU32(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

bool NetReader::U8(std::uint8_t& v) {
    if (!ok_ || p_ == end_) return Fail();
    v = *p_++;
    return true;
}

bool NetReader::U16(std::uint16_t& v) {
    if (!ok_ || remaining() < 2) return Fail();
    v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return true;
}

bool NetReader::U32(std::uint32_t& v) {
    if (!ok_ || remaining() < 4) return Fail();
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    return true;
}

bool NetReader::U64(std::uint64_t& v) {
    if (!ok_ || remaining() < 8) return Fail();
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    return true;
}

bool NetReader::VarU32(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t b;
        if (!U8(b)) return false;
        // Four groups fill 28 bits, leaving 4 for the fifth byte. The test also refuses a
        // continuation bit there, as 0x80 is above 0x0f.
        if (i == 4 && b > 0x0f) return Fail(); // more than 32 bits
        v |= static_cast<std::uint32_t>(b & 0x7f) << (7 * i);
        if (!(b & 0x80)) {
            // The bytes 0x80 0x00 would be a second spelling of 0; a single 0x00 is accepted.
            if (i > 0 && b == 0) return Fail(); // a zero last group: not the shortest form
            return true;
        }
    }
    return Fail();
}

bool NetReader::VarMax(std::uint32_t max, std::uint32_t& v) {
    if (!VarU32(v)) return false;
    // On this failure v already holds the oversized number, so callers must go by the result.
    if (v > max) return Fail();
    return true;
}

bool NetReader::F32(float& v) {
    std::uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&v, &bits, 4);
    if (!std::isfinite(v)) return Fail();
    return true;
}

bool NetReader::I24(std::int32_t& v) {
    if (!ok_ || remaining() < 3) return Fail();
    std::uint32_t u = p_[0] | (p_[1] << 8) | (static_cast<std::uint32_t>(p_[2]) << 16);
    // Copies the sign bit into the top byte: 0xFFFFFE becomes 0xFFFFFFFE, which is -2.
    if (u & 0x800000) u |= 0xff000000u;
    v = static_cast<std::int32_t>(u);
    p_ += 3;
    return true;
}

bool NetReader::I16(std::int16_t& v) {
    std::uint16_t u;
    if (!U16(u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
}

bool NetReader::Bool(bool& v) {
    std::uint8_t b;
    if (!U8(b)) return false;
    if (b > 1) return Fail();
    v = b == 1;
    return true;
}

bool NetReader::String(size_t cap, std::string& s) {
    std::uint32_t n;
    if (!VarU32(n)) return false;
    // The length comes from the message, so it is held against the bytes left before the loop
    // indexes them.
    if (n > cap || n > remaining()) return Fail();
    for (std::uint32_t i = 0; i < n; ++i)
        if (p_[i] < 0x20 || p_[i] > 0x7e) return Fail();
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
}

} // namespace engine
