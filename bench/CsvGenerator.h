#pragma once

#include <cstddef>
#include <string>

// Realistic comma-separated text for measuring the converter: quoted and bare
// fields, commas inside quotes, doubled quotes, empty fields, CR LF line ends
// and some bytes from 0x80 up. The same seed and size give the same bytes on
// every machine.
enum class CsvText {
    Latin,     // names and places in code page 1252
    Japanese,  // names, places, notes and status in Shift_JIS (code page 932)
    // Latin with a quote in a quoted field written \" rather than "", as
    // MySQL's exports write it (read with --escape '\').
    LatinBackslashes,
    // Latin with one more field on every line, bare, holding a quote or two
    // as data (12" pizza, 5'11"), as real exports write sizes and heights.
    LatinStray,
    // The same rows with an apostrophe for each of those quotes: as long, and
    // with no quote outside quotes, to compare LatinStray with.
    LatinStrayFree,
    // Latin as a spreadsheet in most European locales exports it: ';'
    // between fields, dates as DD/MM/YYYY, a second date (the day payment is
    // due) and the amount with a decimal comma.
    LatinEuropean,
};

std::string GenerateCsv(std::size_t size, CsvText text, unsigned long long seed = 2026);
