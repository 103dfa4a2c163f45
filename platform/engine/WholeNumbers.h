#pragma once
// Counters that only grow (coins, tallies, experience, balances) stop at the 32-bit limit instead
// of wrapping round to a negative number; products of prices are worked out wide and saturated.
#include <climits>

namespace engine {

inline int SaturatedInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

inline int AddSaturated(int a, int b) { return SaturatedInt(static_cast<long long>(a) + b); }

// a × b × c of 32-bit factors: at most 2^93 in size, so the work goes through a wider type.
inline int MultiplySaturated(int a, int b, int c = 1) {
    const __int128 p = static_cast<__int128>(a) * b * c;
    if (p > INT_MAX) return INT_MAX;
    if (p < INT_MIN) return INT_MIN;
    return static_cast<int>(p);
}

} // namespace engine
