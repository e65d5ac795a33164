#pragma once

#include <cstdint>
#include <string_view>

// The line ends of a text as a person sees them, quoted or not.
struct LineEndKinds {
    std::uint64_t crLf = 0;
    std::uint64_t lf = 0;  // alone
    std::uint64_t cr = 0;  // alone
};

// Counts the line ends of `sample`; a CR at its end counts only where the
// sample is the `wholeInput` (an LF may follow it otherwise).
LineEndKinds CountLineEndKinds(std::string_view sample, bool wholeInput);
