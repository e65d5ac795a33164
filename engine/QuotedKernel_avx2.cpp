// Runs only where the processor reports AVX2, PCLMULQDQ, POPCNT, BMI1 and BMI2.
//
// 32 bytes at a time: which bytes are inside quotes comes from one carry-less
// multiplication, commas outside quotes become TABs with one blend, and the
// quotes that go are squeezed out with byte shuffles. Only the functions here
// are built for AVX2; the rest of the program keeps the baseline.
#include "QuotedKernel.h"

#ifdef KESTROVA_X86_QUOTED_KERNELS

#include <immintrin.h>

#include <cstdint>

#define KESTROVA_KERNEL_TARGET __attribute__((target("avx2,pclmul,popcnt,bmi,bmi2")))
#include "QuotedBlockLoop.h"

namespace {

// For each set of bytes to drop out of 8 (one bit each), the places of the
// bytes kept, in order, then 0x80 (a shuffle's zero); and how many are kept.
struct SqueezeTable {
    unsigned char places[256][8];
    unsigned char kept[256];
};

constexpr SqueezeTable MakeSqueezeTable() {
    SqueezeTable table{};
    for (unsigned drop = 0; drop < 256; ++drop) {
        unsigned kept = 0;
        for (unsigned place = 0; place < 8; ++place) {
            if (((drop >> place) & 1u) == 0)
                table.places[drop][kept++] = static_cast<unsigned char>(place);
        }
        table.kept[drop] = static_cast<unsigned char>(kept);
        for (unsigned place = kept; place < 8; ++place) table.places[drop][place] = 0x80;
    }
    return table;
}

constexpr SqueezeTable kSqueeze = MakeSqueezeTable();

struct Avx2Block {
    using Mask = std::uint32_t;
    using Vector = __m256i;

    KESTROVA_KERNEL_TARGET explicit Avx2Block(const CodePage& codePage) {
        unsigned char low[16] = {};
        unsigned char high[16] = {};
        LeadByteRows(codePage, low, high);
        m_lowRows =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low)));
        m_highRows =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(high)));
    }

    KESTROVA_KERNEL_TARGET static Vector Load(const char* at) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    KESTROVA_KERNEL_TARGET static Mask Equal(Vector v, char value) {
        return BitsOf(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(value)));
    }
    KESTROVA_KERNEL_TARGET static Mask High(Vector v) { return BitsOf(v); }
    KESTROVA_KERNEL_TARGET static std::size_t CountTrailingZeros(Mask bits) {
        return static_cast<std::size_t>(__builtin_ctz(bits));
    }
    KESTROVA_KERNEL_TARGET static std::size_t CountLeadingZeros(Mask bits) {
        return static_cast<std::size_t>(__builtin_clz(bits));
    }
    KESTROVA_KERNEL_TARGET static unsigned CountOnes(Mask bits) {
        return static_cast<unsigned>(__builtin_popcount(bits));
    }

    // Bit i: the parity of the bits 0 to i, by one carry-less multiplication with all ones.
    KESTROVA_KERNEL_TARGET static Mask PrefixXor(Mask bits) {
        const __m128i product =
            _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(bits)), _mm_set1_epi8(-1), 0);
        return static_cast<Mask>(_mm_cvtsi128_si32(product));
    }

    // The lead-valued bytes: the high nibble picks a row, the low nibble a bit of it.
    KESTROVA_KERNEL_TARGET Mask LeadBytes(Vector v) const {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        const __m256i highNibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
        const __m256i lowNibble = _mm256_and_si256(v, nibble);
        const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(m_lowRows, highNibble),
                                               _mm256_shuffle_epi8(m_highRows, highNibble),
                                               _mm256_cmpgt_epi8(lowNibble, _mm256_set1_epi8(7)));
        const __m256i bit = _mm256_shuffle_epi8(
            _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull)), lowNibble);
        return BitsOf(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit));
    }

    // TABs where `toTab` has bits; where `toLetter` has them, the TAB, LF or
    // CR there becomes the letter of its escape.
    KESTROVA_KERNEL_TARGET static Vector Substitute(Vector v, Mask toTab, Mask toLetter) {
        if (toTab != 0) v = _mm256_blendv_epi8(v, _mm256_set1_epi8('\t'), BitsToBytes(toTab));
        if (toLetter != 0) {
            const __m256i letterOf =
                _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 't', 'n', 0, 0, 'r', 0, 0,  //
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 't', 'n', 0, 0, 'r', 0, 0);
            // The original bytes pick the letters: a TAB that a comma became is not among them.
            v = _mm256_blendv_epi8(v, _mm256_shuffle_epi8(letterOf, v), BitsToBytes(toLetter));
        }
        return v;
    }

    // Writes the bytes of `v` whose bits are in `keep`, in order.
    KESTROVA_KERNEL_TARGET static char* Write(Vector v, Mask keep, char* out) {
        if (keep == ~Mask{0}) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
            return out + 32;
        }
        if (keep == 0) return out;
        const Mask drop = ~keep;
        out = Squeeze(_mm256_castsi256_si128(v), drop & 0xFFFFu, out);
        return Squeeze(_mm256_extracti128_si256(v, 1), drop >> 16, out);
    }

private:
    // Bit n of `bits` as a whole byte n (0xFF or 0).
    static KESTROVA_KERNEL_TARGET __m256i BitsToBytes(std::uint32_t bits) {
        const __m256i spread = _mm256_shuffle_epi8(
            _mm256_set1_epi32(static_cast<int>(bits)),
            _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
        const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
        return _mm256_cmpeq_epi8(_mm256_and_si256(spread, select), select);
    }

    // Writes the bytes of `lane` whose bits in `drop` (16 of them) are clear, in
    // order, as two runs of 8; returns the new end.
    static KESTROVA_KERNEL_TARGET char* Squeeze(__m128i lane, unsigned drop, char* out) {
        const unsigned low = drop & 0xFFu;
        const unsigned high = (drop >> 8) & 0xFFu;
        const __m128i places = _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kSqueeze.places[low])),
            _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kSqueeze.places[high])),
                         _mm_set1_epi8(8)));
        const __m128i squeezed = _mm_shuffle_epi8(lane, places);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), squeezed);
        out += kSqueeze.kept[low];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_srli_si128(squeezed, 8));
        return out + kSqueeze.kept[high];
    }

    KESTROVA_KERNEL_TARGET static Mask BitsOf(__m256i bytes) {
        return static_cast<Mask>(_mm256_movemask_epi8(bytes));
    }

    __m256i m_lowRows;
    __m256i m_highRows;
};

#ifdef __x86_64__
// Two AVX2 blocks taken as one of 64 bytes, so that the mask logic, which is
// most of the work, is done once per 64 bytes in 64-bit registers.
struct Avx2PairBlock {
    using Mask = std::uint64_t;
    struct Vector {
        __m256i low;
        __m256i high;
    };

    KESTROVA_KERNEL_TARGET explicit Avx2PairBlock(const CodePage& codePage) : m_half(codePage) {}

    KESTROVA_KERNEL_TARGET static Vector Load(const char* at) {
        return {Avx2Block::Load(at), Avx2Block::Load(at + 32)};
    }
    KESTROVA_KERNEL_TARGET static Mask Equal(Vector v, char value) {
        return Join(Avx2Block::Equal(v.low, value), Avx2Block::Equal(v.high, value));
    }
    KESTROVA_KERNEL_TARGET static Mask High(Vector v) {
        return Join(Avx2Block::High(v.low), Avx2Block::High(v.high));
    }
    KESTROVA_KERNEL_TARGET static std::size_t CountTrailingZeros(Mask bits) {
        return static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    KESTROVA_KERNEL_TARGET static std::size_t CountLeadingZeros(Mask bits) {
        return static_cast<std::size_t>(__builtin_clzll(bits));
    }
    KESTROVA_KERNEL_TARGET static unsigned CountOnes(Mask bits) {
        return static_cast<unsigned>(__builtin_popcountll(bits));
    }
    KESTROVA_KERNEL_TARGET static Mask PrefixXor(Mask bits) {
        const __m128i product = _mm_clmulepi64_si128(
            _mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
        return static_cast<Mask>(_mm_cvtsi128_si64(product));
    }
    KESTROVA_KERNEL_TARGET Mask LeadBytes(Vector v) const {
        return Join(m_half.LeadBytes(v.low), m_half.LeadBytes(v.high));
    }
    KESTROVA_KERNEL_TARGET static Vector Substitute(Vector v, Mask toTab, Mask toLetter) {
        return {Avx2Block::Substitute(v.low, LowHalf(toTab), LowHalf(toLetter)),
                Avx2Block::Substitute(v.high, HighHalf(toTab), HighHalf(toLetter))};
    }
    KESTROVA_KERNEL_TARGET static char* Write(Vector v, Mask keep, char* out) {
        return Avx2Block::Write(v.high, HighHalf(keep),
                                Avx2Block::Write(v.low, LowHalf(keep), out));
    }

private:
    static Mask Join(std::uint32_t low, std::uint32_t high) { return low | Mask{high} << 32; }
    static std::uint32_t LowHalf(Mask bits) { return static_cast<std::uint32_t>(bits); }
    static std::uint32_t HighHalf(Mask bits) { return static_cast<std::uint32_t>(bits >> 32); }

    Avx2Block m_half;
};
#endif

}  // namespace

KESTROVA_KERNEL_TARGET std::size_t ConvertQuotedAvx2(const char* in, std::size_t size, char* out,
                                                     QuotedState& state, const CodePage& codePage) {
#ifdef __x86_64__
    return ConvertQuotedBlocks<Avx2PairBlock>(in, size, out, state, codePage);
#else
    // With 32-bit registers, 64-bit masks would go in halves.
    return ConvertQuotedBlocks<Avx2Block>(in, size, out, state, codePage);
#endif
}

#endif
