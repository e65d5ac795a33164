#pragma once

#include <string>
#include <string_view>

#include "CodePageSniff.h"
#include "HeaderSniff.h"
#include "InputFormat.h"
#include "LineEndKinds.h"
#include "QuotingHabits.h"
#include "SeparatorSniff.h"

// What the start of an input tells of how it is written, each decision with
// its reason: the code page first, since lead bytes move where separators
// fall, then the separator and the quoting, then the header.
struct SniffedInput {
    CodePageVerdict codePage;
    SeparatorVerdict separator;
    QuotingHabits quoting;  // read with the separator found
    // Quotes inside quoted fields are escaped with a backslash rather than
    // doubled; `escapeUnsure`: both habits are seen.
    bool backslashEscape = false;
    bool escapeUnsure = false;
    LineEndKinds lineEnds;
    HeaderVerdict header;
    // How a run reads the input, as told: quoted fields (as databases and
    // spreadsheets write CSV), the separator and escape found, a header where
    // its columns say so surely, the code page (UTF-8 for ASCII alone and for
    // UTF-16, read after its mark).
    InputFormat format;
    // The code page's text can be read: not UTF-32, nor UTF-16 without a
    // mark, which no run reads.
    bool readable = true;
};

// The start of an input (its first MiB, or less where `wholeInput`).
SniffedInput SniffInput(std::string_view start, bool wholeInput);

// The most of an input's start that a sniff reads.
inline constexpr std::size_t kSniffedStart = 1024 * 1024;
