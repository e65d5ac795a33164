#pragma once

#include <cstddef>
#include <new>

// Bytes left as they come (room never filled costs no memory), starting on a
// page boundary: the system copies whole pages to and from such a buffer
// fastest, and measurably so for the reads and writes of a run.
class Buffer {
public:
    explicit Buffer(std::size_t size)
        : m_bytes(static_cast<char*>(::operator new[](size, std::align_val_t{kAlignment}))),
          m_size(size) {}
    ~Buffer() { ::operator delete[](m_bytes, std::align_val_t{kAlignment}); }

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    char* data() const { return m_bytes; }
    std::size_t size() const { return m_size; }

private:
    static constexpr std::size_t kAlignment = 4096;

    char* m_bytes;
    std::size_t m_size;
};
