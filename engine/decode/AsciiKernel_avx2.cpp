// Runs only where the processor reports AVX2 and POPCNT: 32 bytes (16 UTF-16
// code units) at a time, the rest one by one as the scalar kernel does.
#include "AsciiKernel.h"

#ifdef KESTROVA_X86_ASCII_KERNELS

#include <immintrin.h>

#define KESTROVA_KERNEL_TARGET __attribute__((target("avx2,popcnt,bmi")))

namespace {

// Counts the line ends among the first `size` bytes that `cr` and `lf` mark.
KESTROVA_KERNEL_TARGET void CountLinesAvx2(std::uint32_t cr, std::uint32_t lf, std::size_t size,
                                           LineEnds& lines) {
    const std::uint32_t kept = size >= 32 ? ~0u : (1u << size) - 1;
    cr &= kept;
    lf &= kept & ~((cr << 1) | (lines.afterCr ? 1u : 0u));
    lines.count += static_cast<unsigned>(__builtin_popcount(cr) + __builtin_popcount(lf));
    if (size != 0) lines.afterCr = (cr >> (size - 1)) & 1u;
}

KESTROVA_KERNEL_TARGET std::uint32_t EqualAvx2(__m256i v, char value) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(value))));
}

KESTROVA_KERNEL_TARGET std::size_t CopyBytesAvx2(const char* in, std::size_t size, char* out,
                                                 LineEnds& lines) {
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // Stored whole: the bytes past the ASCII ones lie within `size` of `out`
        // and the decoder writes over them.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
        const std::size_t ascii = high ? static_cast<std::size_t>(__builtin_ctz(high)) : 32;
        CountLinesAvx2(EqualAvx2(v, '\r'), EqualAvx2(v, '\n'), ascii, lines);
        if (high) return i + ascii;
    }
    return i + kAsciiScalar.bytes(in + i, size - i, out + i, lines);
}

KESTROVA_KERNEL_TARGET std::size_t CopyUnitsAvx2(const char* in, std::size_t units, bool bigEndian,
                                                 char* out, LineEnds& lines) {
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                          0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    std::size_t i = 0;
    for (; i + 16 <= units; i += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
        if (bigEndian) v = _mm256_shuffle_epi8(v, swap);
        const __m256i ascii16 = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(-0x80)),
                                                   _mm256_setzero_si256());
        // Two bits per code unit; the first one from 0x80 up ends the copy.
        const auto other = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(ascii16));
        const std::size_t ascii = other ? static_cast<std::size_t>(__builtin_ctz(other)) / 2 : 16;
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
        const __m128i bytes = _mm256_castsi256_si128(packed);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
        const auto cr = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
        const auto lf = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
        CountLinesAvx2(cr, lf, ascii, lines);
        if (other) return i + ascii;
    }
    return i + kAsciiScalar.units(in + 2 * i, units - i, bigEndian, out + i, lines);
}

}  // namespace

const AsciiKernels kAsciiAvx2 = {CopyBytesAvx2, CopyUnitsAvx2};

#endif
