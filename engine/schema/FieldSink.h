#pragma once

#include <cstddef>
#include <cstdint>

// Hears the fields of the records a run keeps, in order: a table's column
// types are decided from them.
class FieldSink {
public:
    // The fields of a kept record from column `firstColumn` on, as written
    // (escapes and all): the bytes of `base` from offset `begin` to `end`,
    // with a TAB between two fields at each of the `count` offsets of `tabs`.
    // One call a record, since a table has millions of them.
    virtual void Fields(std::size_t firstColumn, const char* base, const std::uint32_t* tabs,
                        std::size_t count, std::size_t begin, std::size_t end) = 0;
    // A field of a kept record too long to be kept in memory whole: text of
    // `length` bytes as written.
    virtual void LongField(std::size_t column, std::uint64_t length) = 0;

protected:
    ~FieldSink() = default;
};
