#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FieldClassifier.h"
#include "FieldSink.h"
#include "SqlSyntax.h"

// Decides each column's SQL type from every written field of it: a type only
// where the database gives back every value of the column byte for byte,
// text otherwise.
class ColumnTypes final : public FieldSink {
public:
    explicit ColumnTypes(SqlSyntax syntax);

    void Fields(std::size_t firstColumn, const char* base, const std::uint32_t* tabs,
                std::size_t count, std::size_t begin, std::size_t end) override;
    void LongField(std::size_t column, std::uint64_t length) override;

    // One written field of column `column` (0-based) of an accepted record.
    // Columns grow as needed.
    void Add(std::size_t column, const char* field, std::size_t size);
    std::size_t Columns() const { return m_columns.size(); }
    // The column's SQL type in this syntax: "integer", "VARCHAR(12)", ... A
    // column past Columns() has seen no value: text.
    std::string TypeName(std::size_t column) const;

private:
    void Add(std::size_t column, const FieldClass& value, std::size_t size);
    struct Column;
    static void Merge(Column& column, const FieldClass& value, std::size_t size);
    static bool MergeCommon(Column& column, const char* field, std::size_t size);

    // What every non-NULL value of a column so far allows.
    struct Column {
        // The types every value so far fits, a bit each; integers and
        // decimals are both numeric. One byte, so that a value narrows them
        // with one AND.
        static constexpr unsigned char kInteger = 1, kNumeric = 2, kDecimal = 4, kDate = 8,
                                       kTimestamp = 16, kBoolean = 32, kAll = 63;
        std::uint64_t values = 0;  // not NULL
        unsigned char allowed = kAll;
        bool Allows(unsigned char type) const { return (allowed & type) != 0; }
        bool beforeYear1000 = false;
        bool fractionEndsInZero = false;
        bool sameScale = true;    // decimals, or timestamps' fraction digits
        unsigned char width = 0;  // the widest IntegerWidth
        std::size_t digits = 0;   // the most digits before a point
        std::size_t scale = 0;    // the first value's scale
        std::size_t largestScale = 0;
        std::size_t longest = 0;  // the longest value as written: bytes >= characters
        bool text = false;        // no other type is left: only the length can still matter
    };

    static const unsigned char kAllowedBy[];

    std::string PostgresType(const Column& column) const;
    // The column's type where it is not text; empty for text.
    std::string MysqlExactType(const Column& column) const;
    // The text types of every column, within MariaDB's and InnoDB's row sizes.
    std::vector<std::string> MysqlTextTypes() const;

    SqlSyntax m_syntax;
    std::vector<Column> m_columns;
};
