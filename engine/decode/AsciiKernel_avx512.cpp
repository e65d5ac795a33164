// Runs only where the processor reports AVX-512 BW and POPCNT: 64 bytes (32
// UTF-16 code units) at a time, the last ones with masked loads and stores.
#include "AsciiKernel.h"

#ifdef KESTROVA_X86_ASCII_KERNELS

#include <immintrin.h>

#define KESTROVA_KERNEL_TARGET __attribute__((target("avx512f,avx512bw,popcnt,bmi")))

namespace {

using Mask = std::uint64_t;

KESTROVA_KERNEL_TARGET Mask FirstBitsAvx512(std::size_t count) {
    return count >= 64 ? ~Mask{0} : (Mask{1} << count) - 1;
}

KESTROVA_KERNEL_TARGET std::size_t FirstSetAvx512(Mask bits, std::size_t otherwise) {
    return bits ? static_cast<std::size_t>(__builtin_ctzll(bits)) : otherwise;
}

// Counts the line ends among the first `size` bytes of `v`.
KESTROVA_KERNEL_TARGET void CountLinesAvx512(__m512i v, std::size_t size, LineEnds& lines) {
    const Mask kept = FirstBitsAvx512(size);
    const Mask cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')) & kept;
    const Mask lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')) & kept &
                    ~((cr << 1) | (lines.afterCr ? 1u : 0u));
    lines.count += static_cast<unsigned>(__builtin_popcountll(cr) + __builtin_popcountll(lf));
    if (size != 0) lines.afterCr = (cr >> (size - 1)) & 1u;
}

KESTROVA_KERNEL_TARGET std::size_t CopyBytesAvx512(const char* in, std::size_t size, char* out,
                                                   LineEnds& lines) {
    for (std::size_t i = 0; i < size; i += 64) {
        const std::size_t block = size - i < 64 ? size - i : 64;
        const Mask present = FirstBitsAvx512(block);
        const __m512i v = _mm512_maskz_loadu_epi8(present, in + i);
        const std::size_t ascii = FirstSetAvx512(_mm512_movepi8_mask(v) & present, block);
        _mm512_mask_storeu_epi8(out + i, FirstBitsAvx512(ascii), v);
        CountLinesAvx512(v, ascii, lines);
        if (ascii != block) return i + ascii;
    }
    return size;
}

KESTROVA_KERNEL_TARGET std::size_t CopyUnitsAvx512(const char* in, std::size_t units,
                                                   bool bigEndian, char* out, LineEnds& lines) {
    for (std::size_t i = 0; i < units; i += 32) {
        const std::size_t block = units - i < 32 ? units - i : 32;
        const auto present = static_cast<__mmask32>(FirstBitsAvx512(block));
        __m512i v = _mm512_maskz_loadu_epi16(present, in + 2 * i);
        if (bigEndian) v = _mm512_or_si512(_mm512_srli_epi16(v, 8), _mm512_slli_epi16(v, 8));
        const __mmask32 other = _mm512_test_epi16_mask(v, _mm512_set1_epi16(-0x80)) & present;
        const std::size_t ascii = FirstSetAvx512(other, block);
        const __m512i bytes = _mm512_castsi256_si512(_mm512_maskz_cvtepi16_epi8(~__mmask32{0}, v));
        _mm512_mask_storeu_epi8(out + i, FirstBitsAvx512(ascii), bytes);
        CountLinesAvx512(bytes, ascii, lines);
        if (ascii != block) return i + ascii;
    }
    return units;
}

}  // namespace

const AsciiKernels kAsciiAvx512 = {CopyBytesAvx512, CopyUnitsAvx512};

#endif
