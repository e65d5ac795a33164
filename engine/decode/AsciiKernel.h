#pragma once

#include <cstddef>
#include <cstdint>

// The line ends passed so far, counted as a person sees them: an LF, a CR LF
// or a lone CR each end one line.
struct LineEnds {
    std::uint64_t count = 0;
    bool afterCr = false;  // the last byte counted was a CR: an LF next is part of its line end

    void Count(unsigned char octet) {
        if (octet == '\r' || (octet == '\n' && !afterCr)) ++count;
        afterCr = octet == '\r';
    }
};

// The decoder's fast path: copies the ASCII text at the start of `in` to `out`
// and returns how much it copied, counting its line ends into `lines`. It stops
// at the first byte from 0x80 up, or with UTF-16 at the first code unit from
// 0x80 up, which the decoder reads itself. Every kernel copies and counts as
// the scalar one does; the others look at 32 or 64 bytes at a time.
struct AsciiKernels {
    // `size` bytes of single-byte or UTF-8 text.
    std::size_t (*bytes)(const char* in, std::size_t size, char* out, LineEnds& lines);
    // `units` code units of UTF-16 text, little- or big-endian; returns code units.
    std::size_t (*units)(const char* in, std::size_t units, bool bigEndian, char* out,
                         LineEnds& lines);
};

extern const AsciiKernels kAsciiScalar;
#if defined(__x86_64__) || defined(__i386__)
#define KESTROVA_X86_ASCII_KERNELS 1
// Only where the processor has AVX2, or AVX-512 BW, and POPCNT.
extern const AsciiKernels kAsciiAvx2;
extern const AsciiKernels kAsciiAvx512;
#endif
