#pragma once

#include "FieldRules.h"

// How one run reads its input and writes its output, set once (by the command
// line, or the window's defaults) and read by every stage: the kernels, the
// converters and the run. Whoever fills it in has checked it: the separator is
// one byte below 0x80 other than a quote, CR, LF, NUL or 0x1A, the escape one
// below 0x80 other than those and the separator, and `nulls` and `escape` are
// set only with quoted fields.
struct Dialect {
    enum class Header : unsigned char {
        Keep,  // every record is written
        Skip,  // no input's first record is written
        Once,  // every input's first record is a header, written once (see ConversionRun.h)
    };

    // Plain: every separator a TAB and every quote deleted, CR LF or LF ends a
    // line and 0x1A ends the input (the window's rules). Quoted: fields read as
    // CSV readers do: a UTF-8 byte-order mark at the start is dropped; outside
    // quotes LF, CR LF and a lone CR each end a record and a blank line is no
    // record; inside quotes every byte is data; 0x1A is data, except for a run
    // of up to 512 at the very end of the input (padding), which is dropped.
    FieldRules fields = FieldRules::Plain;
    char separator = ',';  // the input's field separator; it becomes TAB
    // Quoted fields only: inside quotes this byte before a quote or before
    // itself makes that byte data (\" and \\ with a backslash); before any
    // other byte it is data itself. 0 or a quote: none, a doubled quote alone.
    char escape = 0;
    bool lfOnly = false;  // records end with LF alone rather than CR LF
    // Quoted fields only: an unquoted empty field and an unquoted field that is
    // exactly \N are NULL, written \N; a quoted field is always text.
    bool nulls = false;
    Header header = Header::Keep;

    bool Quoted() const { return fields == FieldRules::Quoted; }
    bool Escapes() const { return escape != 0 && escape != '"'; }
};
