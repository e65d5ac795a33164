// Runs only where the processor reports AVX-512 BW and POPCNT: 64 bytes (32
// UTF-16 code units) at a time, the last ones with masked loads and stores.
#include <cstring>

#include "DecodeKernel.h"

#ifdef KESTROVA_X86_DECODE_KERNELS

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

// Copies the `length` bytes at `from` to `out` and moves past them; with
// `spare`, 64 bytes are there to read and to write.
KESTROVA_KERNEL_TARGET void CopyRunAvx512(char*& out, const char* from, std::size_t length,
                                          bool spare) {
    if (spare) {
        _mm512_storeu_si512(out, _mm512_loadu_si512(from));
    } else {
        const Mask run = FirstBitsAvx512(length);
        _mm512_mask_storeu_epi8(out, run, _mm512_maskz_loadu_epi8(run, from));
    }
    out += length;
}

KESTROVA_KERNEL_TARGET std::size_t DecodeBytesAvx512(const char* in, std::size_t size,
                                                     char*& written, const HighBytes& table,
                                                     bool stopAtEof, LineEnds& counted) {
    // Kept in registers: through the references, each store to `out` would
    // make the compiler read both again.
    char* out = written;
    LineEnds lines = counted;
    const Utf8Bytes* const high = table.characters;
    const __m512i eof = _mm512_set1_epi8('\x1A');
    const Mask eofKept = stopAtEof ? ~Mask{0} : 0;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t block = size - i < 64 ? size - i : 64;
        const Mask present = FirstBitsAvx512(block);
        const __m512i v = _mm512_maskz_loadu_epi8(present, in + i);
        // The block is read up to a 0x1A, or to a byte the table does not read.
        std::size_t end = FirstSetAvx512(_mm512_cmpeq_epi8_mask(v, eof) & eofKept & present, block);
        Mask others = _mm512_movepi8_mask(v) & FirstBitsAvx512(end);
        std::size_t from = 0;
        // Between the bytes from 0x80 up, runs of ASCII go out as they are: with
        // a block to spare after this one, 64 bytes from where the run starts
        // (the next character writes over what is not the run's: each byte read
        // makes at least one, so they lie within the room), else only the run's.
        const bool spare = i + 128 <= size;
        while (others != 0) {
            const auto at = static_cast<std::size_t>(__builtin_ctzll(others));
            const Utf8Bytes& character = high[static_cast<unsigned char>(in[i + at]) - 0x80];
            if (character.size == 0) {
                end = at;
                break;
            }
            CopyRunAvx512(out, in + i + from, at - from, spare);
            std::memcpy(out, &character, sizeof character);
            out += character.size;
            from = at + 1;
            others &= others - 1;
        }
        CopyRunAvx512(out, in + i + from, end - from, spare);
        // A character between a CR and an LF parts them: counted on the bytes as
        // they stand, they are two line ends.
        CountLinesAvx512(v, end, lines);
        i += end;
        if (end != block) break;
    }
    written = out;
    counted = lines;
    return i;
}

KESTROVA_KERNEL_TARGET std::size_t DecodeUnitsAvx512(const char* in, std::size_t units,
                                                     bool bigEndian, char*& written, bool stopAtEof,
                                                     LineEnds& counted) {
    // Kept in registers: through the references, each store to `out` would
    // make the compiler read both again.
    char* out = written;
    LineEnds lines = counted;
    const __m512i eof = _mm512_set1_epi16(stopAtEof ? 0x1A : 0x80);
    for (std::size_t i = 0; i < units; i += 32) {
        const std::size_t block = units - i < 32 ? units - i : 32;
        const auto present = static_cast<__mmask32>(FirstBitsAvx512(block));
        __m512i v = _mm512_maskz_loadu_epi16(present, in + 2 * i);
        if (bigEndian) v = _mm512_or_si512(_mm512_srli_epi16(v, 8), _mm512_slli_epi16(v, 8));
        const __mmask32 stop = (_mm512_test_epi16_mask(v, _mm512_set1_epi16(-0x80)) |
                                _mm512_cmpeq_epi16_mask(v, eof)) &
                               present;
        const std::size_t ascii = FirstSetAvx512(stop, block);
        const __m512i bytes = _mm512_castsi256_si512(_mm512_maskz_cvtepi16_epi8(~__mmask32{0}, v));
        _mm512_mask_storeu_epi8(out, FirstBitsAvx512(ascii), bytes);
        CountLinesAvx512(bytes, ascii, lines);
        out += ascii;
        if (ascii != block) {
            written = out;
            counted = lines;
            return i + ascii;
        }
    }
    written = out;
    counted = lines;
    return units;
}

}  // namespace

const DecodeKernels kDecodeAvx512 = {DecodeBytesAvx512, DecodeUnitsAvx512};

#endif
