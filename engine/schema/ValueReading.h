#pragma once

#include <cstddef>

#include "ColumnType.h"
#include "FieldClassifier.h"

// What a written field can mean, where the database would not take it as the
// file writes it: a number with a decimal comma or thousands separators, a
// date or time in another order or padding, a timestamp with a T or a zone, a
// boolean word. Its spelling goes with it, so that a column can tell whether
// one spelling says all of its values.

enum class ValueFamily : unsigned char { Text, Empty, Number, Date, Time, Timestamp, Boolean };

// The ways a number may be written: which mark is the decimal one (point or
// comma) and which, if any, stands between groups of three digits (point,
// comma or space). One bit each.
namespace NumberFormat {
constexpr unsigned char Bit(int decimalComma, int group) {
    return static_cast<unsigned char>(1u << (decimalComma * 4 + group));
}
inline constexpr int kNoGroup = 0, kPointGroup = 1, kCommaGroup = 2, kSpaceGroup = 3;
inline constexpr unsigned char kAll = Bit(0, kNoGroup) | Bit(0, kCommaGroup) | Bit(0, kSpaceGroup) |
                                      Bit(1, kNoGroup) | Bit(1, kPointGroup) | Bit(1, kSpaceGroup);
inline constexpr unsigned char kDecimalPoint =
    Bit(0, kNoGroup) | Bit(0, kCommaGroup) | Bit(0, kSpaceGroup);
inline constexpr unsigned char kDecimalComma =
    Bit(1, kNoGroup) | Bit(1, kPointGroup) | Bit(1, kSpaceGroup);
inline constexpr unsigned char kUngrouped = Bit(0, kNoGroup) | Bit(1, kNoGroup);
// The formats that use neither `mark` as a decimal mark nor between groups.
unsigned char Without(char mark);
// The formats a number in a file separated by `separator` may have: those
// that use the separator as no mark. In one separated by commas a comma in a
// field may be either mark, but counts only where the column's values show it
// (SpelledValues): "1,5" may as well be a list.
unsigned char Separated(char separator);
char DecimalMark(int format);  // of the format with bit `format`
char GroupMark(int format);    // 0: none
}  // namespace NumberFormat

struct NumberReading {
    unsigned char formats = 0;  // those it is a number in
    bool negative = false;
    std::size_t digits = 0;  // before the decimal mark, without group marks
    std::size_t scale = 0;   // after it
    bool trailingZero = false;
    bool groupedFraction = false;              // marks between groups and a decimal mark: 1,234.5
    IntegerWidth width = IntegerWidth::Wider;  // where scale is 0
    // 1.234 or 1,234: with this mark as the decimal one, a decimal of three
    // places (the reading above); with it between groups, an integer.
    char ambiguousMark = 0;
};

// Which orders a date is a real day in, one bit each.
namespace DateOrders {
inline constexpr unsigned char kYmd = 1, kDmy = 2, kMdy = 4;
}

struct DateReading {
    unsigned char orders = 0;
    char separator = '-';
    // The two parts of day and month in the order written: first and second.
    // A value below 10 written with two digits, or with one.
    bool firstPadded = false, firstUnpadded = false;
    bool secondPadded = false, secondUnpadded = false;
    bool beforeYear1000 = false;
    // DD.MM.YY, DD/MM/YY, MM/DD/YY: the year in two digits, read in the window
    // of kShortYearFirst to kShortYearFirst + 99 as `year`.
    bool shortYear = false;
    int year = 0;
};

struct TimeReading {
    bool hourPadded = false, hourUnpadded = false;  // an hour below 10
    bool seconds = false;
    std::size_t fractionDigits = 0;
    bool trailingZero = false;
};

struct ZoneReading {
    ZoneForm form = ZoneForm::None;
    int minutes = 0;
};

struct ValueReading {
    ValueFamily family = ValueFamily::Text;
    NumberReading number;
    DateReading date;          // Date, Timestamp
    TimeReading time;          // Time, Timestamp
    ZoneReading zone;          // Timestamp
    char timeSeparator = ' ';  // Timestamp
    BooleanWords words = BooleanWords::TF;
    LetterCase letterCase = LetterCase::Lower;
};

// Reads one written field (escapes included: a field with one is text). Only
// numbers in `formats` count.
ValueReading ReadValue(const char* field, std::size_t size, unsigned char formats);

// ReadValue's reading of the commonest values the exact rule calls text, in
// a few steps: a date of 10 bytes with its parts two, two and four digits
// long (31/12/2024), and a number with a decimal comma and no other mark
// (-1234,5). False for any other value, and for one of these that is no
// value at all or may be read two ways (1,234): ReadValue says what it is.
bool ReadCommonValue(const char* field, std::size_t size, unsigned char formats,
                     ValueReading& value);

// Whether the day exists (years from 1).
inline bool RealDay(int year, int month, int day) {
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    if (day <= 28) return true;
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// ReadCommonValue's two readings, here to be inlined where every field of a
// column is read: a date of ten bytes and a number with a decimal comma.
// False, the reading left half written, for any other field.
inline bool ReadCommonDate(const char* p, std::size_t size, DateReading& date) {
    if (size != 10) return false;
    const char separator = p[2];
    if (p[5] != separator || (separator != '/' && separator != '.' && separator != '-')) {
        return false;
    }
    int digit[10];
    bool digits = true;
    for (const int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        digit[i] = p[i] - '0';
        digits = digits && static_cast<unsigned>(digit[i]) <= 9;
    }
    if (!digits) return false;
    const int first = digit[0] * 10 + digit[1];
    const int second = digit[3] * 10 + digit[4];
    const int year = digit[6] * 1000 + digit[7] * 100 + digit[8] * 10 + digit[9];
    date.separator = separator;
    date.orders = 0;
    if (RealDay(year, second, first)) date.orders |= DateOrders::kDmy;
    if (separator == '/' && RealDay(year, first, second)) date.orders |= DateOrders::kMdy;
    if (date.orders == 0) return false;
    date.firstPadded = first < 10;
    date.secondPadded = second < 10;
    date.beforeYear1000 = year < 1000;
    return true;
}

inline bool ReadCommonNumber(const char* p, std::size_t size, unsigned char formats,
                             NumberReading& number) {
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
    const bool negative = size != 0 && p[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    std::size_t comma = start;
    while (comma < size && isDigit(p[comma])) ++comma;
    const std::size_t whole = comma - start;
    if (comma == size || p[comma] != ',' || whole == 0 || (whole > 1 && p[start] == '0')) {
        return false;
    }
    bool zero = whole == 1 && p[start] == '0';
    for (std::size_t i = comma + 1; i < size; ++i) {
        if (!isDigit(p[i])) return false;
        zero = zero && p[i] == '0';
    }
    const std::size_t scale = size - comma - 1;
    // 1,234 may be a thousand too; -0,0 is no value.
    if (scale == 0 || (whole <= 3 && scale == 3) || (negative && zero)) return false;
    number.formats = static_cast<unsigned char>(
        formats &
        (whole <= 3 ? NumberFormat::kDecimalComma : NumberFormat::Bit(1, NumberFormat::kNoGroup)));
    if (number.formats == 0) return false;
    number.negative = negative;
    number.digits = whole;
    number.scale = scale;
    number.trailingZero = p[size - 1] == '0';
    return true;
}

// Whether a written decimal (the exact rule's) could be an integer with a
// thousands point: 1 to 3 digits, the first not 0, a point and 3 digits.
bool MayGroupThousands(const char* field, std::size_t size);
