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

// The bytes from 0x80 up as a code page reads them alone, each as UTF-8 (by
// byte - 0x80): whole, for the kernels that take one byte at a time, and
// split into the first, second and third bytes of the characters (0 where a
// character has none; a first byte is 0 only for a byte not read alone), for
// the kernels that look up many bytes at once.
struct HighBytes {
    Utf8Bytes characters[128] = {};
    alignas(64) unsigned char first[128] = {};
    alignas(64) unsigned char second[128] = {};
    alignas(64) unsigned char third[128] = {};

    HighBytes() = default;
    explicit HighBytes(const Utf8Bytes (&alone)[128]) {
        for (unsigned i = 0; i < 128; ++i) {
            const Utf8Bytes& character = alone[i];
            characters[i] = character;
            const auto byte = [&](unsigned at) -> unsigned char {
                return at < character.size ? static_cast<unsigned char>(character.bytes[at]) : 0;
            };
            first[i] = byte(0);
            second[i] = byte(1);
            third[i] = byte(2);
        }
    }
};

// The decoder's fast path, over the text that needs no more than a table:
// - `bytes` copies ASCII to `out` and writes each byte from 0x80 up as
//   `high` reads it, until a byte it does not read alone, or with `stopAtEof`
//   a 0x1A; it returns the bytes read and moves `out` past what it wrote;
// - `units` copies UTF-16 code units below 0x80 (little- or big-endian) as
//   bytes, until one from 0x80 up, or with `stopAtEof` a 0x1A; it returns the
//   code units read.
// Both count the line ends they pass into `lines`. Every kernel reads, writes
// and counts as the scalar one does; the others look at 32 or 64 bytes at a
// time. `out` has room for three bytes for each byte of `in` and four more
// (`units`: one byte for each code unit and one more); a kernel may write past
// what it moves `out` to, within that room.
struct DecodeKernels {
    std::size_t (*bytes)(const char* in, std::size_t size, char*& out, const HighBytes& high,
                         bool stopAtEof, LineEnds& lines);
    std::size_t (*units)(const char* in, std::size_t units, bool bigEndian, char*& out,
                         bool stopAtEof, LineEnds& lines);
};

extern const DecodeKernels kDecodeScalar;
#if defined(__x86_64__) || defined(__i386__)
#define KESTROVA_X86_DECODE_KERNELS 1
// Only where the processor has AVX2, or AVX-512 BW, VBMI and VBMI2, with POPCNT and BMI1.
extern const DecodeKernels kDecodeAvx2;
extern const DecodeKernels kDecodeAvx512;
#endif
