#pragma once

#include <cstddef>
#include <cstdint>

// Looks through the start of an input converted with plain fields for a
// quoted field that holds a separator or a line break: there, reading quoted
// fields would give other records, and the person may want that instead.
class QuotedFieldNotice {
public:
    explicit QuotedFieldNotice(char separator) : m_separator(separator) {}

    // Looks at the next bytes of the input, up to its first kLookedAt in all.
    void Look(const char* data, std::size_t size);
    bool Found() const { return m_found; }
    // Nothing more to look at: found, or the start looked through.
    bool Done() const { return m_found || m_seen >= kLookedAt; }

    static constexpr std::uint64_t kLookedAt = std::uint64_t{1} << 20;

private:
    enum class Place : unsigned char { FieldStart, Unquoted, Quoted, QuoteSeen };

    char m_separator;
    Place m_place = Place::FieldStart;
    std::uint64_t m_seen = 0;
    bool m_found = false;
};
