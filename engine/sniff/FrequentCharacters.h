#pragma once

#include <string_view>

// The characters that Chinese and Korean text uses most, in UTF-8: the 500
// commonest hanzi make up about half of running Chinese text, the 160 commonest
// Hangul syllables about half of Korean. A reading in the wrong double-byte
// page lands on the standard's frequent range often enough, but seldom on these.
std::string_view FrequentSimplifiedHanzi();
std::string_view FrequentTraditionalHanzi();
std::string_view FrequentHangul();
