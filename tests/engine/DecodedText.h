#pragma once

// What the decoding tests, the fuzzer and the converter's case tests make of
// a text decoded into UTF-8 in pieces.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CodePageTables.h"
#include "DecodeKernel.h"
#include "Utf8Decoder.h"
#include "Utf8Table.h"

struct DecodedText {
    std::string text;
    std::uint64_t replacements;
    std::uint64_t firstLine;

    bool operator==(const DecodedText&) const = default;
};

// Counts, line, then the text with the bytes outside printable ASCII in hex.
inline std::ostream& operator<<(std::ostream& out, const DecodedText& decoded) {
    out << decoded.replacements << " replaced from line " << decoded.firstLine << ": ";
    for (const char byte : decoded.text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F) {
            out << c;
        } else {
            out << "\\x"
                << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
        }
    }
    return out;
}

// The table of each code page, made once, as a run makes one for all its
// inputs; null for UTF-8 and for pages without one.
inline const Utf8Table* TableOf(unsigned page) {
    static std::map<unsigned, std::unique_ptr<Utf8Table>> tables;
    std::unique_ptr<Utf8Table>& table = tables[page];
    if (!table && FindCodePageTable(page)) {
        table = std::make_unique<Utf8Table>(*FindCodePageTable(page));
    }
    return table.get();
}

// The tables of code pages whose characters from 0x80 up take two bytes,
// three, or both, and a made-up one with characters of one, two and three
// bytes side by side; its one-byte characters are the `asciiCount` bytes from
// `ascii` on.
inline std::vector<std::pair<std::string, HighBytes>> HighTables(char ascii, unsigned asciiCount) {
    std::vector<std::pair<std::string, HighBytes>> tables;
    for (const unsigned page : {1252u, 1251u, 874u}) {
        tables.emplace_back("code page " + std::to_string(page), TableOf(page)->High());
    }
    Utf8Bytes alone[128] = {};
    for (unsigned i = 0; i < 128; ++i) {
        const unsigned size = i % 8 == 7 ? 0 : 1 + i % 3;
        alone[i] = {
            {static_cast<char>(size == 1 ? static_cast<unsigned char>(ascii) + i % asciiCount
                                         : 0xE0 + i % 16),
             static_cast<char>(0x80 + i % 64), static_cast<char>(0xBF - i % 64)},
            static_cast<unsigned char>(size)};
    }
    tables.emplace_back("one to three bytes", HighBytes(alone));
    return tables;
}

// Decodes `input`, read in code page `page`, in pieces of the sizes `cuts`
// gives in turn, each piece and each output in an allocation of its own size,
// so that the address sanitizer sees a step past either end.
inline DecodedText DecodeInPieces(unsigned page, const std::string& input,
                                  const DecodeKernels& kernels,
                                  const std::vector<std::size_t>& cuts, bool endsAtEof = false) {
    Utf8Decoder decoder(TableOf(page), kernels, endsAtEof);
    DecodedText decoded{"", 0, 0};
    std::size_t position = 0;
    for (std::size_t piece = 0; position < input.size(); ++piece) {
        const std::size_t size = std::min(cuts[piece % cuts.size()], input.size() - position);
        const auto in = std::make_unique<char[]>(size);
        input.copy(in.get(), size, position);
        const auto out = std::make_unique<char[]>(Utf8Decoder::Room(size));
        decoded.text.append(out.get(), decoder.Decode(in.get(), size, out.get()));
        position += size;
    }
    const auto out = std::make_unique<char[]>(Utf8Decoder::Room(0));
    decoded.text.append(out.get(), decoder.Finish(out.get()));
    decoded.replacements = decoder.Replacements();
    decoded.firstLine = decoder.FirstReplacementLine();
    return decoded;
}
