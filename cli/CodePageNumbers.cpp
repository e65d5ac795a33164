#include "CodePageNumbers.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Code pages in which a comma is not always the byte 0x2C: kestrova refuses them.
enum Kind { Readable, Utf16, Utf32, Utf7, Ebcdic, Iso2022, Hz };

struct Range {
    unsigned first;
    unsigned last;
    Kind kind;
};

// The code page identifiers Windows lists, in rising order.
constexpr Range kCodePages[] = {
    {0, 0, Readable},          // the system's
    {37, 37, Ebcdic},          // IBM EBCDIC US-Canada
    {437, 437, Readable},      // OEM United States
    {500, 500, Ebcdic},        // IBM EBCDIC International
    {708, 710, Readable},      // Arabic (ASMO 708, 449, transparent Arabic)
    {720, 720, Readable},      // Arabic (DOS)
    {737, 737, Readable},      // OEM Greek
    {775, 775, Readable},      // OEM Baltic
    {850, 850, Readable},      // OEM Multilingual Latin 1
    {852, 852, Readable},      // OEM Latin 2
    {855, 855, Readable},      // OEM Cyrillic
    {857, 858, Readable},      // OEM Turkish, OEM Multilingual Latin 1 with euro
    {860, 866, Readable},      // OEM Portuguese to OEM Russian
    {869, 869, Readable},      // OEM Modern Greek
    {870, 870, Ebcdic},        // IBM EBCDIC Latin 2
    {874, 874, Readable},      // Thai
    {875, 875, Ebcdic},        // IBM EBCDIC Greek
    {932, 932, Readable},      // Shift_JIS
    {936, 936, Readable},      // GBK
    {949, 950, Readable},      // Unified Hangul, Big5
    {1026, 1026, Ebcdic},      // IBM EBCDIC Turkish
    {1047, 1047, Ebcdic},      // IBM EBCDIC Latin 1/Open System
    {1140, 1149, Ebcdic},      // IBM EBCDIC with euro
    {1200, 1201, Utf16},       // UTF-16 little- and big-endian
    {1250, 1258, Readable},    // the Windows ANSI code pages
    {1361, 1361, Readable},    // Korean (Johab)
    {10000, 10008, Readable},  // Mac Roman to Mac Simplified Chinese
    {10010, 10010, Readable},  // Mac Romanian
    {10017, 10017, Readable},  // Mac Ukrainian
    {10021, 10021, Readable},  // Mac Thai
    {10029, 10029, Readable},  // Mac Central European
    {10079, 10079, Readable},  // Mac Icelandic
    {10081, 10082, Readable},  // Mac Turkish, Mac Croatian
    {12000, 12001, Utf32},     // UTF-32 little- and big-endian
    {20000, 20005, Readable},  // CNS Taiwan, TCA, Eten, IBM5550, TeleText, Wang Taiwan
    {20105, 20108, Readable},  // IA5 variants
    {20127, 20127, Readable},  // US-ASCII
    {20261, 20261, Readable},  // T.61
    {20269, 20269, Readable},  // ISO 6937
    {20273, 20273, Ebcdic},    // IBM EBCDIC Germany
    {20277, 20278, Ebcdic},    // IBM EBCDIC Denmark-Norway, Finland-Sweden
    {20280, 20280, Ebcdic},    // IBM EBCDIC Italy
    {20284, 20285, Ebcdic},    // IBM EBCDIC Latin America-Spain, United Kingdom
    {20290, 20290, Ebcdic},    // IBM EBCDIC Japanese Katakana Extended
    {20297, 20297, Ebcdic},    // IBM EBCDIC France
    {20420, 20420, Ebcdic},    // IBM EBCDIC Arabic
    {20423, 20424, Ebcdic},    // IBM EBCDIC Greek, Hebrew
    {20833, 20833, Ebcdic},    // IBM EBCDIC Korean Extended
    {20838, 20838, Ebcdic},    // IBM EBCDIC Thai
    {20866, 20866, Readable},  // KOI8-R
    {20871, 20871, Ebcdic},    // IBM EBCDIC Icelandic
    {20880, 20880, Ebcdic},    // IBM EBCDIC Cyrillic Russian
    {20905, 20905, Ebcdic},    // IBM EBCDIC Turkish
    {20924, 20924, Ebcdic},    // IBM EBCDIC Latin 1/Open System with euro
    {20932, 20932, Readable},  // EUC Japanese
    {20936, 20936, Readable},  // Simplified Chinese GB2312
    {20949, 20949, Readable},  // Korean Wansung
    {21025, 21025, Ebcdic},    // IBM EBCDIC Cyrillic Serbian-Bulgarian
    {21027, 21027, Readable},  // Ext Alpha Lowercase
    {21866, 21866, Readable},  // KOI8-U
    {28591, 28599, Readable},  // ISO 8859-1 to ISO 8859-9
    {28603, 28603, Readable},  // ISO 8859-13
    {28605, 28605, Readable},  // ISO 8859-15
    {29001, 29001, Readable},  // Europa 3
    {38598, 38598, Readable},  // ISO 8859-8 Hebrew, logical
    {50220, 50222, Iso2022},   // ISO 2022 Japanese
    {50225, 50225, Iso2022},   // ISO 2022 Korean
    {50227, 50227, Iso2022},   // ISO 2022 Simplified Chinese
    {50229, 50229, Iso2022},   // ISO 2022 Traditional Chinese
    {50930, 50931, Ebcdic},    // EBCDIC Japanese
    {50933, 50933, Ebcdic},    // EBCDIC Korean
    {50935, 50937, Ebcdic},    // EBCDIC Chinese
    {50939, 50939, Ebcdic},    // EBCDIC Japanese
    {51932, 51932, Readable},  // EUC Japanese
    {51936, 51936, Readable},  // EUC Simplified Chinese
    {51949, 51950, Readable},  // EUC Korean, EUC Traditional Chinese
    {52936, 52936, Hz},        // HZ-GB2312
    {54936, 54936, Readable},  // GB18030
    {57002, 57011, Readable},  // ISCII Devanagari to ISCII Punjabi
    {65000, 65000, Utf7},      // UTF-7
    {65001, 65001, Readable},  // UTF-8
};

const Range* Find(unsigned number) {
    const Range* const after =
        std::upper_bound(std::begin(kCodePages), std::end(kCodePages), number,
                         [](unsigned value, const Range& range) { return value < range.first; });
    if (after == std::begin(kCodePages) || number > std::prev(after)->last) return nullptr;
    return std::prev(after);
}

// iconv's name for an ISO-2022 page.
const char* Iso2022Name(unsigned number) {
    if (number <= 50222) return "ISO-2022-JP";
    if (number == 50225) return "ISO-2022-KR";
    return "ISO-2022-CN";
}

}  // namespace

bool IsWindowsCodePage(unsigned number) { return Find(number) != nullptr; }

std::string UnreadableCodePage(unsigned number) {
    const Range* const range = Find(number);
    if (range == nullptr) return "";
    const std::string page = "--codepage " + std::to_string(number) + " is ";
    const auto iconv = [](const std::string& from) {
        return "save the file as UTF-8 (iconv -f " + from + " -t UTF-8)";
    };
    switch (range->kind) {
        case Readable:
            break;
        case Utf16:
            return page + "UTF-16, which kestrova reads only with --to-utf8 and from its " +
                   "byte-order mark, whatever --codepage says; without the mark, " +
                   iconv(number == 1200 ? "UTF-16LE" : "UTF-16BE");
        case Utf32:
            return page + "UTF-32, which kestrova cannot read: " +
                   iconv(number == 12000 ? "UTF-32" : "UTF-32BE");
        case Utf7:
            return page + "UTF-7, which kestrova cannot read: " + iconv("UTF-7");
        case Ebcdic:
            return page + "EBCDIC, in which a comma is not the byte 0x2C: save the file as UTF-8";
        case Iso2022:
            return page + Iso2022Name(number) +
                   ", in which 0x2C between escape sequences is half a character, not a comma: " +
                   iconv(Iso2022Name(number));
        case Hz:
            return page +
                   "HZ-GB-2312, in which 0x2C between ~{ and ~} is half a character, not a comma: "
                   "save the file as UTF-8";
    }
    return "";
}

std::string ToUtf8Refusal(unsigned number) {
    // iconv's names for the pages that have one; for the others iconv knows none either.
    static constexpr struct {
        unsigned number;
        const char* name;
    } kIconvNames[] = {
        {708, "ASMO-708"},       {10000, "MACINTOSH"},
        {10007, "MAC-CYRILLIC"}, {10029, "MAC-CENTRALEUROPE"},
        {10079, "MAC-IS"},       {20932, "EUC-JP"},
        {51932, "EUC-JP"},       {51936, "EUC-CN"},
        {51949, "EUC-KR"},       {51950, "EUC-TW"},
        {54936, "GB18030"},
    };
    const std::string refusal = "--to-utf8 cannot read code page " + std::to_string(number) +
                                " (kestrova --help lists those it reads): ";
    for (const auto& known : kIconvNames) {
        if (known.number == number) {
            return refusal + "convert the file with iconv -f " + known.name + " -t UTF-8 instead";
        }
    }
    return refusal + "convert the file to UTF-8 first";
}

namespace {

// Lower case without '-', '_', ' ' and '.': "Shift_JIS" and "shift-jis" alike.
std::string Folded(std::string_view name) {
    std::string folded;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == ' ' || c == '.') continue;
        folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return folded;
}

// The number after `prefix` in `name`, or 0.
unsigned NumberAfter(const std::string& name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 5)
        return 0;
    unsigned number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return number;
}

struct Named {
    const char* name;  // folded
    unsigned number;
};

// Names that carry no number of their own, as iconv and Python's codecs know them.
constexpr Named kNames[] = {
    {"utf8", 65001},      {"utf16", 1200},      {"utf16le", 1200},  {"utf16be", 1201},
    {"utf32", 12000},     {"utf32le", 12000},   {"utf32be", 12001}, {"utf7", 65000},
    {"ascii", 20127},     {"usascii", 20127},   {"shiftjis", 932},  {"sjis", 932},
    {"mskanji", 932},     {"windows31j", 932},  {"gbk", 936},       {"gb2312", 936},
    {"euccn", 936},       {"gb18030", 54936},   {"euckr", 949},     {"uhc", 949},
    {"ksc56011987", 949}, {"big5", 950},        {"johab", 1361},    {"eucjp", 20932},
    {"koi8r", 20866},     {"koi8u", 21866},     {"latin1", 28591},  {"l1", 28591},
    {"latin2", 28592},    {"l2", 28592},        {"latin3", 28593},  {"l3", 28593},
    {"latin4", 28594},    {"l4", 28594},        {"latin5", 28599},  {"l5", 28599},
    {"latin7", 28603},    {"l7", 28603},        {"latin9", 28605},  {"l9", 28605},
    {"cyrillic", 28595},  {"arabic", 28596},    {"greek", 28597},   {"hebrew", 28598},
    {"macroman", 10000},  {"macintosh", 10000}, {"thai", 874},      {"tis620", 874},
};

}  // namespace

unsigned CodePageByName(std::string_view given) {
    const std::string name = Folded(given);
    for (const Named& named : kNames) {
        if (name == named.name) return named.number;
    }
    // cp1252, windows-1252, ms932, ibm850, iso-8859-15
    for (const std::string_view prefix : {"cp", "windows", "ms", "ibm"}) {
        if (const unsigned number = NumberAfter(name, prefix); number != 0) {
            return IsWindowsCodePage(number) ? number : 0;
        }
    }
    if (const unsigned part = NumberAfter(name, "iso8859"); part != 0) {
        if (part >= 1 && part <= 9) return 28590 + part;
        if (part == 13) return 28603;
        if (part == 15) return 28605;
    }
    return 0;
}
