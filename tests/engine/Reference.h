#pragma once

// The conversion written the plain way, as the rules read, to check the
// engine's streaming converter against: read the whole file in text mode, cut
// it into records, run the three replace-all passes on each, write each LF as
// CR LF (or leave it alone, with LF-only record ends).

#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "Dialect.h"

namespace reference {

// Which bytes open a double-byte character, written from the code pages'
// definitions rather than taken from the engine: Shift_JIS as Windows has it
// (932) leads with 0x81-0x9F and 0xE0-0xFC; GBK (936), Unified Hangul (949) and
// Big5 as Windows has it (950) lead with 0x81-0xFE. GB18030 (54936) leads with
// 0x81-0xFE too: its four-byte characters read as two pairs whose second bytes
// are digits. Johab (1361) leads with 0x84-0xD3 (Hangul), 0xD8-0xDE and
// 0xE0-0xF9 (symbols and Hanja). Every other code page is read one byte at a
// time.
inline bool IsLeadByte(unsigned codePage, unsigned char octet) {
    switch (codePage) {
        case 932:
            return (octet >= 0x81 && octet <= 0x9F) || (octet >= 0xE0 && octet <= 0xFC);
        case 936:
        case 949:
        case 950:
        case 54936:
            return octet >= 0x81 && octet <= 0xFE;
        case 1361:
            return (octet >= 0x84 && octet <= 0xD3) || (octet >= 0xD8 && octet <= 0xDE) ||
                   (octet >= 0xE0 && octet <= 0xF9);
        default:
            return false;
    }
}

// One replace-all pass. The record is searched as NUL-separated pieces; in each
// piece a lead byte and the byte after it form one character, and a match can
// only start at the first byte of a character.
inline std::string ReplaceAll(std::string_view text, std::string_view find,
                              std::string_view replacement, const CodePage& codePage) {
    std::string result;
    std::size_t pieceStart = 0;
    while (pieceStart <= text.size()) {
        std::size_t pieceEnd = text.find('\0', pieceStart);
        if (pieceEnd == std::string_view::npos) pieceEnd = text.size();
        std::size_t i = pieceStart;
        while (i < pieceEnd) {
            if (text.substr(i, pieceEnd - i).starts_with(find)) {
                result += replacement;
                i += find.size();
            } else if (IsLeadByte(codePage.Number(), static_cast<unsigned char>(text[i])) &&
                       i + 1 < pieceEnd) {
                result += text.substr(i, 2);
                i += 2;
            } else {
                result += text[i++];
            }
        }
        if (pieceEnd == text.size()) break;
        result += '\0';
        pieceStart = pieceEnd + 1;
    }
    return result;
}

// `separator` is the input's field separator: quote-separator-quote, then the
// separator, become TAB; then every quote goes.
inline std::string TransformRecord(std::string_view record, const CodePage& codePage,
                                   char separator = ',') {
    const std::string alone(1, separator);
    std::string result = ReplaceAll(record, "\"" + alone + "\"", "\t", codePage);
    result = ReplaceAll(result, alone, "\t", codePage);
    return ReplaceAll(result, "\"", "", codePage);
}

// A whole file's conversion, record by record, each with its line end. The last
// line counts as a record even without its LF.
inline std::vector<std::string> ConvertRecords(std::string_view file, const CodePage& codePage,
                                               const Dialect& dialect = {}) {
    file = file.substr(0, file.find('\x1A'));
    std::string text;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) text += file[i];
    }
    if (!text.empty() && text.back() == '\r') text.back() = '\n';
    if (!text.empty() && text.back() != '\n') text += '\n';

    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start) + 1;
        std::string record;
        for (char byte :
             TransformRecord(text.substr(start, end - start), codePage, dialect.separator)) {
            if (byte == '\n' && !dialect.lfOnly) record += '\r';
            record += byte;
        }
        records.push_back(record);
        start = end;
    }
    return records;
}

inline std::string ConvertFile(std::string_view file, const CodePage& codePage,
                               const Dialect& dialect = {}) {
    std::string output;
    for (const std::string& record : ConvertRecords(file, codePage, dialect)) output += record;
    return output;
}

}  // namespace reference
