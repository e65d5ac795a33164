#pragma once

#include <string>
#include <string_view>
#include <vector>

// What code page an input's text is in, as its first bytes tell it.
struct CodePageVerdict {
    enum class Basis { ByteOrderMark, Utf16Pattern, Utf8, AsciiOnly, Scored, Undecided };
    Basis basis = Basis::Undecided;
    // The Windows number: 65001 UTF-8, 1200 UTF-16LE, 1201 UTF-16BE, 12000 and
    // 12001 UTF-32 (from a byte-order mark only), 932, 1252, ...; 20127 for
    // ASCII alone, which reads the same in every ASCII-compatible page; 0 when
    // undecided.
    unsigned codePage = 0;
    // One line in words for a person: "a UTF-8 byte-order mark", "valid UTF-8
    // with 1,204 non-ASCII characters", "only ASCII: ...", ...
    std::string reason;
    // Undecided: the pages that read it about equally well, best first (none
    // where none reads it as text). Scored: the page decided and the runner-up.
    std::vector<unsigned> candidates;
};

// The code page of the input whose first bytes (up to a MiB) are `start`;
// `wholeInput` tells whether they are all of it, else a character that the
// end of `start` cuts is held against no page. Decided in this order:
// - a byte-order mark;
// - NUL bytes where ASCII text in UTF-16 has them, in UTF-16 without a mark;
// - valid UTF-8 with characters beyond ASCII;
// - ASCII alone;
// - how every code page that has a decoding table reads it: a page that
//   would write U+FFFD for any of its bytes is out; the others are scored by
//   how likely their reading is as text of a language written in that page
//   (double-byte pages: by how much of it is in the standard's frequent
//   range). The best is decided when it reads clearly better than the next;
//   when two or more read it about equally well, the verdict is Undecided,
//   with them as candidates.
CodePageVerdict SniffCodePage(std::string_view start, bool wholeInput);

// After a run that read an input in code page `used` and wrote U+FFFD: the
// code page that reads the input's first bytes `start` without replacing any,
// as SniffCodePage decides it; 0 when it decides none, or decides `used` (the
// bytes replaced then lie beyond `start`).
unsigned CodePageInstead(std::string_view start, bool wholeInput, unsigned used);
