#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CodePage.h"
#include "Dialect.h"

// What a conversion that keeps quoted fields whole remembers between two
// pieces of input.
struct QuotedState {
    enum class Field : unsigned char {
        Start,      // at the start of a field: a quote here opens a quoted field
        Unquoted,   // in a field that began without a quote, or after a quoted one closed
        Quoted,     // inside quotes: commas and line ends are data
        QuoteSeen,  // a quote inside quotes: a second one is data, anything else closes
    };
    Field field = Field::Start;
    bool secondHalf = false;      // the next byte is the second half of a character
    bool pendingCr = false;       // a CR that is the start of a line end if an LF follows
    bool inRecord = false;        // bytes of an unfinished record were taken
    bool ended = false;           // a 0x1A byte was seen: nothing after it counts
    std::uint64_t lineFeeds = 0;  // line ends read so far, inside quotes too
    std::uint64_t quoteLine = 0;  // the line on which the latest quoted field opened
};

// The inner loop of the quoted-fields conversion: converts `size` bytes of `in`
// into `out` and returns the bytes written. `out` has room for
// QuotedKernelRoom(size) bytes: every byte may become two, and the wide kernels
// store whole blocks past what they keep. Fields are split at commas and line
// ends outside quotes and joined by TAB; inside a field a backslash, TAB, LF
// and CR are written as \\, \t, \n and \r. Every kernel gives the same bytes
// and leaves the same state as the scalar one.
using QuotedKernel = std::size_t (*)(const char* in, std::size_t size, char* out,
                                     QuotedState& state, const CodePage& codePage,
                                     const Dialect& dialect);

constexpr std::size_t QuotedKernelRoom(std::size_t size) { return 2 * size + 64; }

// One byte after another: the plain loop that the others must match.
std::size_t ConvertQuotedScalar(const char* in, std::size_t size, char* out, QuotedState& state,
                                const CodePage& codePage, const Dialect& dialect);

#if defined(__x86_64__) || defined(__i386__)
#define KESTROVA_X86_QUOTED_KERNELS 1
// 32 and 64 bytes at a time; only call them where the processor has AVX2, or
// AVX-512 BW and VBMI2, and with either PCLMULQDQ, POPCNT, BMI1 and BMI2.
std::size_t ConvertQuotedAvx2(const char* in, std::size_t size, char* out, QuotedState& state,
                              const CodePage& codePage, const Dialect& dialect);
std::size_t ConvertQuotedAvx512(const char* in, std::size_t size, char* out, QuotedState& state,
                                const CodePage& codePage, const Dialect& dialect);
#endif

// Closes the input: a CR at the very end ends the last line, an unfinished
// record gets its line end. Returns the bytes written to `out` (room for 4).
std::size_t FinishQuoted(char* out, QuotedState& state, const CodePage& codePage,
                         const Dialect& dialect);

// The kernel this process uses: the fastest one the processor runs, chosen at
// first use. KESTROVA_KERNEL=scalar|sse2|avx2|avx512 forces one, as for the
// plain conversion (sse2, which has no quoted kernel of its own, means the
// scalar one); a name the processor cannot run, or an unknown one, gives no
// kernel and a refusal that says why, never another kernel in its place.
struct QuotedKernelChoice {
    QuotedKernel kernel = nullptr;
    std::string refusal;
};
const QuotedKernelChoice& ChosenQuotedKernel();
// The choice for a KESTROVA_KERNEL of `forced` (null: not set).
QuotedKernelChoice ChooseQuotedKernel(const char* forced);
// The named kernel if the processor runs it, else null.
QuotedKernel QuotedKernelNamed(const char* name);
