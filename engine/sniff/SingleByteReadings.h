#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Reading.h"

// The bytes from 0x80 up in a text and the pairs of neighbouring bytes they
// stand in, counted in one pass: every single-byte code page's reading is
// scored from these counts alone.
class BytePairs {
public:
    struct Pair {
        unsigned char first;
        unsigned char second;
        std::uint32_t count;
    };

    explicit BytePairs(std::string_view text);

    std::uint64_t Count(unsigned char octet) const { return m_single[octet]; }
    std::uint64_t HighBytes() const { return m_highBytes; }
    // The bytes from 0x80 up that occur, less 0x80: what the scores sum over.
    const std::vector<unsigned char>& Occurring() const { return m_occurring; }
    // Every pair with a byte from 0x80 up in it; a byte at the start pairs with a space.
    const std::vector<Pair>& Pairs() const { return m_pairs; }
    // The pairs whose first byte, from 0x80 up, begins a word: the byte before
    // it is ASCII but no letter, or there is none.
    const std::vector<Pair>& WordStarts() const { return m_wordStarts; }

private:
    std::uint64_t m_single[256] = {};
    std::uint64_t m_highBytes = 0;
    std::vector<unsigned char> m_occurring;
    std::vector<Pair> m_pairs;
    std::vector<Pair> m_wordStarts;
};

// How each single-byte code page with a table reads the text counted in `pairs`.
std::vector<Reading> ReadSingleByte(const BytePairs& pairs);

// Whether single-byte code pages `a` and `b` read every byte in `pairs` as
// the same character.
bool ReadTheSame(unsigned a, unsigned b, const BytePairs& pairs);
