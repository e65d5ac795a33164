#pragma once

#include <cstdint>

// Told how far a conversion has read, for a host that shows progress. Called
// once per read of the input, so it must be cheap.
class ConversionProgress {
public:
    virtual void BytesRead(std::uint64_t total) = 0;

protected:
    ~ConversionProgress() = default;
};
