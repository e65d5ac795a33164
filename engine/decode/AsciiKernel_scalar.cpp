#include <cstring>

#include "AsciiKernel.h"

namespace {

std::size_t CopyBytes(const char* in, std::size_t size, char* out, LineEnds& lines) {
    std::size_t i = 0;
    // Eight bytes at a time while none has its top bit: most text is ASCII.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, 8);
        if (word & 0x8080808080808080ull) break;
        std::memcpy(out + i, &word, 8);
        for (std::size_t j = i; j < i + 8; ++j) lines.Count(static_cast<unsigned char>(in[j]));
    }
    for (; i < size; ++i) {
        const auto octet = static_cast<unsigned char>(in[i]);
        if (octet >= 0x80) break;
        out[i] = static_cast<char>(octet);
        lines.Count(octet);
    }
    return i;
}

std::size_t CopyUnits(const char* in, std::size_t units, bool bigEndian, char* out,
                      LineEnds& lines) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    const std::size_t low = bigEndian ? 1 : 0;
    std::size_t i = 0;
    for (; i < units; ++i) {
        const unsigned char octet = bytes[2 * i + low];
        if (bytes[2 * i + 1 - low] != 0 || octet >= 0x80) break;
        out[i] = static_cast<char>(octet);
        lines.Count(octet);
    }
    return i;
}

}  // namespace

const AsciiKernels kAsciiScalar = {CopyBytes, CopyUnits};
