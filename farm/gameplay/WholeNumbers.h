#pragma once
// Counters that only grow (coins, tallies, experience) stop at the 32-bit limit instead of wrapping
// round to a negative number.
#include <climits>

namespace farm {

inline int AddSaturated(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

} // namespace farm
