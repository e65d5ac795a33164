#pragma once

#include <cstddef>

// What the first byte of a UTF-8 sequence says: its length (0 for a byte that
// begins none) and the range of its second byte, which rules out long forms,
// surrogates and code points past U+10FFFF; every later byte is 0x80-0xBF.
struct Utf8Lead {
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
};

inline Utf8Lead ReadUtf8Lead(unsigned first) {
    Utf8Lead lead;
    if (first >= 0xC2 && first <= 0xDF) {
        lead.length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        lead.length = 3;
        if (first == 0xE0) lead.low = 0xA0;
        if (first == 0xED) lead.high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        lead.length = 4;
        if (first == 0xF0) lead.low = 0x90;
        if (first == 0xF4) lead.high = 0x8F;
    }
    return lead;
}
