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
        {"\\N in quotes is text", "1,\"\\N\"\n2,\"x\"\n3,y\n",
         "kestrova --output 'x.tab' --quoted-fields --codepage 65001 'x.csv'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommandText(LoadCommand("x.csv", SniffInput(c.text, true))), c.command);
    }
}

}  // namespace
