#include "FieldClassifier.h"

#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of `count` digits at `p`, or -1 where one is not a digit.
int Number(const char* p, int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(p[i])) return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

int DaysIn(int month, int year) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// YYYY-MM-DD at `p` (10 bytes there): a real day. Year 0 is refused, as
// PostgreSQL has none.
bool IsDate(const char* p, bool& beforeYear1000) {
    if (p[4] != '-' || p[7] != '-') return false;
    const int year = Number(p, 4);
    const int month = Number(p + 5, 2);
    const int day = Number(p + 8, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(month, year)) return false;
    beforeYear1000 = year < 1000;
    return true;
}

// HH:MM:SS at `p` (8 bytes there). Neither server prints hour 24 or second 60
// back: both move them on to the next minute or day, or refuse them.
bool IsTime(const char* p) {
    if (p[2] != ':' || p[5] != ':') return false;
    const int hour = Number(p, 2);
    const int minute = Number(p + 3, 2);
    const int second = Number(p + 6, 2);
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

FieldClass DateOrTimestamp(const char* field, std::size_t size) {
    FieldClass result;
    if (size < 10 || !IsDate(field, result.beforeYear1000)) return result;
    result.padded = PaddedDateParts(field);
    if (size == 10) {
        result.kind = FieldKind::Date;
        return result;
    }
    // Both servers keep at most 6 fraction digits (microseconds) and round the rest.
    if (size < 19 || size == 20 || size > 26 || field[10] != ' ' || !IsTime(field + 11)) {
        return result;
    }
    if (size > 19) {
        if (field[19] != '.') return result;
        for (std::size_t i = 20; i < size; ++i) {
            if (!IsDigit(field[i])) return result;
        }
        result.scale = size - 20;
        result.fractionEndsInZero = field[size - 1] == '0';
    }
    if (field[11] == '0') result.padded |= 4;
    result.kind = FieldKind::Timestamp;
    return result;
}

// Whether the `count` digits at `digits` are at most `limit` (as many digits).
bool AtMost(const char* digits, std::size_t count, const char* limit) {
    const std::size_t limitSize = std::strlen(limit);
    return count < limitSize || (count == limitSize && std::memcmp(digits, limit, count) <= 0);
}

FieldClass Number(const char* field, std::size_t size) {
    FieldClass result;
    const bool negative = field[0] == '-';
    const char* const digits = field + (negative ? 1 : 0);
    const char* const end = field + size;
    const char* p = digits;
    while (p != end && IsDigit(*p)) ++p;
    const std::size_t whole = static_cast<std::size_t>(p - digits);
    // No leading zero: 007 and 00.5 come back as 7 and 0.5.
    if (whole == 0 || (whole > 1 && digits[0] == '0')) return result;
    const bool wholeIsZero = whole == 1 && digits[0] == '0';
    result.digits = whole;
    if (p == end) {
        // -0 comes back as 0.
        if (negative && wholeIsZero) return result;
        result.kind = FieldKind::Integer;
        // Up to 9 digits every value is an int32; most columns of numbers stop here.
        if (whole < 10) {
            result.width = IntegerWidth::Int32;
            return result;
        }
        const char* const int32 = negative ? "2147483648" : "2147483647";
        const char* const int64 = negative ? "9223372036854775808" : "9223372036854775807";
        result.width = AtMost(digits, whole, int32)   ? IntegerWidth::Int32
                       : AtMost(digits, whole, int64) ? IntegerWidth::Int64
                                                      : IntegerWidth::Wider;
        return result;
    }
    // A point with digits on both sides: 1. and .5 come back as 1 and 0.5.
    if (*p != '.' || p + 1 == end) return result;
    bool fractionIsZero = true;
    for (const char* q = p + 1; q != end; ++q) {
        if (!IsDigit(*q)) return result;
        fractionIsZero = fractionIsZero && *q == '0';
    }
    // -0.0 comes back as 0.0.
    if (negative && wholeIsZero && fractionIsZero) return result;
    result.kind = FieldKind::Decimal;
    result.scale = static_cast<std::size_t>(end - p - 1);
    result.fractionEndsInZero = end[-1] == '0';
    return result;
}

}  // namespace

bool IsDateField(const char* field, bool& beforeYear1000) { return IsDate(field, beforeYear1000); }

FieldClass ClassifyField(const char* field, std::size_t size) {
    if (size == 0) return {};
    switch (field[0]) {
        case '\\':
            if (size == 2 && field[1] == 'N') return {.kind = FieldKind::Null};
            return {};
        case 't':
        case 'f':
            if (size == 1) return {.kind = FieldKind::Boolean};
            return {};
        case '-':
            return size > 1 ? Number(field, size) : FieldClass{};
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            if (size >= 10 && field[4] == '-') return DateOrTimestamp(field, size);
            return Number(field, size);
        default:
            return {};
    }
}
