#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"

// Which separator the start of an input is written with, and why: the one
// that gives its records a steady number of fields.
struct SeparatorVerdict {
    bool decided = false;
    char separator = ',';
    std::size_t fields = 0;   // the number most records have
    std::size_t records = 0;  // records looked at
    std::size_t steady = 0;   // of them, those with `fields` fields
    std::string reason;       // in words, for a person
    // Undecided: the separators that read it about as well, best first.
    std::vector<char> candidates;
};

// The separators looked for, in the order a tie is listed.
inline constexpr char kSeparatorCandidates[] = {',', ';', '\t', '|'};

// Reads `sample` (the start of an input, or all of it where `wholeInput`)
// with each candidate separator under `codePage`'s lead bytes.
SeparatorVerdict SniffSeparator(std::string_view sample, bool wholeInput, const CodePage& codePage);

// How a person writes a separator: ',' or TAB.
std::string SeparatorName(char separator);
