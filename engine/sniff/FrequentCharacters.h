#pragma once

#include <string_view>

// The characters that Chinese and Korean text uses most, in UTF-8: the 500
// commonest hanzi make up about half of running Chinese text, the 160 commonest
// Hangul syllables about half of Korean. A reading in the wrong double-byte
// page lands on the standard's frequent range often enough, but seldom on these.
std::string_view FrequentSimplifiedHanzi();
std::string_view FrequentTraditionalHanzi();
std::string_view FrequentHangul();

// The half-width katakana of Shift_JIS (its single bytes 0xA1-0xDF) as
// Japanese business data writes them, the readings of names, places and
// companies beside their kanji (ﾔﾏﾀﾞ ﾀﾛｳ, ｶﾌﾞｼｷｶﾞｲｼｬ), each with its rough
// share of them, as Language::letters lists letters. The voiced marks ﾞ and
// ﾟ are characters of their own there.
std::string_view HalfWidthKatakana();
