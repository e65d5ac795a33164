#pragma once

#include <cstddef>
#include <string_view>

// The Unicode encoding whose byte-order mark starts `data` ("UTF-32LE",
// "UTF-32BE", "UTF-16LE" or "UTF-16BE"), or null. Text in these has no comma
// byte, so it cannot be read as bytes; UTF-8's own mark is not among them.
// `size` is at least 4 where the input is that long.
inline const char* WideUnicodeEncoding(const char* data, std::size_t size) {
    const auto at = [&](std::size_t i) {
        return i < size ? static_cast<unsigned char>(data[i]) : 0x100u;
    };
    if (at(0) == 0xFF && at(1) == 0xFE) return at(2) == 0 && at(3) == 0 ? "UTF-32LE" : "UTF-16LE";
    if (at(0) == 0xFE && at(1) == 0xFF) return "UTF-16BE";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "UTF-32BE";
    return nullptr;
}

// UTF-8's byte-order mark, which Windows programs write before UTF-8 text.
// Kept here alone, so that every reader of the mark means the same bytes.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The Unicode encoding whose byte-order mark starts `data`: one that
// WideUnicodeEncoding names, or "UTF-8"; null for none.
inline const char* ByteOrderMarkEncoding(const char* data, std::size_t size) {
    if (const char* wide = WideUnicodeEncoding(data, size)) return wide;
    return std::string_view(data, size).starts_with(kUtf8ByteOrderMark) ? "UTF-8" : nullptr;
}

// Whether `encoding`, as WideUnicodeEncoding names it, is UTF-32.
inline bool IsUtf32(const char* encoding) {
    return std::string_view(encoding).starts_with("UTF-32");
}
