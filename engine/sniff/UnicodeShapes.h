#pragma once

#include <cstdint>
#include <string_view>

// What the bytes of a start of input show of UTF-8: its characters beyond
// ASCII, and the U+FFFD that the decoder would write for what is not UTF-8.
// Unless the start is the whole input, a character that its end cuts short
// is no fault: the rest of it follows. The counting stops where the text is
// plainly not UTF-8: more faults than a third of its characters, and a few.
struct Utf8Tally {
    std::uint64_t characters = 0;  // sequences of two to four bytes
    std::uint64_t invalid = 0;
};
Utf8Tally TallyUtf8(std::string_view text, bool wholeInput);

// Where the NUL bytes of a start of input stand. ASCII text in UTF-16 has a
// NUL in every code unit, on the same side of each; in UTF-32 three of them;
// text in a code page has none, or hardly any.
struct NulPattern {
    enum class Form { Text, Utf16Le, Utf16Be, Utf32Le, Utf32Be, NotText };
    Form form = Form::Text;
    std::uint64_t nuls = 0;
    // For the UTF forms, the NUL bytes in the places where that form puts them.
    std::uint64_t placed = 0;
    // Where the NULs stand as in UTF-16: the code units that are half a
    // surrogate pair. With any, the form is NotText.
    std::uint64_t unpaired = 0;
};
NulPattern FindNulPattern(std::string_view text, bool wholeInput);
