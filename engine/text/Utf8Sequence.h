#pragma once

#include <cstddef>

// The one rule by which kestrova reads UTF-8, a sequence at a time: what the
// first byte says (its length, and the range of the second byte, which rules
// out long forms, surrogates and code points past U+10FFFF; every later byte
// is 0x80-0xBF). Where the bytes are no character, the longest start of a
// sequence is one fault, as Unicode's decoders count them: the decoder writes
// one U+FFFD for it and reads the byte after it anew. Kernels that take only
// ASCII leave every byte from 0x80 up to it.
struct Utf8Sequence {
    std::size_t size = 1;    // the character's bytes, or the fault's (a byte that begins none: 1)
    bool whole = false;      // a character
    bool cut = false;        // the bytes ended inside it: the next ones may make it whole
    char32_t codePoint = 0;  // where whole
};

// The sequence at `bytes`, of which `size` (at least 1) are there.
constexpr Utf8Sequence ReadUtf8Sequence(const unsigned char* bytes, std::size_t size) {
    const unsigned first = bytes[0];
    Utf8Sequence sequence;
    if (first < 0x80) {
        sequence.whole = true;
        sequence.codePoint = first;
        return sequence;
    }
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return sequence;
    }
    char32_t codePoint = first & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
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
    sequence.size = length;
    sequence.whole = true;
    sequence.codePoint = codePoint;
    return sequence;
}
