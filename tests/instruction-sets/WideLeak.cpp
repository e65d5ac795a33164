// A leak on purpose, for the check to find: this file is built with -mavx2, so
// a function of it that is no kernel, and the standard library code inlined
// into it, are built for AVX2 too.
#include <array>
#include <numeric>

int SumOfEight(const std::array<int, 8>& values) {
    return std::accumulate(values.begin(), values.end(), 0);
}
