#pragma once

// How the AVX-512 kernels that decode a single-byte code page write a block's
// characters: looked up as three vectors, of their first, second and third
// bytes (0 where a character has none), the bytes are put side by side, each
// character in two places (or four, where some take three bytes), and the
// places written are squeezed together with compress. Included only by kernel
// files, after they define KESTROVA_KERNEL_TARGET: everything here has
// internal linkage and carries that file's instruction set.

#include <immintrin.h>

#include <cstdint>

#ifndef KESTROVA_KERNEL_TARGET
#error "An AVX-512 kernel file defines KESTROVA_KERNEL_TARGET before it includes Avx512Characters.h"
#endif

namespace avx512_characters {
namespace {

using Mask = std::uint64_t;

// Byte 2j of the first half and byte 2j + 1 of the second: with the first
// bytes of 32 characters as the first table and their second bytes as the
// second, each character in two places.
constexpr struct Interleave {
    unsigned char places[64];
    constexpr Interleave() : places() {
        for (unsigned j = 0; j < 32; ++j) {
            places[2 * j] = static_cast<unsigned char>(j);
            places[2 * j + 1] = static_cast<unsigned char>(64 + j);
        }
    }
} kInterleave;

// Byte 4j + k: j, for every k: a quarter's 16 characters, each in four places.
constexpr struct Spread {
    unsigned char places[64];
    constexpr Spread() : places() {
        for (unsigned j = 0; j < 64; ++j) places[j] = static_cast<unsigned char>(j / 4);
    }
} kSpread;

constexpr Mask kEveryOther = 0x5555555555555555ull;   // bit 2j: the first of two places
constexpr Mask kEveryFourth = 0x1111111111111111ull;  // bit 4j: the first of four places

// Writes the bytes of `v` that `keep` has, in order, as one vector, and moves
// `out` past them.
KESTROVA_KERNEL_TARGET __attribute__((always_inline)) inline void WriteKept(__m512i v, Mask keep,
                                                                            char*& out) {
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, v));
    out += __builtin_popcountll(keep);
}

// The characters of a block whose first bytes are `firsts` and second bytes
// `seconds`, none longer than two bytes. `kept(bytes, firstPlaces)` says
// which places of the characters spread out are written.
template <class Kept>
KESTROVA_KERNEL_TARGET __attribute__((always_inline)) inline void WriteTwo(__m512i firsts,
                                                                           __m512i seconds,
                                                                           Kept kept, char*& out) {
    const __m512i places = _mm512_loadu_si512(kInterleave.places);
    const __m512i low = _mm512_permutex2var_epi8(firsts, places, seconds);
    const __m512i high =
        _mm512_permutex2var_epi8(firsts, _mm512_add_epi8(places, _mm512_set1_epi8(32)), seconds);
    WriteKept(low, kept(low, kEveryOther), out);
    WriteKept(high, kept(high, kEveryOther), out);
}

// The same where some characters take three bytes: each in four places.
template <class Kept>
KESTROVA_KERNEL_TARGET __attribute__((always_inline)) inline void WriteThree(
    __m512i firsts, __m512i seconds, __m512i thirds, Kept kept, char*& out) {
    const __m512i spread = _mm512_loadu_si512(kSpread.places);
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const __m512i places =
            _mm512_add_epi8(spread, _mm512_set1_epi8(static_cast<char>(16 * quarter)));
        __m512i bytes = _mm512_maskz_permutexvar_epi8(kEveryFourth, places, firsts);
        bytes = _mm512_mask_permutexvar_epi8(bytes, kEveryFourth << 1, places, seconds);
        bytes = _mm512_mask_permutexvar_epi8(bytes, kEveryFourth << 2, places, thirds);
        WriteKept(bytes, kept(bytes, kEveryFourth), out);
    }
}

}  // namespace
}  // namespace avx512_characters
