#include "CodePageCharacters.h"

std::size_t Utf8Size(const CodePageCharacter& c) {
    if (!c.known) return 3;
    return c.codePoint < 0x80 ? 1 : c.codePoint < 0x800 ? 2 : c.codePoint < 0x10000 ? 3 : 4;
}

CodePageCharacters::CodePageCharacters(unsigned codePage)
    : m_utf8(codePage == 65001),
      m_codePage(CodePage::FromNumber(codePage)),
      m_table(FindCodePageTable(codePage)) {}

CodePageCharacter CodePageCharacters::Next(const char* text, std::size_t left) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned char first = bytes[0];
    if (first < 0x80) return {.size = 1, .codePoint = first};
    if (m_utf8) return NextUtf8(bytes, left);
    const bool lead =
        m_table && m_table->rows ? m_table->rows[first - 0x80] != 0 : m_codePage.IsLeadByte(first);
    if (lead) {
        if (left < 2) return {.size = 1, .known = false, .text = false};
        if (!m_table || !m_table->rows) return {.size = 2, .known = false};
        const char32_t codePoint = m_table->pairs[m_table->rows[first - 0x80] - 1][bytes[1]];
        if (codePoint == 0) return {.size = 2, .known = false, .text = false};
        return {.size = 2, .codePoint = codePoint};
    }
    if (!m_table) return {.size = 1, .known = false};
    const char32_t codePoint = m_table->high[first - 0x80];
    if (codePoint == 0) return {.size = 1, .known = false, .text = false};
    return {.size = 1, .codePoint = codePoint};
}

CodePageCharacter CodePageCharacters::NextUtf8(const unsigned char* text, std::size_t left) const {
    const unsigned char first = text[0];
    std::size_t size = 0;
    char32_t codePoint = 0;
    char32_t least = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        size = 2, codePoint = first & 0x1Fu, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        size = 3, codePoint = first & 0x0Fu, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        size = 4, codePoint = first & 0x07u, least = 0x10000;
    } else {
        return {.size = 1, .known = false, .text = false};
    }
    if (left < size) return {.size = 1, .known = false, .text = false};
    for (std::size_t i = 1; i < size; ++i) {
        if ((text[i] & 0xC0u) != 0x80) return {.size = 1, .known = false, .text = false};
        codePoint = codePoint << 6 | (text[i] & 0x3Fu);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {.size = 1, .known = false, .text = false};
    }
    return {.size = size, .codePoint = codePoint};
}
