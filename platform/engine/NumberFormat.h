#pragma once
// Amounts as the interface shows them. The form is fixed (en-US grouping, a leading "$"), whatever
// the machine's locale, so the same balance reads the same everywhere and in tests.
#include <string>

namespace engine {

struct NumberFormat {
    // "N0": a whole number with thousands grouped by commas: 1234567 -> "1,234,567", -5 -> "-5".
    static std::string N0(long long value);
    // "C0": a currency amount without decimals: 1234 -> "$1,234", -1234 -> "-$1,234".
    static std::string C0(long long value);
};

} // namespace engine
