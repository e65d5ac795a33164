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
// The formats a number in a file separated by `separator` may have: in one
// separated by commas a comma is no decimal mark ("1,5" is a near miss), and
// stands between groups only where a value shows it (SpelledValues).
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

// Whether a written decimal (the exact rule's) could be an integer with a
// thousands point: 1 to 3 digits, the first not 0, a point and 3 digits.
bool MayGroupThousands(const char* field, std::size_t size);
