#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeaderSniff.h"
#include "LineEndKinds.h"
#include "QuotingHabits.h"
#include "SampleRecords.h"
#include "SeparatorSniff.h"

namespace {

// Records of text the way a person writes a table: `rows` lines of
// `line`'s fields, each line made from its row number.
std::string Rows(int rows, const std::string& header, std::string (*line)(int)) {
    std::string text = header;
    for (int i = 1; i <= rows; ++i) text += line(i);
    return text;
}

struct SeparatorCase {
    const char* name;
    std::string text;
    bool decided;
    char separator;
    std::size_t fields;
    std::vector<char> candidates;  // undecided
};

TEST(SeparatorSniff, FindsTheSeparatorThatGivesSteadyFieldCounts) {
    const auto semicolonDecimals = [](int i) {
        return std::to_string(i) + " Müller;" + std::to_string(i) + ",5;x\r\n";
    };
    const auto onlyNumbers = [](int i) {
        return std::to_string(i) + ",5;" + std::to_string(i) + ",25\n";
    };
    const auto both = [](int i) { return std::to_string(i) + "a,b;c\n"; };
    const SeparatorCase cases[] = {
        {"commas",
         Rows(20, "id,name,born\n",
              [](int i) {
                  return std::to_string(i) + ",Name " + std::to_string(i) + ",2001-02-03\n";
              }),
         true,
         ',',
         3,
         {}},
        {"tabs in a file named .csv, commas in its text",
         Rows(20, "id\tname\n",
              [](int i) {
                  return std::to_string(i) + "\tDoe, J" +
                         std::string(static_cast<std::size_t>(i % 3), ',') + "\n";
              }),
         true,
         '\t',
         2,
         {}},
        {"semicolons where quoted fields hold commas and semicolons",
         Rows(20, "a;b\n", [](int i) { return std::to_string(i) + ";\"x, y; z\"\n"; }),
         true,
         ';',
         2,
         {}},
        {"pipes",
         Rows(5, "a|b|c|d\n", [](int) { return std::string("1|2|3|4\n"); }),
         true,
         '|',
         4,
         {}},
        {"decimal commas beside semicolons",
         Rows(20, "name;amount;x\r\n", semicolonDecimals),
         true,
         ';',
         3,
         {}},
        {"a quoted line break does not unsettle the count",
         Rows(20, "b,a\n", [](int i) { return std::to_string(i) + ",\"line\nbreak\"\n"; }),
         true,
         ',',
         2,
         {}},
        {"one column",
         Rows(10, "name\n", [](int i) { return std::to_string(i) + "n\n"; }),
         true,
         ',',
         1,
         {}},
        {"a text comma in one record of a semicolon file",
         Rows(20, "", [](int i) { return std::to_string(i) + ";x;12,5\n"; }) + "21;a, b;1,5\n",
         true,
         ';',
         3,
         {}},
        {"a misfit in a short sample", "id,name\n1,a\n2,b,extra\n3,c\n", true, ',', 2, {}},
        {"nothing but blank lines", "\r\n\n", true, ',', 0, {}},
        {"two steady readings", Rows(10, "", both), false, ',', 0, {',', ';'}},
        {"decimal commas and nothing else", Rows(10, "", onlyNumbers), false, ',', 0, {',', ';'}},
        {"no steady reading", "a,b\nc,d,e\nf;g\nh\n1,2,3,4,5\nx|y\n", false, ',', 0, {}},
    };
    for (const SeparatorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SeparatorVerdict verdict = SniffSeparator(c.text, true, CodePage());
        EXPECT_EQ(verdict.decided, c.decided) << verdict.reason;
        if (c.decided) {
            EXPECT_EQ(verdict.separator, c.separator) << verdict.reason;
            EXPECT_EQ(verdict.fields, c.fields);
        } else {
            for (const char candidate : c.candidates) {
                EXPECT_NE(
                    std::find(verdict.candidates.begin(), verdict.candidates.end(), candidate),
                    verdict.candidates.end())
                    << SeparatorName(candidate) << " in " << verdict.reason;
            }
        }
    }
}

TEST(SeparatorSniff, LeavesOutTheRecordThatTheSampleCut) {
    // Cut inside the last record's quoted field: it would read as one field.
    const std::string text =
        Rows(10, "", [](int i) { return std::to_string(i) + ",\"a, b\",c\n"; }) + "11,\"a, b";
    const SeparatorVerdict verdict = SniffSeparator(text, false, CodePage());
    EXPECT_TRUE(verdict.decided);
    EXPECT_EQ(verdict.records, 10u);
    EXPECT_EQ(verdict.steady, 10u);
    // Whole, the input ends inside quotes: no reading is steady.
    EXPECT_FALSE(SniffSeparator(text, true, CodePage()).decided);
}

TEST(SeparatorSniff, ReadsDoubleByteTextByItsCharacters) {
    // Shift_JIS: 0x95 0x7C is one character whose second byte is '|'.
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\x95\x7C,\x95\x7C\x95\x7C\n";
    EXPECT_EQ(SniffSeparator(text, true, CodePage::FromNumber(932)).separator, ',');
    EXPECT_EQ(SniffSeparator(text, true, CodePage::FromNumber(932)).fields, 2u);
}

TEST(QuotingHabits, TellsBackslashEscapesFromDoubledQuotes) {
    struct Case {
        const char* text;
        bool backslash;
        bool mixed;
        std::uint64_t quoted;
    };
    const Case cases[] = {
        {"1,\"say \\\"hi\\\"\",x\n", true, false, 1},
        {"1,\"say \"\"hi\"\"\",x\n", false, false, 1},
        {"1,\"C:\\\",x\n", false, false, 1},  // a backslash that ends the field tells nothing
        {"\"\",\"a\\\"b\",\"c\"\"d\"\n", false, true, 3},
        // JSON's \" in a field whose quotes are doubled: a backslash before "".
        {"1,\"{\"\"a\"\": \"\"x\\\"\"y\"\"}\",\"say \"\"hi\"\"\"\n", false, false, 2},
        {"1,\"\\\"\"\n2,\"say \\\"hi\\\"\"\n", true, false, 2},  // an escaped quote, then the end
        {"a,b\n", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QuotingHabits habits = CountQuotingHabits(c.text, ',', CodePage());
        EXPECT_EQ(habits.BackslashEscaped(), c.backslash);
        EXPECT_EQ(habits.Mixed(), c.mixed);
        EXPECT_EQ(habits.quotedFields, c.quoted);
    }
    // How NULLs are told from empty strings.
    const struct {
        const char* text;
        std::uint64_t empty, quotedEmpty, markers;
        bool nulls;
    } nullCases[] = {
        {"1,,\"\"\n,x,\n", 3, 1, 0, true},              // PostgreSQL's CSV
        {"1,\\N,\"\\N\"\r\n2,a,b\r\n", 0, 0, 1, true},  // \N in quotes is text
        {"1,,x\r\n\r\n,2,3\n", 2, 0, 0, false},         // a blank line is no field
        {"\"\",\"a\"\n", 0, 1, 0, false},
        // Empty strings written bare: a bare \N beside them may be text.
        {"1,\\N,\r\n2,,x\r\n", 2, 0, 1, false},
        {"1,\\N,\r\n2,\"\",x\r\n", 1, 1, 1, true},
    };
    for (const auto& c : nullCases) {
        SCOPED_TRACE(c.text);
        const QuotingHabits habits = CountQuotingHabits(c.text, ',', CodePage());
        EXPECT_EQ(habits.emptyFields, c.empty);
        EXPECT_EQ(habits.quotedEmptyFields, c.quotedEmpty);
        EXPECT_EQ(habits.nullMarkers, c.markers);
        EXPECT_EQ(habits.WritesNulls(), c.nulls);
        EXPECT_EQ(habits.NullMarkersUnsure(), c.markers != 0 && !c.nulls);
    }
    // 0x95 0x5C is a Shift_JIS character, not a backslash.
    EXPECT_EQ(
        CountQuotingHabits("\"\x95\\\"\"x\"\n", ',', CodePage::FromNumber(932)).backslashQuotes,
        0u);
}

TEST(LineEndKinds, CountsEachKindAsAPersonSeesIt) {
    const LineEndKinds ends = CountLineEndKinds("a\r\nb\nc\rd\r\n\r", true);
    EXPECT_EQ(ends.crLf, 2u);
    EXPECT_EQ(ends.lf, 1u);
    EXPECT_EQ(ends.cr, 2u);
    // A CR that ends a cut sample may be half of a CR LF.
    EXPECT_EQ(CountLineEndKinds("a\r", false).cr, 0u);
}

TEST(HeaderSniff, TellsAHeaderByItsColumnsBelow) {
    struct Case {
        const char* name;
        std::vector<std::string_view> records;
        bool header;
        bool sure;
    };
    const Case cases[] = {
        {"names over numbers and dates",
         {"id\tborn", "1\t2001-02-03", "2\t1999-12-31"},
         true,
         true},
        {"numbers over numbers", {"7\t2001-02-03", "1\t2001-02-04", "2\t1999-12-31"}, false, true},
        {"empty first field under numbers", {"\ttext", "1\tx", "2\ty"}, false, true},
        {"text names over text", {"name\tcity", "Ann\tRome", "Bob\tOslo"}, true, false},
        {"a name that comes again", {"Ann\tRome", "Ann\tOslo", "Bob\tOslo"}, false, false},
        {"some typed columns fit, some not", {"id\t5", "1\t6", "2\t7"}, false, false},
        {"one record", {"id\tname"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeaderVerdict verdict = SniffHeader(c.records);
        EXPECT_EQ(verdict.header, c.header) << verdict.reason;
        EXPECT_EQ(verdict.sure, c.sure) << verdict.reason;
        EXPECT_FALSE(verdict.reason.empty());
    }
}

}  // namespace
