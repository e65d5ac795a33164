#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The UTF-8 byte-order marks inside an input, where `cat` joined files that
// each began with one: the stage between the lines left out and the decoder
// and converter, which hands the bytes on, split at each mark. Whether a mark
// is one, or a character of data, the stage after it decides (it is one at a
// record's start); the mark's bytes are then handed to no one.
class InnerMarks {
public:
    // Takes `size` bytes; may be called with none.
    using Text = std::function<bool(const char* data, std::size_t size)>;
    // Asked at each mark, after the bytes before it were handed on: true
    // where it is a mark, false where its bytes are data.
    using Mark = std::function<bool()>;

    // Hands the `size` bytes at `raw` to `text`, but for the marks `mark`
    // takes; the start of a mark at their end waits for the next bytes. False
    // where `text` failed.
    bool Pass(const char* raw, std::size_t size, const Text& text, const Mark& mark);
    // The input ended: the bytes held are data.
    bool Finish(const Text& text);

private:
    std::string m_held;  // the start of a mark at the end of the bytes passed
};
