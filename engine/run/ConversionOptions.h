#pragma once

#include "CodePage.h"
#include "ConversionProgress.h"
#include "Dialect.h"

// Everything a run is told besides its files: how to read and write the text,
// and who hears how far it got.
struct ConversionOptions {
    CodePage codePage;
    Dialect dialect;
    // Told the bytes read, over all inputs; may be null.
    ConversionProgress* progress = nullptr;
    // Plain fields only: look through the first MiB of each input for a quoted
    // field holding a separator or a line break, where quoted fields would read
    // the text differently; the outcome names the first such input.
    bool noticeQuotedFields = false;
    // The command line's: an input that begins with a UTF-16 or UTF-32
    // byte-order mark is refused before anything of it is written.
    bool refuseWideUnicode = false;
    // Every character is read in the code page (or, after a byte-order mark, in
    // UTF-16 or UTF-8) and written as UTF-8; UTF-16 inputs are then read, not
    // refused. The code page is one that ReadsIntoUtf8 knows.
    bool toUtf8 = false;
    // With Header::Once: the output holds the header already (it held bytes
    // before the run), so the first input's header is not written either.
    bool headerWritten = false;
};
