#pragma once
// Byte-level reading and writing of network messages. The reader is a cursor over a span that
// never reads past its end: every read reports failure instead, and a failed reader stays failed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class NetWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void U64(std::uint64_t v);
    // 7 bits per byte, low bits first, at most 5 bytes.
    void VarU32(std::uint32_t v);
    void F32(float v);
    // Signed 24-bit, little-endian.
    void I24(std::int32_t v);
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    // A varint length, then the bytes.
    void String(std::string_view s);

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

class NetReader {
public:
    NetReader(const std::uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool U8(std::uint8_t& v);
    bool U16(std::uint16_t& v);
    bool U32(std::uint32_t& v);
    bool U64(std::uint64_t& v);
    // Canonical only: no more than 5 bytes, no value above 32 bits, no padding zero groups.
    bool VarU32(std::uint32_t& v);
    // A varint no larger than `max`.
    bool VarMax(std::uint32_t max, std::uint32_t& v);
    // Finite values only.
    bool F32(float& v);
    bool I24(std::int32_t& v);
    bool I16(std::int16_t& v);
    bool Bool(bool& v); // a byte of 0 or 1
    // At most `cap` bytes, each printable ASCII (space to tilde).
    bool String(size_t cap, std::string& s);

    bool ok() const { return ok_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    bool AtEnd() const { return ok_ && p_ == end_; }
    bool Fail() { ok_ = false; return false; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

} // namespace engine
