#include "TextCheck.h"

#include <cstdint>
#include <cstring>

namespace {

void Mark(std::array<bool, 256>& bytes, unsigned from, unsigned to) {
    for (unsigned octet = from; octet <= to; ++octet) bytes[octet] = true;
}

}  // namespace

std::optional<TextCheck> TextCheck::For(const CodePage& codePage) {
    switch (codePage.Number()) {
        case 65001:
            return TextCheck(Kind::Utf8, codePage);
        case 54936:
            return TextCheck(Kind::Gb18030, codePage);
        case 932:
        case 936:
        case 949:
        case 950:
        case 1361:
            return TextCheck(Kind::DoubleByte, codePage);
        default:
            return std::nullopt;
    }
}

TextCheck::TextCheck(Kind kind, const CodePage& codePage) : m_kind(kind) {
    for (unsigned octet = 0; octet < 256; ++octet) {
        m_lead[octet] = codePage.IsLeadByte(static_cast<unsigned char>(octet));
    }
    // Each page's second bytes, as its standard and Windows have them.
    switch (codePage.Number()) {
        case 932:  // Shift_JIS
            Mark(m_second, 0x40, 0x7E);
            Mark(m_second, 0x80, 0xFC);
            break;
        case 936:  // GBK; GB18030's two-byte characters too
        case 54936:
            Mark(m_second, 0x40, 0x7E);
            Mark(m_second, 0x80, 0xFE);
            break;
        case 949:  // Unified Hangul
            Mark(m_second, 0x41, 0x5A);
            Mark(m_second, 0x61, 0x7A);
            Mark(m_second, 0x81, 0xFE);
            break;
        case 950:  // Big5
            Mark(m_second, 0x40, 0x7E);
            Mark(m_second, 0xA1, 0xFE);
            break;
        case 1361:  // Johab
            Mark(m_second, 0x31, 0x7E);
            Mark(m_second, 0x81, 0xFE);
            break;
        default:
            break;
    }
}

bool TextCheck::Begin(unsigned char octet) {
    if (m_kind != Kind::Utf8) {
        // A byte from 0x80 up that opens no character stands alone (half-width kana).
        if (m_lead[octet]) m_need = 1;
        return true;
    }
    m_low = 0x80;
    m_high = 0xBF;
    if (octet >= 0xC2 && octet <= 0xDF) {
        m_need = 1;
    } else if (octet >= 0xE0 && octet <= 0xEF) {
        m_need = 2;
        if (octet == 0xE0) m_low = 0xA0;   // no shorter form
        if (octet == 0xED) m_high = 0x9F;  // no surrogate
    } else if (octet >= 0xF0 && octet <= 0xF4) {
        m_need = 3;
        if (octet == 0xF0) m_low = 0x90;   // no shorter form
        if (octet == 0xF4) m_high = 0x8F;  // nothing past U+10FFFF
    } else {
        return false;  // a continuation byte alone, or a lead byte no character has
    }
    return true;
}

bool TextCheck::Continue(unsigned char octet) {
    if (m_kind == Kind::DoubleByte || (m_kind == Kind::Gb18030 && !m_fourBytes)) {
        if (m_kind == Kind::Gb18030 && octet >= 0x30 && octet <= 0x39) {
            // Half of a four-byte character: a lead byte and a digit follow.
            m_fourBytes = true;
            m_need = 2;
            m_low = 0x81;
            m_high = 0xFE;
            return true;
        }
        m_need = 0;
        return m_second[octet];
    }
    if (octet < m_low || octet > m_high) return false;
    --m_need;
    if (m_kind == Kind::Gb18030) {
        m_low = 0x30;
        m_high = 0x39;
        m_fourBytes = m_need != 0;
    } else {
        m_low = 0x80;
        m_high = 0xBF;
    }
    return true;
}

std::size_t TextCheck::FirstNotText(const char* data, std::size_t from, std::size_t size) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t start = from;  // where the character being read began
    std::size_t at = from;
    while (at < size) {
        if (m_need != 0) {
            if (!Continue(bytes[at])) {
                m_need = 0;
                m_fourBytes = false;
                return start;
            }
            ++at;
            continue;
        }
        // Text is mostly ASCII: eight bytes at a time while it is.
        for (std::uint64_t word = 0; at + 8 <= size; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            if ((word & 0x8080808080808080ull) != 0) break;
        }
        if (at == size) break;
        start = at;
        const unsigned char octet = bytes[at++];
        if (octet >= 0x80 && !Begin(octet)) return start;
    }
    return size;
}
