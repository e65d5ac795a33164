#include "CodePageNumbers.h"

#include <algorithm>
#include <iterator>

namespace {

struct Range {
    unsigned first;
    unsigned last;
};

// The code page identifiers Windows lists, in rising order.
constexpr Range kCodePages[] = {
    {0, 0},          // the system's
    {37, 37},        // IBM EBCDIC US-Canada
    {437, 437},      // OEM United States
    {500, 500},      // IBM EBCDIC International
    {708, 710},      // Arabic (ASMO 708, 449, transparent Arabic)
    {720, 720},      // Arabic (DOS)
    {737, 737},      // OEM Greek
    {775, 775},      // OEM Baltic
    {850, 850},      // OEM Multilingual Latin 1
    {852, 852},      // OEM Latin 2
    {855, 855},      // OEM Cyrillic
    {857, 858},      // OEM Turkish, OEM Multilingual Latin 1 with euro
    {860, 866},      // OEM Portuguese to OEM Russian
    {869, 870},      // OEM Modern Greek, IBM EBCDIC Latin 2
    {874, 875},      // Thai, IBM EBCDIC Greek
    {932, 932},      // Shift_JIS
    {936, 936},      // GBK
    {949, 950},      // Unified Hangul, Big5
    {1026, 1026},    // IBM EBCDIC Turkish
    {1047, 1047},    // IBM EBCDIC Latin 1/Open System
    {1140, 1149},    // IBM EBCDIC with euro
    {1200, 1201},    // UTF-16 little- and big-endian
    {1250, 1258},    // the Windows ANSI code pages
    {1361, 1361},    // Korean (Johab)
    {10000, 10008},  // Mac Roman to Mac Simplified Chinese
    {10010, 10010},  // Mac Romanian
    {10017, 10017},  // Mac Ukrainian
    {10021, 10021},  // Mac Thai
    {10029, 10029},  // Mac Central European
    {10079, 10079},  // Mac Icelandic
    {10081, 10082},  // Mac Turkish, Mac Croatian
    {12000, 12001},  // UTF-32 little- and big-endian
    {20000, 20005},  // CNS Taiwan, TCA, Eten, IBM5550, TeleText, Wang Taiwan
    {20105, 20108},  // IA5 variants
    {20127, 20127},  // US-ASCII
    {20261, 20261},  // T.61
    {20269, 20269},  // ISO 6937
    {20273, 20273},  // IBM EBCDIC Germany
    {20277, 20278},  // IBM EBCDIC Denmark-Norway, Finland-Sweden
    {20280, 20280},  // IBM EBCDIC Italy
    {20284, 20285},  // IBM EBCDIC Latin America-Spain, United Kingdom
    {20290, 20290},  // IBM EBCDIC Japanese Katakana Extended
    {20297, 20297},  // IBM EBCDIC France
    {20420, 20420},  // IBM EBCDIC Arabic
    {20423, 20424},  // IBM EBCDIC Greek, Hebrew
    {20833, 20833},  // IBM EBCDIC Korean Extended
    {20838, 20838},  // IBM EBCDIC Thai
    {20866, 20866},  // KOI8-R
    {20871, 20871},  // IBM EBCDIC Icelandic
    {20880, 20880},  // IBM EBCDIC Cyrillic Russian
    {20905, 20905},  // IBM EBCDIC Turkish
    {20924, 20924},  // IBM EBCDIC Latin 1/Open System with euro
    {20932, 20932},  // EUC Japanese
    {20936, 20936},  // Simplified Chinese GB2312
    {20949, 20949},  // Korean Wansung
    {21025, 21025},  // IBM EBCDIC Cyrillic Serbian-Bulgarian
    {21027, 21027},  // Ext Alpha Lowercase
    {21866, 21866},  // KOI8-U
    {28591, 28599},  // ISO 8859-1 to ISO 8859-9
    {28603, 28603},  // ISO 8859-13
    {28605, 28605},  // ISO 8859-15
    {29001, 29001},  // Europa 3
    {38598, 38598},  // ISO 8859-8 Hebrew, logical
    {50220, 50222},  // ISO 2022 Japanese
    {50225, 50225},  // ISO 2022 Korean
    {50227, 50227},  // ISO 2022 Simplified Chinese
    {50229, 50229},  // ISO 2022 Traditional Chinese
    {50930, 50931},  // EBCDIC Japanese
    {50933, 50933},  // EBCDIC Korean
    {50935, 50937},  // EBCDIC Chinese
    {50939, 50939},  // EBCDIC Japanese
    {51932, 51932},  // EUC Japanese
    {51936, 51936},  // EUC Simplified Chinese
    {51949, 51950},  // EUC Korean, EUC Traditional Chinese
    {52936, 52936},  // HZ-GB2312
    {54936, 54936},  // GB18030
    {57002, 57011},  // ISCII Devanagari to ISCII Punjabi
    {65000, 65001},  // UTF-7, UTF-8
};

}  // namespace

bool IsWindowsCodePage(unsigned number) {
    const Range* const after =
        std::upper_bound(std::begin(kCodePages), std::end(kCodePages), number,
                         [](unsigned value, const Range& range) { return value < range.first; });
    return after != std::begin(kCodePages) && number <= std::prev(after)->last;
}
