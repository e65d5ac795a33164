#pragma once

// The loop of the wide quoted-fields kernels (AVX2 and AVX-512), written once
// over a `Block` type that loads, compares, substitutes and writes in its own
// instruction set. The file that includes this defines KESTROVA_KERNEL_TARGET,
// the target attribute of its instruction set, which the loop takes too; like
// everything here the loop has internal linkage, so that no copy built for one
// instruction set is ever run for another.
//
// Which bytes are inside quotes comes from a prefix XOR of the quote mask (bit
// i is the parity of the quotes up to byte i). That holds while every quote
// stands where the quoted fields of well-formed CSV put them: a quote that
// opens must start a field or follow a closing quote (then the two are one
// quote of data), and a closing quote must be followed by a comma, a line end
// or a quote. A quote anywhere else, 0x1A, a CR in the last place (its LF may
// be in the next block) and, under a code page with lead bytes below 0x80, such
// a lead byte stop the block there: the scalar kernel takes over for a byte or
// two, and the next block starts after them.

#include <cstddef>

#include "QuotedKernel.h"
#include "WideKernelLoop.h"

#ifndef KESTROVA_KERNEL_TARGET
#error "A wide kernel file defines KESTROVA_KERNEL_TARGET before it includes QuotedBlockLoop.h"
#endif

namespace {

// Writes the bytes of `converted` whose bits are in `keep`, with a backslash
// (or, before a line end that lacks one, a CR) ahead of each byte in `pairs`.
template <class Block>
KESTROVA_KERNEL_TARGET inline char* WriteBlock(typename Block::Vector converted,
                                               typename Block::Mask keep,
                                               typename Block::Mask pairs,
                                               typename Block::Mask bareLfs, char* out) {
    using Mask = typename Block::Mask;
    while (pairs != 0) {
        const std::size_t at = Block::CountTrailingZeros(pairs);
        const auto before = static_cast<Mask>((Mask{1} << at) - 1);
        out = Block::Write(converted, keep & before, out);
        keep &= static_cast<Mask>(~before);
        *out++ = ((bareLfs >> at) & 1u) != 0 ? '\r' : '\\';
        pairs &= static_cast<Mask>(pairs - 1);
    }
    return Block::Write(converted, keep, out);
}

// What one block hands the next, as masks of the first byte's place, so that
// a whole block takes no branch on what its bytes are.
template <class Mask>
struct Carries {
    Mask inside;      // all ones inside quotes
    Mask atStart;     // 1 at the start of a field
    Mask afterClose;  // 1 after a quote inside quotes
    bool secondHalf;
    std::uint64_t lineFeeds;
    std::uint64_t quoteLine;
};

// Converts the block `v` up to the first byte that it cannot decide, updates
// `carries` and returns how many bytes it took (the block's width when all).
// With `kPlainBytes` the block is known to hold no 0x1A, backslash or TAB and
// the code page to have no lead bytes.
template <class Block, bool kPlainBytes>
KESTROVA_KERNEL_TARGET __attribute__((always_inline)) inline std::size_t ConvertBlock(
    const Block& block, bool doubleByte, typename Block::Vector v,
    Carries<typename Block::Mask>& carries, char*& out) {
    using Mask = typename Block::Mask;
    constexpr std::size_t kWidth = 8 * sizeof(Mask);
    constexpr std::size_t kLast = kWidth - 1;
    constexpr Mask kAll = static_cast<Mask>(~Mask{0});
    constexpr Mask kLastBit = static_cast<Mask>(Mask{1} << kLast);
    const Mask lfs = Block::Equal(v, '\n');
    const Mask rawCrs = Block::Equal(v, '\r');
    Mask quotes = Block::Equal(v, '"');
    Mask commas = Block::Equal(v, ',');
    Mask crs = rawCrs;
    Mask backslashes = 0;
    Mask tabs = 0;
    // A CR in the last place may start a CR LF that ends in the next block.
    Mask stops = rawCrs & kLastBit;
    Mask secondHalves = 0;
    bool carry = false;
    if constexpr (!kPlainBytes) {
        backslashes = Block::Equal(v, '\\');
        tabs = Block::Equal(v, '\t');
        const Mask endOfText = Block::Equal(v, '\x1A');
        // A CR just before 0x1A ends the last line: the scalar kernel knows.
        stops |= endOfText | (rawCrs & static_cast<Mask>(endOfText >> 1));
        if (doubleByte) {
            const Mask leadValued = block.LeadBytes(v);
            stops |= leadValued & static_cast<Mask>(~Block::High(v));
            const Characters<Mask> characters = SplitCharacters(leadValued, carries.secondHalf);
            // A line end never belongs to a character, CR LF included.
            secondHalves = characters.secondHalves &
                           static_cast<Mask>(~(lfs | (rawCrs & static_cast<Mask>(lfs >> 1))));
            carry = characters.carry;
            const auto notSecond = static_cast<Mask>(~secondHalves);
            quotes &= notSecond;
            commas &= notSecond;
            crs &= notSecond;
            backslashes &= notSecond;
            tabs &= notSecond;
        }
    }

    const Mask inside = Block::PrefixXor(quotes) ^ carries.inside;
    const Mask opening = quotes & inside;
    const auto closing = static_cast<Mask>(quotes & ~inside);
    const auto crLf = static_cast<Mask>(crs & (lfs >> 1));
    // A byte before an opening quote is outside quotes: a comma or LF there
    // starts a field, and a quote there has just closed one, so that the two
    // quotes are one quote of data.
    const auto mayOpenAfter =
        static_cast<Mask>(((commas | lfs | quotes) << 1) | carries.atStart | carries.afterClose);
    const auto doubled = static_cast<Mask>(opening & ((quotes << 1) | carries.afterClose));
    const Mask mayFollowClose = commas | lfs | crLf | quotes;
    stops |= opening & static_cast<Mask>(~mayOpenAfter);
    stops |= closing & static_cast<Mask>(~(mayFollowClose >> 1) & ~kLastBit);
    stops |= carries.afterClose & static_cast<Mask>(~mayFollowClose);

    const Mask quotedLfs = lfs & inside;
    const auto loneCrs = static_cast<Mask>(crs & ~crLf);
    const auto bareLfs = static_cast<Mask>(lfs & ~inside & ~(rawCrs << 1));
    // Quotes go but the second of a doubled pair; so does the CR of a CR LF inside quotes.
    const auto keep = static_cast<Mask>(~(quotes & ~doubled) & ~(crLf & inside));
    // TAB, LF and CR that go out escaped become the letter after the backslash.
    const Mask letters = tabs | quotedLfs | loneCrs;
    const typename Block::Vector converted =
        Block::Substitute(v, static_cast<Mask>(commas & ~inside), letters);
    // Bytes that become two: the escaped ones, and line ends that need their CR.
    const Mask pairs = backslashes | letters | bareLfs;
    // The quoted fields that open here, for the line of one that never closes.
    const auto opened = static_cast<Mask>(opening & ~doubled);

    if (stops == 0) [[likely]] {
        out = WriteBlock<Block>(converted, keep, pairs, bareLfs, out);
        if (opened != 0) {
            const std::size_t at = kLast - Block::CountLeadingZeros(opened);
            carries.quoteLine =
                carries.lineFeeds + Block::CountOnes(lfs & ((Mask{1} << at) - 1)) + 1;
        }
        carries.lineFeeds += Block::CountOnes(lfs);
        carries.inside = static_cast<Mask>(Mask{0} - (inside >> kLast));
        carries.atStart = ((commas | lfs) & ~inside) >> kLast;
        carries.afterClose = closing >> kLast;
        carries.secondHalf = carry;
        return kWidth;
    }

    // Up to the byte that stops the block; that one goes byte by byte.
    const std::size_t taken = Block::CountTrailingZeros(stops);
    const auto within = static_cast<Mask>((Mask{1} << taken) - 1);
    out = WriteBlock<Block>(converted, keep & within, pairs & within, bareLfs, out);
    if ((opened & within) != 0) {
        const std::size_t at = kLast - Block::CountLeadingZeros(opened & within);
        carries.quoteLine = carries.lineFeeds + Block::CountOnes(lfs & ((Mask{1} << at) - 1)) + 1;
    }
    carries.lineFeeds += Block::CountOnes(lfs & within);
    carries.secondHalf = ((secondHalves >> taken) & 1u) != 0;
    if (taken != 0) {
        const auto last = static_cast<Mask>(Mask{1} << (taken - 1));
        carries.inside = (inside & last) != 0 ? kAll : 0;
        carries.atStart = ((commas | lfs) & ~inside & last) != 0 ? 1u : 0u;
        carries.afterClose = (closing & last) != 0 ? 1u : 0u;
    }
    return taken;
}

// What ConvertWholeBlocks returns for a block it leaves to the general path.
constexpr std::size_t kNotPlain = ~std::size_t{0};

// Converts whole blocks from `at` on while each takes every byte; moves `at`
// and `out` past what it converted and returns how many bytes of the block
// that stopped it were taken, or the block's width when too few bytes are left
// for one. With `kPlainBytes` it stops, returning kNotPlain, before a block
// that holds 0x1A, a backslash or a TAB: most blocks hold none, and the loop
// that need not look for them keeps its values in registers. A function of
// its own, so that nothing else competes for them.
template <class Block, bool kPlainBytes>
KESTROVA_KERNEL_TARGET __attribute__((noinline)) std::size_t ConvertWholeBlocks(
    const Block& block, bool doubleByte, const char*& at, const char* end, char*& out,
    Carries<typename Block::Mask>& carries) {
    using Mask = typename Block::Mask;
    constexpr std::size_t kWidth = 8 * sizeof(Mask);
    Carries<Mask> local = carries;
    const char* in = at;
    char* written = out;
    std::size_t taken = kWidth;
    for (; static_cast<std::size_t>(end - in) >= kWidth; in += kWidth) {
        const typename Block::Vector v = Block::Load(in);
        if constexpr (kPlainBytes) {
            const Mask rare =
                Block::Equal(v, '\x1A') | Block::Equal(v, '\\') | Block::Equal(v, '\t');
            if (rare != 0) {
                taken = kNotPlain;
                break;
            }
        }
        taken = ConvertBlock<Block, kPlainBytes>(block, doubleByte, v, local, written);
        if (taken != kWidth) break;
    }
    at = in;
    out = written;
    carries = local;
    return taken;
}

template <class Block>
KESTROVA_KERNEL_TARGET std::size_t ConvertQuotedBlocks(const char* in, std::size_t size, char* out,
                                                       QuotedState& state, const CodePage& codePage,
                                                       [[maybe_unused]] const Dialect& dialect) {
    using Mask = typename Block::Mask;
    using Field = QuotedState::Field;
    constexpr std::size_t kWidth = 8 * sizeof(Mask);
    char* const start = out;
    const char* const end = in + size;
    const Block block(codePage);
    const bool doubleByte = codePage.IsDoubleByte();
    const char* at = in;
    // A CR that the last call left pending goes byte by byte with what follows it.
    while (at != end && !state.ended && state.pendingCr) {
        out += ConvertQuotedScalar(at, 1, out, state, codePage, dialect);
        ++at;
    }

    while (!state.ended && static_cast<std::size_t>(end - at) >= kWidth) {
        Carries<Mask> carries{
            state.field == Field::Quoted ? static_cast<Mask>(~Mask{0}) : Mask{0},
            state.field == Field::Start ? Mask{1} : Mask{0},
            state.field == Field::QuoteSeen ? Mask{1} : Mask{0},
            state.secondHalf,
            state.lineFeeds,
            state.quoteLine,
        };
        const char* const from = at;
        std::size_t taken = kWidth;
        while (taken == kWidth && static_cast<std::size_t>(end - at) >= kWidth) {
            if (doubleByte) {
                taken = ConvertWholeBlocks<Block, false>(block, true, at, end, out, carries);
                continue;
            }
            taken = ConvertWholeBlocks<Block, true>(block, false, at, end, out, carries);
            // One block with the rarer bytes, then the plain loop again.
            if (taken == kNotPlain) {
                taken =
                    ConvertWholeBlocks<Block, false>(block, false, at, at + kWidth, out, carries);
            }
        }
        state.field = carries.inside != 0       ? Field::Quoted
                      : carries.afterClose != 0 ? Field::QuoteSeen
                      : carries.atStart != 0    ? Field::Start
                                                : Field::Unquoted;
        state.secondHalf = carries.secondHalf;
        state.lineFeeds = carries.lineFeeds;
        state.quoteLine = carries.quoteLine;
        if (taken != kWidth) at += taken;
        // Only the last byte taken tells whether a record is open: all but an
        // LF outside quotes leave one.
        if (at != from) state.inRecord = at[-1] != '\n' || state.field == Field::Quoted;
        if (taken == kWidth) break;
        // The byte that stopped the block, and a CR after it that may start a CR LF.
        do {
            out += ConvertQuotedScalar(at, 1, out, state, codePage, dialect);
            ++at;
        } while (at != end && !state.ended && state.pendingCr);
    }
    if (!state.ended) {
        out += ConvertQuotedScalar(at, static_cast<std::size_t>(end - at), out, state, codePage,
                                   dialect);
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace
