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

template <class Block>
KESTROVA_KERNEL_TARGET std::size_t ConvertQuotedBlocks(const char* in, std::size_t size, char* out,
                                                       QuotedState& state,
                                                       const CodePage& codePage) {
    using Mask = typename Block::Mask;
    using Field = QuotedState::Field;
    constexpr std::size_t kWidth = 8 * sizeof(Mask);
    constexpr std::size_t kLast = kWidth - 1;
    constexpr Mask kAll = static_cast<Mask>(~Mask{0});
    constexpr Mask kLastBit = static_cast<Mask>(Mask{1} << kLast);
    char* const start = out;
    const bool doubleByte = codePage.IsDoubleByte();
    const Block block(codePage);
    std::size_t i = 0;
    // A CR that the last call left pending goes byte by byte with what follows it.
    while (i < size && !state.ended && state.pendingCr) {
        out += ConvertQuotedScalar(in + i, 1, out, state, codePage);
        ++i;
    }

    while (!state.ended && i + kWidth <= size) {
        // The state between blocks, held as masks of the first byte's place so
        // that a whole block takes no branch on what its bytes are.
        Mask insideCarry = state.field == Field::Quoted ? kAll : 0;
        Mask atStartCarry = state.field == Field::Start ? 1u : 0u;
        Mask afterCloseCarry = state.field == Field::QuoteSeen ? 1u : 0u;
        bool secondHalfCarry = state.secondHalf;
        std::uint64_t lineFeeds = state.lineFeeds;
        std::uint64_t quoteLine = state.quoteLine;
        bool recordOpen = state.inRecord;
        std::size_t taken = kWidth;
        for (; i + kWidth <= size; i += kWidth) {
            const typename Block::Vector v = Block::Load(in + i);
            const Mask lfs = Block::Equal(v, '\n');
            const Mask rawCrs = Block::Equal(v, '\r');
            const Mask endOfText = Block::Equal(v, '\x1A');
            Mask quotes = Block::Equal(v, '"');
            Mask commas = Block::Equal(v, ',');
            Mask crs = rawCrs;
            Mask backslashes = Block::Equal(v, '\\');
            Mask tabs = Block::Equal(v, '\t');
            // A CR just before 0x1A ends the last line: the scalar kernel knows.
            Mask stops = endOfText | (rawCrs & (kLastBit | static_cast<Mask>(endOfText >> 1)));
            Mask secondHalves = 0;
            bool carry = false;
            if (doubleByte) {
                const Mask leadValued = block.LeadBytes(v);
                stops |= leadValued & static_cast<Mask>(~Block::High(v));
                const Characters<Mask> characters = SplitCharacters(leadValued, secondHalfCarry);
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

            const Mask inside = Block::PrefixXor(quotes) ^ insideCarry;
            const Mask opening = quotes & inside;
            const auto closing = static_cast<Mask>(quotes & ~inside);
            const auto crLf = static_cast<Mask>(crs & (lfs >> 1));
            const auto separators = static_cast<Mask>((commas | lfs) & ~inside);
            const auto fieldStarts = static_cast<Mask>((separators << 1) | atStartCarry);
            const auto afterClose = static_cast<Mask>((closing << 1) | afterCloseCarry);
            const Mask mayFollowClose = commas | lfs | crLf | quotes;
            stops |= opening & static_cast<Mask>(~(fieldStarts | afterClose));
            stops |= closing & static_cast<Mask>(~(mayFollowClose >> 1) & ~kLastBit);
            stops |= afterCloseCarry & static_cast<Mask>(~mayFollowClose);

            const Mask quotedLfs = lfs & inside;
            const auto loneCrs = static_cast<Mask>(crs & ~crLf);
            const auto bareLfs = static_cast<Mask>(lfs & ~inside & ~(rawCrs << 1));
            // Quotes go but the second of a doubled pair; so does the CR of a CR LF inside quotes.
            const auto keep =
                static_cast<Mask>(~(quotes & ~(opening & afterClose)) & ~(crLf & inside));
            // TAB, LF and CR that go out escaped become the letter after the backslash.
            const Mask letters = tabs | quotedLfs | loneCrs;
            const typename Block::Vector converted =
                Block::Substitute(v, static_cast<Mask>(commas & ~inside), letters);
            // Bytes that become two: the escaped ones, and line ends that need their CR.
            const Mask pairs = backslashes | letters | bareLfs;
            // The quoted fields that open here, for the line of one that never closes.
            const Mask opened = opening & fieldStarts;

            if (stops == 0) [[likely]] {
                out = WriteBlock<Block>(converted, keep, pairs, bareLfs, out);
                if (opened != 0) {
                    const std::size_t at = kLast - Block::CountLeadingZeros(opened);
                    quoteLine = lineFeeds + Block::CountOnes(lfs & ((Mask{1} << at) - 1)) + 1;
                }
                lineFeeds += Block::CountOnes(lfs);
                insideCarry = static_cast<Mask>(Mask{0} - (inside >> kLast));
                atStartCarry = separators >> kLast;
                afterCloseCarry = closing >> kLast;
                recordOpen = ((lfs & ~inside) >> kLast) == 0;
                secondHalfCarry = carry;
                continue;
            }

            // Up to the byte that stops the block; that one goes byte by byte.
            taken = Block::CountTrailingZeros(stops);
            const auto within = static_cast<Mask>((Mask{1} << taken) - 1);
            out = WriteBlock<Block>(converted, keep & within, pairs & within, bareLfs, out);
            if ((opened & within) != 0) {
                const std::size_t at = kLast - Block::CountLeadingZeros(opened & within);
                quoteLine = lineFeeds + Block::CountOnes(lfs & ((Mask{1} << at) - 1)) + 1;
            }
            lineFeeds += Block::CountOnes(lfs & within);
            secondHalfCarry = ((secondHalves >> taken) & 1u) != 0;
            if (taken != 0) {
                const auto last = static_cast<Mask>(Mask{1} << (taken - 1));
                insideCarry = (inside & last) != 0 ? kAll : 0;
                atStartCarry = (separators & last) != 0 ? 1u : 0u;
                afterCloseCarry = (closing & last) != 0 ? 1u : 0u;
                recordOpen = (lfs & ~inside & last) == 0;
            }
            break;
        }
        state.field = insideCarry != 0       ? Field::Quoted
                      : afterCloseCarry != 0 ? Field::QuoteSeen
                      : atStartCarry != 0    ? Field::Start
                                             : Field::Unquoted;
        state.secondHalf = secondHalfCarry;
        state.lineFeeds = lineFeeds;
        state.quoteLine = quoteLine;
        state.inRecord = recordOpen;
        if (taken == kWidth) break;
        i += taken;
        // The byte that stopped the block, and a CR after it that may start a CR LF.
        do {
            out += ConvertQuotedScalar(in + i, 1, out, state, codePage);
            ++i;
        } while (i < size && !state.ended && state.pendingCr);
    }
    if (!state.ended) out += ConvertQuotedScalar(in + i, size - i, out, state, codePage);
    return static_cast<std::size_t>(out - start);
}

}  // namespace
