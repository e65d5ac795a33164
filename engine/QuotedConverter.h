#pragma once

#include <cstddef>
#include <cstdint>

#include "CodePage.h"
#include "QuotedKernel.h"

// Converts comma-separated text whose fields may be quoted into the text
// format that database bulk loads read, piece by piece as it arrives:
// - a field that begins with a quote is quoted: inside it a doubled quote is
//   one quote, and commas and line ends are data; after its closing quote the
//   bytes up to the next comma or line end are data; elsewhere a quote is data;
// - fields are joined by TAB and each record ends with CR LF; inside a field a
//   backslash, TAB, LF and CR go out as \\, \t, \n and \r, so that every record
//   is one line and every TAB a separator;
// - the input is read as in the plain conversion: CR LF is LF, 0x1A ends the
//   input, the last line needs no LF, and under a double-byte code page a lead
//   byte and the byte after it are one character of data.
class QuotedConverter {
public:
    // `kernel` is one of the quoted kernels: ChosenQuotedKernel's, or any to be checked.
    QuotedConverter(const CodePage& codePage, const Dialect& dialect, QuotedKernel kernel)
        : m_codePage(codePage), m_dialect(dialect), m_kernel(kernel) {}

    // The room that Convert needs for `inputSize` bytes (or Finish, with 0).
    std::size_t MaxOutput(std::size_t inputSize) const { return QuotedKernelRoom(inputSize) + 4; }

    // Converts the next `size` bytes of input into `out`; returns the bytes written.
    std::size_t Convert(const char* in, std::size_t size, char* out) {
        return m_kernel(in, size, out, m_state, m_codePage, m_dialect);
    }
    // Ends the input, closing an unfinished last line; returns the bytes written.
    std::size_t Finish(char* out);
    // True once a 0x1A byte was seen: no later byte will be converted.
    bool Ended() const { return m_state.ended; }
    // After Finish: the line (counted from 1) on which a quoted field began
    // that the input never closed, or 0 when every quoted field was closed.
    std::uint64_t UnclosedQuoteLine() const { return m_unclosedQuoteLine; }

private:
    const CodePage& m_codePage;
    Dialect m_dialect;
    QuotedKernel m_kernel;
    QuotedState m_state;
    std::uint64_t m_unclosedQuoteLine = 0;
};
