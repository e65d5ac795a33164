#pragma once

// Dialects for the tests, built from the defaults one option at a time, and
// named in failure messages.

#include <ostream>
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

inline Dialect Escape(Dialect dialect, char escape) {
    dialect.escape = escape;
    return dialect;
}

inline Dialect WithHeader(Dialect dialect, Dialect::Header header) {
    dialect.header = header;
    return dialect;
}

inline std::string Describe(const Dialect& dialect) {
    std::string words = dialect.Quoted() ? "quoted" : "plain";
    words += ", separator ";
    // Named where ctest's listing would take the byte for an escape or a separator.
    words += dialect.separator == '\t'   ? std::string("TAB")
             : dialect.separator == '\\' ? std::string("backslash")
             : dialect.separator == ';'  ? std::string("semicolon")
                                         : std::string(1, dialect.separator);
    if (dialect.lfOnly) words += ", LF";
    if (dialect.nulls) words += ", nulls";
    if (dialect.escape == '\\') {
        words += ", escape backslash";
    } else if (dialect.escape != 0) {
        words += ", escape " + std::string(1, dialect.escape);
    }
    return words;
}

// The same as a test's name: letters and digits only.
inline std::string Name(const Dialect& dialect) {
    std::string name = dialect.Quoted() ? "Quoted" : "Plain";
    switch (dialect.separator) {
        case ',':
            break;
        case ';':
            name += "Semicolon";
            break;
        case '\t':
            name += "Tab";
            break;
        case '|':
            name += "Bar";
            break;
        case '\\':
            name += "Backslash";
            break;
        default:
            name += "Separator" + std::to_string(static_cast<int>(dialect.separator));
    }
    if (dialect.lfOnly) name += "Lf";
    if (dialect.nulls) name += "Nulls";
    if (dialect.escape == '\\') {
        name += "EscapeBackslash";
    } else if (dialect.escape != 0) {
        name += "Escape" + std::to_string(static_cast<int>(dialect.escape));
    }
    return name;
}

// Each option alone and some together: what generated inputs are converted
// under. The separators are those people use, and the two that are also
// escaped bytes (TAB and backslash); the escape bytes the backslash of
// exports that write \", another byte, and the quote (the rule without one).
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
        each.push_back(Escape(base, '\\'));
        each.push_back(Escape(base, '"'));
        each.push_back(Escape(Separator(base, '\t'), '\\'));
        each.push_back(Nulls(LfOnly(Escape(Separator(base, ';'), '\\'))));
        each.push_back(Escape(Separator(base, '\\'), '\''));
    }
    return each;
}

}  // namespace dialects

// Names a dialect in test output instead of dumping its bytes.
inline void PrintTo(const Dialect& dialect, std::ostream* os) {
    *os << dialects::Describe(dialect);
}
