#pragma once

#include <cstdint>
#include <span>

// What a code page means by each byte, for reading its text into Unicode. Bytes
// below 0x80 are ASCII in every one. 0 stands for a byte, or pair, that the
// code page does not define.
struct CodePageTable {
    unsigned number;
    // The code point of each byte from 0x80 up, read alone.
    const std::uint16_t* high;
    // Double-byte pages: for each byte from 0x80 up, 0, or the 1-based row of
    // `pairs` that gives the code point of it followed by each byte 0x00-0xFF.
    // Null for single-byte pages.
    const std::uint8_t* rows;
    const std::uint16_t (*pairs)[256];
};

// The tables of every code page read into UTF-8, in rising order of number.
std::span<const CodePageTable> CodePageTables();

// The table of code page `number`, or null where there is none.
const CodePageTable* FindCodePageTable(unsigned number);
