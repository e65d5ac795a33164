#include "QuotingHabits.h"

QuotingHabits CountQuotingHabits(std::string_view sample, char separator,
                                 const CodePage& codePage) {
    QuotingHabits habits;
    const auto at = [&](std::size_t i) { return i < sample.size() ? sample[i] : '\n'; };
    const auto endsField = [&](char c) { return c == separator || c == '\n' || c == '\r'; };
    bool fieldStart = true;
    bool afterSeparator = false;  // the field began at a separator, not at a line's start
    bool quoted = false;
    bool closed = false;  // a quoted field closed, and its field goes on
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const char c = sample[i];
        if (!quoted) {
            if (closed && !endsField(c)) ++habits.textAfterClosing;
            closed = false;
        }
        if (codePage.IsLeadByte(static_cast<unsigned char>(c))) {
            // A character's second byte is never a quote, a backslash or a separator.
            if (fieldStart) ++habits.fields;
            fieldStart = false;
            ++i;
            continue;
        }
        if (quoted) {
            if (c == '"') {
                if (at(i + 1) == '"') {
                    ++habits.doubledQuotes;
                    ++i;
                } else {
                    quoted = false;
                    closed = true;
                }
            } else if (c == '\\' && at(i + 1) == '"' && !endsField(at(i + 2)) &&
                       !(at(i + 2) == '"' && !endsField(at(i + 3)))) {
                ++habits.backslashQuotes;
                ++i;
            } else if (c == '\\' && at(i + 1) == '\\') {
                ++i;  // an escaped backslash either way
            }
            continue;
        }
        if (endsField(c)) {
            // Nothing between two separators, or between one and the line's end.
            if (fieldStart && (c == separator || afterSeparator)) ++habits.emptyFields;
            fieldStart = true;
            afterSeparator = c == separator;
            continue;
        }
        if (fieldStart) {
            ++habits.fields;
            if (c == '"') {
                ++habits.quotedFields;
                if (at(i + 1) == '"' && endsField(at(i + 2))) ++habits.quotedEmptyFields;
                quoted = true;
            } else if (c == '\\' && at(i + 1) == 'N' && endsField(at(i + 2))) {
                ++habits.nullMarkers;
            }
        } else if (c == '"') {
            ++habits.strayQuotes;
        }
        fieldStart = false;
    }
    return habits;
}
