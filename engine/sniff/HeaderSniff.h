#pragma once

#include <string>
#include <string_view>
#include <vector>

// Whether the first record of an input is a header, and why.
struct HeaderVerdict {
    bool header = false;
    // The evidence is a column's type (sure), not only the look of names.
    bool sure = false;
    std::string reason;
};

// Looks at the first record of `records` (converted, fields joined by TAB)
// against the others: a header is text where the columns below it hold
// numbers, dates or booleans, or, where every column is text, distinct names
// that never come again below.
HeaderVerdict SniffHeader(const std::vector<std::string_view>& records);
