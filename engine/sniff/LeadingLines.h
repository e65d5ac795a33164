#pragma once

#include <cstddef>
#include <cstdint>

#include "SampleRecords.h"

// The lines above an input's table: a report's title, its date, a note, a
// blank line, as statistics portals write them above the header.
struct LeadingLines {
    std::size_t records = 0;  // the records of the sample before the table
    std::uint64_t lines = 0;  // the lines they and the blank lines about them take
};

// Where the table of `sample` begins, whose records mostly have `fields`
// fields: after the records at its start that are no part of it, each with
// fewer fields and beginning with a word, or (a spreadsheet pads every row to
// the table's width) with nothing but its first field, where the first
// record that fits is whole, as a header is. The table begins with a header:
// a line of names above records without one is that header. None where the
// records that fit do not follow them steadily, or they are many.
LeadingLines FindLeadingLines(const SampleRecords& sample, std::size_t fields);
