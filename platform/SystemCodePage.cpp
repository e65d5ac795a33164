#include "SystemCodePage.h"

#include <algorithm>
#include <cctype>
#include <string>

unsigned CodePageOfCharset(std::string_view localeOrCharset) {
    // "ja_JP.SJIS@euro" names its character set between the dot and the at sign.
    std::string_view charset = localeOrCharset;
    if (const auto dot = charset.find('.'); dot != std::string_view::npos)
        charset.remove_prefix(dot + 1);
    if (const auto at = charset.find('@'); at != std::string_view::npos)
        charset = charset.substr(0, at);

    std::string name;
    for (char c : charset) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    struct Alias {
        const char* name;
        unsigned codePage;
    };
    static constexpr Alias kAliases[] = {
        {"SJIS", 932},       {"SHIFTJIS", 932}, {"CP932", 932},     {"MS932", 932},
        {"WINDOWS31J", 932}, {"GBK", 936},      {"GB2312", 936},    {"CP936", 936},
        {"EUCCN", 936},      {"EUCKR", 949},    {"CP949", 949},     {"UHC", 949},
        {"BIG5", 950},       {"CP950", 950},    {"BIG5HKSCS", 950}, {"GB18030", 54936},
        {"JOHAB", 1361},     {"CP1361", 1361},  {"UTF8", 65001},    {"KOI8R", 20866},
        {"KOI8U", 21866},
    };
    // ISO-8859-N and CP125N (WINDOWS-125N) follow a rule.
    const auto numbered = [&](std::string_view prefix) -> unsigned {
        if (!std::string_view(name).starts_with(prefix) || name.size() == prefix.size()) return 0;
        unsigned number = 0;
        for (char c : std::string_view(name).substr(prefix.size())) {
            if (c < '0' || c > '9' || number > 100000) return 0;
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        return number;
    };
    if (const unsigned part = numbered("ISO8859")) {
        if (part >= 1 && part <= 9) return 28590 + part;
        if (part == 13 || part == 15) return 28590 + part;
    }
    for (const std::string_view prefix : {"CP", "WINDOWS"}) {
        const unsigned number = numbered(prefix);
        if (number >= 1250 && number <= 1258) return number;
    }
    const auto match = std::find_if(std::begin(kAliases), std::end(kAliases),
                                    [&](const Alias& alias) { return name == alias.name; });
    return match == std::end(kAliases) ? 0 : match->codePage;
}
