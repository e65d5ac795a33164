#include <gtest/gtest.h>

#include <string>

#include "InputSniff.h"
#include "SniffReport.h"

namespace {

// The command --sniff ends with, for a whole input as each kind of export writes it.
TEST(LoadCommandTest, ReadsNullsWhereTheFileTellsThemFromEmptyStrings) {
    const struct {
        const char* what;
        std::string text;
        std::string command;
    } cases[] = {
        {"PostgreSQL's CSV: NULL bare and empty, the empty string \"\"",
         "id,name,note\n1,,\"\"\n2,\"a,b\",x\n3,\"\",\n",
         "kestrova --output 'x.tab' --quoted-fields --nulls --skip-header --codepage 65001 "
         "'x.csv'"},
        {"MySQL's: NULL as \\N, quotes escaped",
         "1,\"say \\\"hi\\\"\",\\N\n2,\"\",x\n3,\\N,\"C:\\\\\"\n",
         "kestrova --output 'x.tab' --quoted-fields --escape '\\' --nulls --codepage 65001 "
         "'x.csv'"},
        {"MySQL's, doubled quotes", "1;\"a\";\\N\r\n2;\"b\"\"\";c\r\n3;x;y\r\n",
         "kestrova --output 'x.tab' --delimiter ';' --quoted-fields --nulls --codepage 65001 "
         "'x.csv'"},
        {"a spreadsheet's: empty cells bare, no \"\"", "id,name\r\n1,\r\n2,\"a,b\"\r\n3,x\r\n",
         "kestrova --output 'x.tab' --quoted-fields --skip-header --codepage 65001 'x.csv'"},
        {"every field quoted, no NULL", "\"id\",\"name\"\n\"1\",\"\"\n\"2\",\"x\"\n",
         "kestrova --output 'x.tab' --quoted-fields --skip-header --codepage 65001 'x.csv'"},
        {"a spreadsheet's, with the text \\N: empty cells bare, no \"\"",
         "id,code,note\r\n1,\\N,x\r\n2,,\r\n3,007,\"a,b\"\r\n",
         "kestrova --output 'x.tab' --quoted-fields --skip-header --codepage 65001 'x.csv'"},
        {"\\N in quotes is text", "1,\"\\N\"\n2,\"x\"\n3,y\n",
         "kestrova --output 'x.tab' --quoted-fields --codepage 65001 'x.csv'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommandText(LoadCommand("x.csv", SniffInput(c.text, true))), c.command);
    }
}

// Lines to leave out and quotes not read, where the sniff sets them, are in the command.
TEST(LoadCommandTest, NamesTheLinesToLeaveOutAndQuotesNotRead) {
    CommandLine command = LoadCommand("x.csv", SniffInput("id,name\n1,x\n2,y\n", true));
    command.inputFormat.skipLines = 3;
    EXPECT_EQ(CommandText(command),
              "kestrova --output 'x.tab' --quoted-fields --skip-lines 3 --skip-header --codepage "
              "65001 'x.csv'");
    command.inputFormat.quotes = false;
    EXPECT_EQ(CommandText(command),
              "kestrova --output 'x.tab' --quoted-fields --quote none --skip-lines 3 --skip-header "
              "--codepage 65001 'x.csv'");
}

// The report's line on NULLs says what the command does with them, and why.
TEST(LoadCommandTest, TheReportSaysHowNullsAreRead) {
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {"id,note\n1,\"\"\n2,\n",
         "  NULLs       1 empty field without quotes beside 1 \"\" in quotes: NULL and the empty "
         "string (--nulls)\n"},
        {"1,\\N\n2,\"x\"\n", "  NULLs       \\N without quotes in 1 field: NULL (--nulls)\n"},
        {"id,code,note\r\n1,\\N,x\r\n2,,\r\n",
         "  NULLs       \\N without quotes in 1 field beside 2 empty fields without quotes and no "
         "\"\": empty fields are empty strings here, and \\N is taken as text, as written\n"},
        {"id,note\r\n1,\r\n2,x\r\n",
         "  NULLs       1 empty field, none in quotes: taken as empty strings, as written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SniffedInput sniffed = SniffInput(c.text, true);
        const std::string report =
            SniffReport("x.csv", sniffed, InputSurvey{}, LoadCommand("x.csv", sniffed));
        EXPECT_NE(report.find("\n" + c.line), std::string::npos) << report;
    }
}

}  // namespace
