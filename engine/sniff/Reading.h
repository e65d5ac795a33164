#pragma once

#include <cstdint>
#include <vector>

// A language a reading takes text for, and its share of the text's words.
struct LanguageShare {
    const char* name;  // "Russian", "Japanese", ...
    double share;      // 1 for a reading in one language
};

// How well one code page reads a text's bytes beyond ASCII.
struct Reading {
    unsigned codePage = 0;
    // Bytes its decoder would write as U+FFFD: bytes it leaves undefined, lead
    // bytes without a second byte that makes a character.
    std::uint64_t replaced = 0;
    // How much likelier the reading is as text in its best language than as
    // random bytes, in nats, less what the page is not that language's own: a
    // sum over the characters, so that it grows with the evidence.
    double points = 0;
    // The language it reads best as, or the languages that together read it
    // best, as names of many origins are, the likeliest first; none where a
    // double-byte page reads it as the Latin, Greek or Cyrillic letters it has.
    std::vector<LanguageShare> languages;
    std::uint64_t characters = 0;  // characters beyond ASCII
    // Of those, the ones that are the languages' own (`nativeKind`).
    std::uint64_t native = 0;
    enum class Native : std::uint8_t {
        Letters,         // the languages' letters
        FrequentRange,   // the double-byte standard's frequent characters
        ForeignLetters,  // a double-byte page's Latin, Greek and Cyrillic letters
        Punctuation,     // a spreadsheet's punctuation, its curly quotes in pairs
    };
    Native nativeKind = Native::Letters;
    // Of the characters, the ones a single-byte page reads as letters (or
    // combining marks); 0 for a double-byte page.
    std::uint64_t letters = 0;
};

// How much better than the next a reading must be to be decided, in nats: the
// evidence of a few letters that only it reads as its language's.
inline constexpr double kMargin = 10.0;
// How much likelier each byte beyond ASCII is in a reading than at random:
// the points start from this per byte.
inline constexpr double kRandomByte = 4.852;  // log(128)
// What a reading loses when its page is not its language's own: more than the
// margin that decides, so that of two pages that read the text alike (German
// in 1252 and 1254), the language's own is decided; pages of the same script
// (DOS, ISO, KOI8) win only where they read the text clearly better.
inline constexpr double kNotHome = 12.0;
