#include "QuotedKernel.h"

namespace {

using Field = QuotedState::Field;

constexpr unsigned char kEndOfText = 0x1A;

char* Escaped(char letter, char* out) {
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

// A byte of a field's content as it is written.
char* Written(unsigned char octet, char* out) {
    switch (octet) {
        case '\\':
            return Escaped('\\', out);
        case '\t':
            return Escaped('t', out);
        case '\n':
            return Escaped('n', out);
        case '\r':
            return Escaped('r', out);
        default:
            *out++ = static_cast<char>(octet);
            return out;
    }
}

// A byte of a field's content.
char* Data(unsigned char octet, QuotedState& state, const CodePage& codePage, char* out) {
    state.inRecord = true;
    if (codePage.IsLeadByte(octet)) state.secondHalf = true;
    return Written(octet, out);
}

// The second half of a character: data, never escaped, whatever it is.
char* SecondHalf(unsigned char octet, QuotedState& state, char* out) {
    state.secondHalf = false;
    state.inRecord = true;
    *out++ = static_cast<char>(octet);
    return out;
}

// Writes what an unquoted field held back under NULLs, now that it ends: an
// empty field or one that is exactly \N is NULL.
char* EndField(QuotedState& state, const Dialect& dialect, char* out) {
    if (!dialect.nulls) return out;
    if (state.field == Field::Start || state.nullPrefix == 2) {
        out = Escaped('N', out);
    } else if (state.nullPrefix == 1) {
        out = Escaped('\\', out);
    }
    state.nullPrefix = 0;
    return out;
}

// The start of "\N" that turned out to be data.
char* ReleaseNullPrefix(QuotedState& state, char* out) {
    if (state.nullPrefix >= 1) out = Escaped('\\', out);
    if (state.nullPrefix == 2) *out++ = 'N';
    state.nullPrefix = 0;
    return out;
}

char* EndRecord(QuotedState& state, const Dialect& dialect, char* out) {
    out = EndField(state, dialect, out);
    state.field = Field::Start;
    state.inRecord = false;
    if (!dialect.lfOnly) *out++ = '\r';
    *out++ = '\n';
    return out;
}

// One byte that is not the second half of a character. `kEscapes`: the
// dialect has an escape byte; without one nothing here looks for it.
template <bool kEscapes>
char* Take(unsigned char octet, QuotedState& state, const CodePage& codePage,
           const Dialect& dialect, char* out) {
    const bool cr = octet == '\r';
    const bool lf = octet == '\n';
    // Lines as a person counts them: CR LF is one line end, a lone CR another.
    if (cr || (lf && !state.afterCr)) ++state.lineEnds;
    state.afterCr = cr;
    if (cr || lf) {
        // The escape before a line break goes, as MySQL's exports write one in
        // a field; a CR LF after it is one line end, as elsewhere inside quotes.
        if (kEscapes && state.field == Field::Escaped) state.field = Field::Quoted;
        if (state.field == Field::Quoted) return Data(octet, state, codePage, out);
        // A blank line is no record; nor is the LF of a CR LF that ended one.
        if (!state.inRecord) return out;
        return EndRecord(state, dialect, out);
    }
    const auto separator = static_cast<unsigned char>(dialect.separator);
    // Out of the switch: a fifth case made it a jump table, slower for every byte.
    if (kEscapes && state.field == Field::Escaped) {
        state.field = Field::Quoted;
        if (octet == '"' || octet == static_cast<unsigned char>(dialect.escape)) {
            return Data(octet, state, codePage, out);
        }
        // Before any other byte the escape is data, as PostgreSQL reads it.
        out = Written(static_cast<unsigned char>(dialect.escape), out);
    }
    switch (state.field) {
        case Field::QuoteSeen:
            if (octet == '"') {
                state.field = Field::Quoted;
                *out++ = '"';
                return out;
            }
            // The quote closed the field; what follows up to a separator is data.
            state.field = Field::Unquoted;
            break;
        case Field::Quoted:
            if (octet == '"') {
                state.field = Field::QuoteSeen;
                return out;
            }
            if (kEscapes && octet == static_cast<unsigned char>(dialect.escape)) {
                state.field = Field::Escaped;
                return out;
            }
            return Data(octet, state, codePage, out);
        case Field::Start:
            state.inRecord = true;
            if (octet == separator) break;
            if (octet == '"') {
                state.field = Field::Quoted;
                state.quoteLine = state.lineEnds + 1;
                return out;
            }
            state.field = Field::Unquoted;
            if (dialect.nulls && octet == '\\') {
                state.nullPrefix = 1;
                return out;
            }
            break;
        case Field::Unquoted:
            if (state.nullPrefix == 1 && octet == 'N') {
                state.nullPrefix = 2;
                return out;
            }
            break;
        default:  // Escaped, taken above
            break;
    }
    if (octet == separator) {
        out = EndField(state, dialect, out);
        state.field = Field::Start;
        *out++ = '\t';
        return out;
    }
    out = ReleaseNullPrefix(state, out);
    return Data(octet, state, codePage, out);
}

// One byte as read, after the 0x1A bytes held before it.
template <bool kEscapes>
char* Read(unsigned char octet, QuotedState& state, const CodePage& codePage,
           const Dialect& dialect, char* out) {
    if (state.crAfterLead) {
        state.crAfterLead = false;
        if (octet != '\n') {
            out = SecondHalf('\r', state, out);
        } else {
            // A line end never belongs to a character: the lead byte stands alone.
            state.secondHalf = false;
            out = Take<kEscapes>('\r', state, codePage, dialect, out);
        }
    }
    if (state.secondHalf) {
        if (octet == '\r') {
            state.crAfterLead = true;
            return out;
        }
        if (octet != '\n') {
            state.afterCr = false;
            return SecondHalf(octet, state, out);
        }
        state.secondHalf = false;
    }
    return Take<kEscapes>(octet, state, codePage, dialect, out);
}

// A function of its own for each, as the one loop was before there were two.
template <bool kEscapes>
__attribute__((noinline)) std::size_t ConvertBytes(const char* in, std::size_t size, char* out,
                                                   QuotedState& state, const CodePage& codePage,
                                                   const Dialect& dialect) {
    char* const start = out;
    for (std::size_t i = 0; i < size; ++i) {
        const auto octet = static_cast<unsigned char>(in[i]);
        if (octet == kEndOfText && !state.longEndOfText) {
            // Held until a byte after it shows that it is data, not padding.
            if (state.heldEndOfText < kMostEndOfTextPadding) {
                ++state.heldEndOfText;
                continue;
            }
            state.longEndOfText = true;
        }
        if (octet != kEndOfText) state.longEndOfText = false;
        for (; state.heldEndOfText != 0; --state.heldEndOfText) {
            out = Read<kEscapes>(kEndOfText, state, codePage, dialect, out);
        }
        out = Read<kEscapes>(octet, state, codePage, dialect, out);
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace

std::size_t ConvertQuotedScalar(const char* in, std::size_t size, char* out, QuotedState& state,
                                const CodePage& codePage, const Dialect& dialect) {
    if (dialect.Escapes()) return ConvertBytes<true>(in, size, out, state, codePage, dialect);
    return ConvertBytes<false>(in, size, out, state, codePage, dialect);
}

std::size_t FinishQuoted(char* out, QuotedState& state, const Dialect& dialect) {
    char* const start = out;
    // 0x1A bytes at the very end are padding.
    state.heldEndOfText = 0;
    state.longEndOfText = false;
    if (state.crAfterLead) {
        state.crAfterLead = false;
        out = SecondHalf('\r', state, out);
    }
    state.secondHalf = false;
    if (state.field == Field::Escaped) {
        // The input ended inside quotes right after the escape: it is data.
        state.field = Field::Quoted;
        out = Written(static_cast<unsigned char>(dialect.escape), out);
    }
    if (state.inRecord) out = EndRecord(state, dialect, out);
    state.afterCr = false;
    return static_cast<std::size_t>(out - start);
}
