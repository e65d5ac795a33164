#pragma once

#include "CodePage.h"
#include "FieldRules.h"

// How an input is written: given on the command line (or the window's
// defaults), or told from the input itself by a sniff, and taken by a run
// either way. Whoever fills it in has checked it: the separator is one byte
// below 0x80 other than a quote, CR, LF, NUL or 0x1A; the escape one below
// 0x80 other than those and the separator, set only with quoted fields.
struct InputFormat {
    // Which bytes open a double-byte character.
    CodePage codePage;
    // Plain: every separator a TAB and every quote deleted, CR LF or LF ends a
    // line and 0x1A ends the input (the window's rules). Quoted: fields read as
    // CSV readers do: a UTF-8 byte-order mark at the start is dropped; outside
    // quotes LF, CR LF and a lone CR each end a record and a blank line is no
    // record; inside quotes every byte is data; 0x1A is data, except for a run
    // of up to 512 at the very end of the input (padding), which is dropped.
    FieldRules fields = FieldRules::Plain;
    char separator = ',';  // between fields; it becomes TAB
    // Quoted fields only: inside quotes this byte before a quote or before
    // itself makes that byte data (\" and \\ with a backslash); before any
    // other byte it is data itself. 0 or a quote: none, a doubled quote alone.
    char escape = 0;
    // Every input's first record is a header; HeaderPolicy says what a run
    // does with it.
    bool header = false;

    bool Quoted() const { return fields == FieldRules::Quoted; }
};
