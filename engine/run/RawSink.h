#pragma once

#include <cstddef>
#include <string>

// Takes the input's own bytes of a record, in pieces, as they are found.
class RawSink {
public:
    virtual bool Write(const char* data, std::size_t size) = 0;

protected:
    ~RawSink() = default;
};

// Keeps them in memory: a header, which is short.
class KeptBytes final : public RawSink {
public:
    bool Write(const char* data, std::size_t size) override {
        bytes.append(data, size);
        return true;
    }
    std::string bytes;
};
