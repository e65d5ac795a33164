#pragma once

#include <cstddef>

// Hears the fields of the records a run keeps, in order: a table's column
// types are decided from them.
class FieldSink {
public:
    // One field of a kept record, as written (escapes and all).
    virtual void Field(std::size_t column, const char* data, std::size_t size) = 0;
    // A field of a kept record too long to have been kept in memory whole: text
    // of unknown length.
    virtual void LongField(std::size_t column) = 0;

protected:
    ~FieldSink() = default;
};
