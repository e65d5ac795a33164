#pragma once

#include <cstddef>

// The one rule by which kestrova reads UTF-8, a sequence at a time: what the
// first byte says (its length, and the range of the second byte, which rules
// out long forms, surrogates and code points past U+10FFFF; every later byte
// is 0x80-0xBF). A check that streams follows ReadUtf8Lead byte by byte. Where the bytes are no
// character, the longest start of a sequence is one fault, as Unicode's decoders count them: the
// decoder writes one U+FFFD for it and reads the byte after it anew. Kernels that take only ASCII
// leave every byte from 0x80 up to it. What the first byte of a sequence says: its length (0 for a
// byte that begins none) and the range of its second byte; every later byte is 0x80-0xBF.
struct Utf8Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

constexpr Utf8Lead ReadUtf8Lead(unsigned char first) {
    Utf8Lead lead;
    if (first < 0x80) {
        lead.length = 1;
    } else if (first >= 0xC2 && first <= 0xDF) {
        lead.length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        lead.length = 3;
        if (first == 0xE0) lead.low = 0xA0;   // no shorter form
        if (first == 0xED) lead.high = 0x9F;  // no surrogate
    } else if (first >= 0xF0 && first <= 0xF4) {
        lead.length = 4;
        if (first == 0xF0) lead.low = 0x90;   // no shorter form
        if (first == 0xF4) lead.high = 0x8F;  // nothing past U+10FFFF
    }
    return lead;
}

struct Utf8Sequence {
    std::size_t size = 1;    // the character's bytes, or the fault's (a byte that begins none: 1)
    bool whole = false;      // a character
    bool cut = false;        // the bytes ended inside it: the next ones may make it whole
    char32_t codePoint = 0;  // where whole
};

// The sequence at `bytes`, of which `size` (at least 1) are there.
constexpr Utf8Sequence ReadUtf8Sequence(const unsigned char* bytes, std::size_t size) {
    const Utf8Lead lead = ReadUtf8Lead(bytes[0]);
    Utf8Sequence sequence;
    if (lead.length == 0) return sequence;
    char32_t codePoint = lead.length == 1 ? bytes[0] : bytes[0] & (0x7Fu >> lead.length);
    unsigned low = lead.low;
    unsigned high = lead.high;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i == size) {
            sequence.size = i;
            sequence.cut = true;
            return sequence;
        }
        if (bytes[i] < low || bytes[i] > high) {
            sequence.size = i;
            return sequence;
        }
        codePoint = codePoint << 6 | (bytes[i] & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    sequence.size = lead.length;
    sequence.whole = true;
    sequence.codePoint = codePoint;
    return sequence;
}
