#include "CodePage.h"

namespace {

struct LeadRange {
    unsigned char first;
    unsigned char last;
};

CodePage::LeadBytes FromRanges(std::initializer_list<LeadRange> ranges) {
    CodePage::LeadBytes leadBytes{};
    for (const LeadRange& range : ranges) {
        for (unsigned octet = range.first; octet <= range.last; ++octet) leadBytes[octet] = true;
    }
    return leadBytes;
}

}  // namespace

CodePage CodePage::FromNumber(unsigned number) {
    switch (number) {
        case 932:  // Shift_JIS
            return WithLeadBytes(number, FromRanges({{0x81, 0x9F}, {0xE0, 0xFC}}));
        case 936:    // GBK
        case 949:    // Unified Hangul
        case 950:    // Big5
        case 54936:  // GB18030: a four-byte character reads as two pairs with digits second
            return WithLeadBytes(number, FromRanges({{0x81, 0xFE}}));
        case 1361:  // Johab: Hangul, then symbols and Hanja
            return WithLeadBytes(number, FromRanges({{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}));
        default: {
            CodePage singleByte;
            singleByte.m_number = number;
            return singleByte;
        }
    }
}

CodePage CodePage::WithLeadBytes(unsigned number, const LeadBytes& leadBytes) {
    CodePage codePage;
    codePage.m_number = number;
    codePage.m_leadBytes = leadBytes;
    for (bool lead : leadBytes) codePage.m_doubleByte = codePage.m_doubleByte || lead;
    return codePage;
}
