#include "platform/engine/NumberFormat.h"

namespace engine {
namespace {

// The digits of |value| in groups of three; unsigned so the most negative value has a magnitude.
std::string Grouped(long long value) {
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace

std::string NumberFormat::N0(long long value) { return (value < 0 ? "-" : "") + Grouped(value); }

std::string NumberFormat::C0(long long value) { return (value < 0 ? "-$" : "$") + Grouped(value); }

} // namespace engine
