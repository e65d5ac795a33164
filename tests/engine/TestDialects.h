#pragma once

// Dialects for the tests, built from the defaults one option at a time, and
// named in failure messages.

#include <string>
#include <vector>

#include "Dialect.h"

namespace dialects {

inline Dialect Plain() { return Dialect{}; }

inline Dialect Quoted() {
    Dialect dialect;
    dialect.fields = FieldRules::Quoted;
    return dialect;
}

inline Dialect Separator(Dialect dialect, char separator) {
    dialect.separator = separator;
    return dialect;
}

inline Dialect LfOnly(Dialect dialect) {
    dialect.lfOnly = true;
    return dialect;
}

inline Dialect Nulls(Dialect dialect) {
    dialect.nulls = true;
    return dialect;
}

inline Dialect WithHeader(Dialect dialect, Dialect::Header header) {
    dialect.header = header;
    return dialect;
}

inline std::string Describe(const Dialect& dialect) {
    std::string words = dialect.Quoted() ? "quoted" : "plain";
    words += ", separator ";
    words += dialect.separator == '\t' ? std::string("TAB") : std::string(1, dialect.separator);
    if (dialect.lfOnly) words += ", LF";
    if (dialect.nulls) words += ", nulls";
    return words;
}

// Each option alone and some together: what generated inputs are converted
// under. The separators are those people use, and the two that are also
// escaped bytes (TAB and backslash).
inline std::vector<Dialect> EachOption(FieldRules fields) {
    const Dialect base = fields == FieldRules::Quoted ? Quoted() : Plain();
    std::vector<Dialect> each = {base,
                                 Separator(base, ';'),
                                 Separator(base, '\t'),
                                 Separator(base, '|'),
                                 Separator(base, '\\'),
                                 LfOnly(base),
                                 LfOnly(Separator(base, ';'))};
    if (fields == FieldRules::Quoted) {
        each.push_back(Nulls(base));
        each.push_back(Nulls(LfOnly(Separator(base, ';'))));
        each.push_back(Nulls(Separator(base, '\t')));
        each.push_back(Nulls(LfOnly(Separator(base, '\\'))));
    }
    return each;
}

}  // namespace dialects
