#pragma once

// The quoted-fields conversion written the plain way, to check the engine's
// kernels against: read the whole file as text, parse it into records of
// fields, then write each field escaped, the fields joined by TAB and each
// record ended by CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"

namespace reference {

struct QuotedOutput {
    std::string text;
    std::uint64_t unclosedQuoteLine = 0;  // 0: every quoted field was closed
};

// A field's bytes, each marked when it is the second half of a character.
struct Field {
    std::string bytes;
    std::vector<bool> secondHalf;
};

class QuotedParser {
public:
    QuotedParser(std::string_view text, const CodePage& codePage)
        : m_text(text), m_codePage(codePage) {}

    std::vector<std::vector<Field>> Records() {
        std::vector<std::vector<Field>> records;
        while (m_at < m_text.size() && m_unclosedLine == 0) {
            std::vector<Field> record;
            for (;;) {
                record.push_back(NextField());
                if (AtEnd() || m_unclosedLine != 0) break;
                const char separator = m_text[m_at++];
                if (separator == '\n') {
                    ++m_line;
                    break;
                }
            }
            records.push_back(record);
        }
        return records;
    }
    std::uint64_t UnclosedLine() const { return m_unclosedLine; }

private:
    bool AtEnd() const { return m_at == m_text.size(); }
    // Bytes at m_at that make one character: a lead byte and the byte after
    // it, unless that is LF or NUL, or one byte.
    std::size_t CharacterLength() const {
        const bool lead = m_codePage.IsLeadByte(static_cast<unsigned char>(m_text[m_at]));
        if (lead && m_at + 1 < m_text.size() && m_text[m_at + 1] != '\n' &&
            m_text[m_at + 1] != '\0')
            return 2;
        return 1;
    }
    void TakeCharacter(Field& field) {
        const std::size_t length = CharacterLength();
        for (std::size_t k = 0; k < length; ++k) {
            if (m_text[m_at] == '\n') ++m_line;
            field.bytes += m_text[m_at++];
            field.secondHalf.push_back(k == 1);
        }
    }
    // Plain data up to the next comma or line end, which stays unread.
    void TakeRest(Field& field) {
        while (!AtEnd() && m_text[m_at] != ',' && m_text[m_at] != '\n') TakeCharacter(field);
    }
    Field NextField() {
        Field field;
        if (AtEnd() || m_text[m_at] != '"') {
            TakeRest(field);
            return field;
        }
        const std::uint64_t openedOn = m_line;
        ++m_at;
        for (;;) {
            if (AtEnd()) {
                m_unclosedLine = openedOn;
                return field;
            }
            if (m_text[m_at] == '"' && CharacterLength() == 1) {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '"') {
                    field.bytes += '"';
                    field.secondHalf.push_back(false);
                    m_at += 2;
                    continue;
                }
                ++m_at;
                TakeRest(field);
                return field;
            }
            TakeCharacter(field);
        }
    }

    std::string_view m_text;
    const CodePage& m_codePage;
    std::size_t m_at = 0;
    std::uint64_t m_line = 1;
    std::uint64_t m_unclosedLine = 0;
};

inline std::string Escape(const Field& field) {
    std::string out;
    for (std::size_t k = 0; k < field.bytes.size(); ++k) {
        const char byte = field.bytes[k];
        if (field.secondHalf[k]) {
            out += byte;
            continue;
        }
        switch (byte) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += byte;
        }
    }
    return out;
}

inline QuotedOutput ConvertQuotedFile(std::string_view file, const CodePage& codePage) {
    file = file.substr(0, file.find('\x1A'));
    std::string text;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) text += file[i];
    }
    // A CR at the very end ends the last line, as in the plain conversion.
    if (!text.empty() && text.back() == '\r') text.back() = '\n';
    // The last record needs no LF; an LF inside a quoted field that never closes is data.
    QuotedParser parser(text, codePage);
    const std::vector<std::vector<Field>> records = parser.Records();

    QuotedOutput output;
    output.unclosedQuoteLine = parser.UnclosedLine();
    for (const std::vector<Field>& record : records) {
        for (std::size_t f = 0; f < record.size(); ++f) {
            if (f != 0) output.text += '\t';
            output.text += Escape(record[f]);
        }
        output.text += "\r\n";
    }
    return output;
}

}  // namespace reference
