#include "ColumnTypes.h"

#include <algorithm>
#include <limits>

#include "FieldClassifier.h"

namespace {

// PostgreSQL's numeric keeps up to 131072 digits before the point and 16383
// after it, each value with its own digits: 1.5 and 1.50 both come back as
// written.
constexpr std::size_t kPostgresNumericDigits = 131072;
constexpr std::size_t kPostgresNumericScale = 16383;
// MariaDB's DECIMAL(p,s): p up to 65, s up to 38.
constexpr std::size_t kMysqlDecimalDigits = 65;
constexpr std::size_t kMysqlDecimalScale = 38;

// MariaDB's row, not counting what TEXT keeps elsewhere, holds 65,535 bytes;
// InnoDB's record on a 16 KiB page 8,126. A VARCHAR counts at its most: up to
// 4 bytes a character in utf8mb4. InnoDB keeps a VARCHAR of up to 255 bytes in
// the record, a longer one or a TEXT as a 20-byte reference when it must. The
// budgets keep a little room for what the estimates leave out.
constexpr std::size_t kRowBudget = 65535 - 64;
constexpr std::size_t kInnodbBudget = 8126 - 64;
constexpr std::size_t kInnodbRecordOverhead = 5 + 13 + 6;  // header, transaction, row id
constexpr std::size_t kBytesPerCharacter = 4;
// Longer text is TEXT: a VARCHAR that long gains little and costs row space.
constexpr std::size_t kLongestVarchar = 255;

struct RowCost {
    std::size_t row;     // against the 65,535 bytes
    std::size_t innodb;  // against InnoDB's record
};

RowCost VarcharCost(std::size_t characters) {
    const std::size_t bytes = characters * kBytesPerCharacter;
    if (bytes <= 255) return {bytes + 1, bytes + 1};
    return {bytes + 2, 20 + 2};
}

const char* TextTypeFor(std::size_t bytes) {
    if (bytes <= 65535) return "TEXT";
    if (bytes <= 16777215) return "MEDIUMTEXT";
    return "LONGTEXT";
}

constexpr RowCost kTextCost{12, 20 + 2};

// Bytes of a packed DECIMAL: 4 for each 9 digits, fewer for the rest.
std::size_t DecimalBytes(std::size_t digits) {
    static constexpr std::size_t kRest[9] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
    return digits / 9 * 4 + kRest[digits % 9];
}

}  // namespace

// What a value of each kind leaves a column: an integer is a number too, and a
// NULL takes nothing away (it is not merged at all). Indexed by FieldKind.
constexpr unsigned char ColumnTypes::kAllowedBy[] = {
    Column::kAll,                         // Null
    Column::kInteger | Column::kNumeric,  // Integer
    Column::kDecimal | Column::kNumeric,  // Decimal
    Column::kDate,                        // Date
    Column::kTimestamp,                   // Timestamp
    Column::kBoolean,                     // Boolean
    0,                                    // Text
};

ColumnTypes::ColumnTypes(SqlSyntax syntax) : m_syntax(syntax) {}

// Narrows what `c` allows by one more value: a handful of ANDs and MAXes, since
// it runs for every field of a column that is not text yet.
inline void ColumnTypes::Merge(Column& c, const FieldClass& value, std::size_t size) {
    if (value.kind == FieldKind::Null) return;
    const bool first = c.values++ == 0;
    const FieldKind kind = value.kind;
    c.longest = std::max(c.longest, size);
    c.allowed &= kAllowedBy[static_cast<unsigned char>(kind)];
    // Branches, not ORs: the compiler would read the two flags as one word
    // just written a byte at a time, a store the processor cannot forward.
    if (value.beforeYear1000) c.beforeYear1000 = true;
    if (value.fractionEndsInZero) c.fractionEndsInZero = true;
    c.width = std::max(c.width, static_cast<unsigned char>(value.width));
    c.digits = std::max(c.digits, value.digits);
    if (first) c.scale = value.scale;
    c.sameScale = c.sameScale & (value.scale == c.scale);
    c.largestScale = std::max(c.largestScale, value.scale);
    c.text = c.allowed == 0;
}

namespace {

bool AllDigits(const char* from, const char* to) {
    for (; from != to; ++from) {
        if (static_cast<unsigned char>(*from - '0') > 9) return false;
    }
    return true;
}

}  // namespace

// The values most columns of numbers and dates are made of, taken without
// classifying them: in a column of integers so far, an unsigned integer of up
// to nine digits without a leading zero, which changes nothing but the
// counts; in a column of decimals so far, an unsigned decimal with as many
// places; in a column of dates, a date. Any other value, false: it is
// classified.
bool ColumnTypes::MergeCommon(Column& c, const char* field, std::size_t size) {
    if (c.allowed == Column::kDate && size == 10) {
        bool beforeYear1000 = false;
        if (!IsDateField(field, beforeYear1000)) return false;
        ++c.values;
        c.longest = std::max(c.longest, size);
        if (beforeYear1000) c.beforeYear1000 = true;
        return true;
    }
    if (size == 0 || static_cast<unsigned char>(field[0] - '1') > 8) return false;
    if (c.allowed == (Column::kInteger | Column::kNumeric)) {
        if (size > 9 || !AllDigits(field + 1, field + size)) return false;
        ++c.values;
        c.longest = std::max(c.longest, size);
        c.digits = std::max(c.digits, size);
        return true;
    }
    if (c.allowed == (Column::kDecimal | Column::kNumeric) && c.sameScale && size > c.scale + 1) {
        const std::size_t whole = size - c.scale - 1;
        if (field[whole] != '.' || !AllDigits(field + 1, field + whole) ||
            !AllDigits(field + whole + 1, field + size)) {
            return false;
        }
        ++c.values;
        c.longest = std::max(c.longest, size);
        c.digits = std::max(c.digits, whole);
        return true;
    }
    return false;
}

void ColumnTypes::Add(std::size_t column, const char* field, std::size_t size) {
    // Most columns of a table are text after their first values: nothing but
    // their length is read again, which keeps the whole run near the speed of
    // the conversion.
    if (column < m_columns.size() && m_columns[column].text) {
        Column& c = m_columns[column];
        c.longest = std::max(c.longest, size);
        return;
    }
    Add(column, ClassifyField(field, size), size);
}

void ColumnTypes::Fields(std::size_t firstColumn, const char* base, const std::uint32_t* tabs,
                         std::size_t count, std::size_t begin, std::size_t recordEnd) {
    if (firstColumn + count >= m_columns.size()) m_columns.resize(firstColumn + count + 1);
    // Only MariaDB's text types depend on a text column's values: their length.
    const bool lengths = m_syntax == SqlSyntax::MySql;
    Column* const columns = m_columns.data() + firstColumn;
    std::size_t start = begin;
    for (std::size_t i = 0; i <= count; ++i) {
        const std::size_t end = i < count ? tabs[i] : recordEnd;
        Column& c = columns[i];
        if (!c.text) {
            if (!MergeCommon(c, base + start, end - start)) {
                Merge(c, ClassifyField(base + start, end - start), end - start);
            }
        } else if (lengths) {
            c.longest = std::max(c.longest, end - start);
        }
        start = end + 1;
    }
}

void ColumnTypes::LongField(std::size_t column, std::uint64_t length) {
    // Too long for any number or date: text.
    Add(column, FieldClass{},
        static_cast<std::size_t>(
            std::min<std::uint64_t>(length, std::numeric_limits<std::size_t>::max())));
}

void ColumnTypes::Add(std::size_t column, const FieldClass& value, std::size_t size) {
    if (column >= m_columns.size()) m_columns.resize(column + 1);
    Merge(m_columns[column], value, size);
}

std::string ColumnTypes::TypeName(std::size_t column) const {
    if (m_syntax == SqlSyntax::PostgreSql) {
        return column < m_columns.size() ? PostgresType(m_columns[column]) : "text";
    }
    if (column < m_columns.size()) {
        std::string exact = MysqlExactType(m_columns[column]);
        if (!exact.empty()) return exact;
        return MysqlTextTypes()[column];
    }
    return "TEXT";
}

std::string ColumnTypes::PostgresType(const Column& c) const {
    if (c.values == 0) return "text";
    if (c.Allows(Column::kInteger)) {
        // integer and bigint print every value of their range as written.
        if (c.width == static_cast<unsigned char>(IntegerWidth::Int32)) return "integer";
        if (c.width == static_cast<unsigned char>(IntegerWidth::Int64)) return "bigint";
    }
    if (c.Allows(Column::kNumeric) && c.digits <= kPostgresNumericDigits &&
        c.largestScale <= kPostgresNumericScale) {
        return "numeric";
    }
    // date prints ISO (DateStyle's default) for the years 0001-9999.
    if (c.Allows(Column::kDate)) return "date";
    // timestamp prints the fraction without its trailing zeros: .5 stays, .50
    // comes back as .5 and .0 not at all; up to 6 digits.
    if (c.Allows(Column::kTimestamp) && !c.fractionEndsInZero) return "timestamp";
    // boolean prints t and f (true comes back as t).
    if (c.Allows(Column::kBoolean)) return "boolean";
    return "text";
}

std::string ColumnTypes::MysqlExactType(const Column& c) const {
    if (c.values == 0) return {};
    if (c.Allows(Column::kInteger)) {
        // INT and BIGINT out of range are clamped to their limits, silently
        // under LOAD DATA LOCAL: the range is checked here.
        if (c.width == static_cast<unsigned char>(IntegerWidth::Int32)) return "INT";
        if (c.width == static_cast<unsigned char>(IntegerWidth::Int64)) return "BIGINT";
        if (c.digits <= kMysqlDecimalDigits) return "DECIMAL(" + std::to_string(c.digits) + ",0)";
        return {};
    }
    // DECIMAL(p,s) prints every value with s decimals (1.5 as 1.50, 1 as
    // 1.00): only a column whose values all have s of them.
    if (c.Allows(Column::kDecimal) && c.sameScale && c.scale <= kMysqlDecimalScale &&
        c.digits + c.scale <= kMysqlDecimalDigits) {
        return "DECIMAL(" + std::to_string(c.digits + c.scale) + "," + std::to_string(c.scale) +
               ")";
    }
    // DATE and DATETIME print the years 1000-9999 (their documented range) as
    // written; a day that does not exist becomes 0000-00-00.
    if (c.Allows(Column::kDate) && !c.beforeYear1000) return "DATE";
    // DATETIME(f) prints exactly f fraction digits: .5 in DATETIME(2) comes
    // back as .50. A column whose values all have f of them.
    if (c.Allows(Column::kTimestamp) && !c.beforeYear1000 && c.sameScale) {
        return c.scale == 0 ? "DATETIME" : "DATETIME(" + std::to_string(c.scale) + ")";
    }
    // BOOLEAN prints 0 and 1: t and f stay text.
    return {};
}

std::vector<std::string> ColumnTypes::MysqlTextTypes() const {
    const std::size_t count = m_columns.size();
    std::vector<std::string> types(count);
    // Start from TEXT for every text column, the cheapest in the row, then make
    // the shortest ones VARCHAR(n) while the row and InnoDB's record have room.
    RowCost total{1 + (count + 7) / 8, kInnodbRecordOverhead + (count + 7) / 8};
    std::vector<std::size_t> varchars;
    for (std::size_t i = 0; i < count; ++i) {
        const Column& c = m_columns[i];
        const std::string exact = MysqlExactType(c);
        RowCost cost = kTextCost;
        if (exact.empty()) {
            types[i] = TextTypeFor(c.longest);
            if (c.values != 0 && c.longest <= kLongestVarchar) varchars.push_back(i);
        } else if (c.Allows(Column::kInteger)) {
            const std::size_t bytes = exact == "INT"      ? 4
                                      : exact == "BIGINT" ? 8
                                                          : DecimalBytes(c.digits);
            cost = {bytes, bytes};
        } else if (c.Allows(Column::kDecimal)) {
            const std::size_t bytes = DecimalBytes(c.digits) + DecimalBytes(c.scale);
            cost = {bytes, bytes};
        } else if (c.Allows(Column::kDate)) {
            cost = {3, 3};
        } else {
            cost = {5 + (c.scale + 1) / 2, 5 + (c.scale + 1) / 2};
        }
        total.row += cost.row;
        total.innodb += cost.innodb;
    }
    std::stable_sort(varchars.begin(), varchars.end(), [&](std::size_t a, std::size_t b) {
        return m_columns[a].longest < m_columns[b].longest;
    });
    for (const std::size_t i : varchars) {
        const std::size_t characters = std::max<std::size_t>(m_columns[i].longest, 1);
        const RowCost cost = VarcharCost(characters);
        const std::size_t row = total.row - kTextCost.row + cost.row;
        const std::size_t innodb = total.innodb - kTextCost.innodb + cost.innodb;
        // A change that makes the row no larger is always taken.
        if ((row > kRowBudget && row > total.row) ||
            (innodb > kInnodbBudget && innodb > total.innodb)) {
            continue;
        }
        total = {row, innodb};
        types[i] = "VARCHAR(" + std::to_string(characters) + ")";
    }
    return types;
}
