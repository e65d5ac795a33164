#include "QuotedKernel.h"

namespace {

using Field = QuotedState::Field;

char* Escaped(char letter, char* out) {
    out[0] = '\\';
    out[1] = letter;
    return out + 2;
}

// A byte of a field's content.
char* Data(unsigned char octet, QuotedState& state, const CodePage& codePage, char* out) {
    state.inRecord = true;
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
            break;
    }
    if (codePage.IsLeadByte(octet)) state.secondHalf = true;
    *out++ = static_cast<char>(octet);
    return out;
}

char* EndRecord(QuotedState& state, char* out) {
    state.field = Field::Start;
    state.inRecord = false;
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

// One byte of the text as read, CR LF already folded into LF.
char* Take(unsigned char octet, QuotedState& state, const CodePage& codePage, char* out) {
    if (octet == '\n') {
        // A line end never belongs to a character: a lead byte before it stands alone.
        state.secondHalf = false;
        ++state.lineFeeds;
        return state.field == Field::Quoted ? Data(octet, state, codePage, out)
                                            : EndRecord(state, out);
    }
    if (state.secondHalf) {
        // Whatever it is, the second half of a character is data and is never escaped.
        state.secondHalf = false;
        state.inRecord = true;
        *out++ = static_cast<char>(octet);
        return out;
    }
    switch (state.field) {
        case Field::QuoteSeen:
            if (octet == '"') {
                state.field = Field::Quoted;
                *out++ = '"';
                return out;
            }
            // The quote closed the field; what follows up to a comma is kept as data.
            state.field = Field::Unquoted;
            break;
        case Field::Quoted:
            if (octet == '"') {
                state.field = Field::QuoteSeen;
                return out;
            }
            return Data(octet, state, codePage, out);
        case Field::Start:
            state.inRecord = true;
            if (octet == '"') {
                state.field = Field::Quoted;
                state.quoteLine = state.lineFeeds + 1;
                return out;
            }
            state.field = Field::Unquoted;
            break;
        case Field::Unquoted:
            break;
    }
    if (octet == ',') {
        state.field = Field::Start;
        *out++ = '\t';
        return out;
    }
    return Data(octet, state, codePage, out);
}

}  // namespace

std::size_t ConvertQuotedScalar(const char* in, std::size_t size, char* out, QuotedState& state,
                                const CodePage& codePage, [[maybe_unused]] const Dialect& dialect) {
    char* const start = out;
    for (std::size_t i = 0; i < size && !state.ended; ++i) {
        const auto octet = static_cast<unsigned char>(in[i]);
        if (octet == 0x1A) {
            state.ended = true;
            break;
        }
        if (state.pendingCr) {
            state.pendingCr = false;
            if (octet == '\n') {
                out = Take('\n', state, codePage, out);
                continue;
            }
            out = Take('\r', state, codePage, out);
        }
        if (octet == '\r') {
            state.pendingCr = true;
        } else {
            out = Take(octet, state, codePage, out);
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t FinishQuoted(char* out, QuotedState& state, const CodePage& codePage,
                         [[maybe_unused]] const Dialect& dialect) {
    char* const start = out;
    // A CR at the very end is the last line's end, as in the plain conversion.
    if (state.pendingCr) {
        state.pendingCr = false;
        out = Take('\n', state, codePage, out);
    }
    if (state.inRecord) out = EndRecord(state, out);
    state.secondHalf = false;
    return static_cast<std::size_t>(out - start);
}
