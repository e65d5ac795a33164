// A leak on purpose, for the check to find: this file is built with -mavx2, so
// a function of it that is no kernel runs AVX2 instructions wherever it is
// called, whatever the processor.
#include <immintrin.h>

void AddEight(int* sums, const int* values) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), _mm256_add_epi32(a, b));
}
