#pragma once

// How a run writes its records, whatever the input's format.
struct OutputFormat {
    bool lfOnly = false;  // records end with LF alone rather than CR LF
    // Quoted fields only: an unquoted empty field and an unquoted field that is
    // exactly \N are NULL, written \N; a quoted field is always text...
    bool nulls = false;
    // ... but with this, a quoted empty field ("") is NULL too, as exports that
    // quote every field write their NULLs.
    bool emptyQuotedNulls = false;
};
