// What the benchmark programs time with: a steady clock in milliseconds and the median of runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
