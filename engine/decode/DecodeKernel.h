#pragma once

#include <cstddef>
#include <cstdint>

// The line ends passed so far, counted as a person sees them: an LF, a CR LF
// or a lone CR each end one line.
struct LineEnds {
    std::uint64_t count = 0;
    bool afterCr =
        false;  // the last character counted was a CR: an LF next is part of its line end

    void Count(unsigned char octet) {
        if (octet == '\r' || (octet == '\n' && !afterCr)) ++count;
        afterCr = octet == '\r';
    }
};

// A byte from 0x80 up as UTF-8, where the code page reads it alone; `size` 0
// where it does not (a lead byte, or a byte the code page leaves undefined).
// Four bytes, copied whole: whoever writes one has a byte of room to spare.
struct Utf8Bytes {
    char bytes[3];
    unsigned char size;
};

// The decoder's fast path, over the text that needs no more than a table:
// - `bytes` copies ASCII to `out` and writes each byte from 0x80 up as
//   `high[byte - 0x80]` says, until a byte whose entry is empty, or with
//   `stopAtEof` a 0x1A; it returns the bytes read and moves `out` past what it
//   wrote;
// - `units` copies UTF-16 code units below 0x80 (little- or big-endian) as
//   bytes, until one from 0x80 up, or with `stopAtEof` a 0x1A; it returns the
//   code units read.
// Both count the line ends they pass into `lines`. Every kernel reads, writes
// and counts as the scalar one does; the others look at 32 or 64 bytes at a time.
struct DecodeKernels {
    std::size_t (*bytes)(const char* in, std::size_t size, char*& out, const Utf8Bytes* high,
                         bool stopAtEof, LineEnds& lines);
    std::size_t (*units)(const char* in, std::size_t units, bool bigEndian, char*& out,
                         bool stopAtEof, LineEnds& lines);
};

extern const DecodeKernels kDecodeScalar;
#if defined(__x86_64__) || defined(__i386__)
#define KESTROVA_X86_DECODE_KERNELS 1
// Only where the processor has AVX2, or AVX-512 BW, with POPCNT and BMI1.
extern const DecodeKernels kDecodeAvx2;
extern const DecodeKernels kDecodeAvx512;
#endif
