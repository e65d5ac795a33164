#include "CodePageNames.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// In rising order of number.
constexpr std::pair<unsigned, const char*> kNames[] = {
    {437, "DOS Latin US"},
    {720, "DOS Arabic"},
    {737, "DOS Greek"},
    {775, "DOS Baltic"},
    {850, "DOS Latin 1"},
    {852, "DOS Latin 2"},
    {855, "DOS Cyrillic"},
    {857, "DOS Turkish"},
    {858, "DOS Latin 1 with euro"},
    {860, "DOS Portuguese"},
    {861, "DOS Icelandic"},
    {862, "DOS Hebrew"},
    {863, "DOS Canadian French"},
    {864, "DOS Arabic"},
    {865, "DOS Nordic"},
    {866, "DOS Cyrillic Russian"},
    {869, "DOS Modern Greek"},
    {874, "Windows Thai"},
    {932, "Shift_JIS"},
    {936, "GBK"},
    {949, "Korean UHC"},
    {950, "Big5"},
    {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},
    {1250, "Windows Central European"},
    {1251, "Windows Cyrillic"},
    {1252, "Windows Western European"},
    {1253, "Windows Greek"},
    {1254, "Windows Turkish"},
    {1255, "Windows Hebrew"},
    {1256, "Windows Arabic"},
    {1257, "Windows Baltic"},
    {1258, "Windows Vietnamese"},
    {1361, "Korean Johab"},
    {12000, "UTF-32LE"},
    {12001, "UTF-32BE"},
    {20127, "US-ASCII"},
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {28591, "ISO 8859-1"},
    {28592, "ISO 8859-2"},
    {28593, "ISO 8859-3"},
    {28594, "ISO 8859-4"},
    {28595, "ISO 8859-5"},
    {28596, "ISO 8859-6"},
    {28597, "ISO 8859-7"},
    {28598, "ISO 8859-8"},
    {28599, "ISO 8859-9"},
    {28603, "ISO 8859-13"},
    {28605, "ISO 8859-15"},
    {65001, "UTF-8"},
};

}  // namespace

std::string CodePageName(unsigned number) {
    const auto found =
        std::lower_bound(std::begin(kNames), std::end(kNames), number,
                         [](const auto& entry, unsigned value) { return entry.first < value; });
    const std::string digits = std::to_string(number);
    if (found == std::end(kNames) || found->first != number) return "code page " + digits;
    return std::string(found->second) + " (" + digits + ")";
}
