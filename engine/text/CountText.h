#pragma once

#include <cstdint>
#include <string>

// `number` with its thousands grouped: 1,204,000.
inline std::string Grouped(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// "1 record", "1,204 records".
inline std::string CountOf(std::uint64_t number, const char* one, const char* many) {
    return Grouped(number) + " " + (number == 1 ? one : many);
}
