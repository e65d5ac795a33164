#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where two code pages read a text differently: what tells them apart.
struct TellingBytes {
    unsigned firstPage = 0;
    unsigned secondPage = 0;
    // The bytes of the character that reads differently most often (two
    // single-byte pages), or first (where a page reads pairs of bytes), and
    // that character as each page reads it, in UTF-8 (U+FFFD where a page
    // leaves it undefined). Empty where the pages read every byte alike.
    std::string bytes;
    std::string first;
    std::string second;
    // Both pages single-byte: the bytes from 0x80 up that they read
    // differently. Otherwise (`pairs`): every byte from 0x80 up.
    std::uint64_t count = 0;
    bool pairs = false;
};

// Where code pages `a` and `b` (each with a table, or 65001) read `text`
// differently.
TellingBytes TellApart(std::string_view text, unsigned a, unsigned b);

// `bytes` read in code page `page` (with a table, or 65001) as UTF-8: each
// byte or pair the page does not define is U+FFFD.
std::string ReadAs(std::string_view bytes, unsigned page);
