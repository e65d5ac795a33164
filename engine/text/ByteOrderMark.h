#pragma once

#include <cstddef>
#include <string_view>

// The byte-order marks an input may begin with, read here alone so that every
// reader of a mark means the same bytes. Each reader takes the marks it knows
// (the quoted fields UTF-8's, decoding UTF-8's and UTF-16's, the check that
// refuses wide text UTF-16's and UTF-32's) and reads any other start as text.
enum class ByteOrderMark : unsigned char { None, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The marks a reader takes, as bits.
enum MarkSet : unsigned {
    kUtf8Mark = 1,
    kUtf16Marks = 2,
    kUtf32Marks = 4,
    kEveryMark = kUtf8Mark | kUtf16Marks | kUtf32Marks,
};

// The mark's bytes; none for None.
constexpr std::string_view MarkBytes(ByteOrderMark mark) {
    using namespace std::string_view_literals;
    switch (mark) {
        case ByteOrderMark::None:
            break;
        case ByteOrderMark::Utf8:
            return "\xEF\xBB\xBF"sv;
        case ByteOrderMark::Utf16Le:
            return "\xFF\xFE"sv;
        case ByteOrderMark::Utf16Be:
            return "\xFE\xFF"sv;
        case ByteOrderMark::Utf32Le:
            return "\xFF\xFE\0\0"sv;
        case ByteOrderMark::Utf32Be:
            return "\0\0\xFE\xFF"sv;
    }
    return {};
}

// The Windows code page of the text after the mark (65001, 1200, 1201, 12000,
// 12001), whose name CodePageRegistry has; 0 for None.
constexpr unsigned MarkCodePage(ByteOrderMark mark) {
    switch (mark) {
        case ByteOrderMark::None:
            break;
        case ByteOrderMark::Utf8:
            return 65001;
        case ByteOrderMark::Utf16Le:
            return 1200;
        case ByteOrderMark::Utf16Be:
            return 1201;
        case ByteOrderMark::Utf32Le:
            return 12000;
        case ByteOrderMark::Utf32Be:
            return 12001;
    }
    return 0;
}

struct MarkReading {
    ByteOrderMark mark = ByteOrderMark::None;
    // False while the bytes read are the start of a mark that the next ones
    // make whole or not: a reader that streams holds them until they tell.
    bool decided = true;
};

// What `start`, an input's first bytes (all of it where `ended`), begins with
// among the marks in `marks`: the longest whole one, or None. FF FE is
// UTF-16LE's mark, and the start of UTF-32LE's where both are read. The bytes
// after the mark, MarkBytes(mark).size() in, are text.
constexpr MarkReading ReadByteOrderMark(std::string_view start, unsigned marks, bool ended) {
    constexpr struct {
        ByteOrderMark mark;
        MarkSet set;
    } kMarks[] = {
        {ByteOrderMark::Utf8, kUtf8Mark},      {ByteOrderMark::Utf16Le, kUtf16Marks},
        {ByteOrderMark::Utf16Be, kUtf16Marks}, {ByteOrderMark::Utf32Le, kUtf32Marks},
        {ByteOrderMark::Utf32Be, kUtf32Marks},
    };
    MarkReading reading;
    for (const auto& known : kMarks) {
        if ((marks & known.set) == 0) continue;
        const std::string_view bytes = MarkBytes(known.mark);
        if (start.starts_with(bytes)) {
            if (bytes.size() > MarkBytes(reading.mark).size()) reading.mark = known.mark;
        } else if (!ended && bytes.starts_with(start)) {
            reading.decided = false;
        }
    }
    if (!reading.decided) reading.mark = ByteOrderMark::None;
    return reading;
}
