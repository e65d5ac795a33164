#include <algorithm>

#include "CodePageCharacters.h"
#include "ColumnNames.h"
#include "SchemaScript.h"
#include "TableDefinition.h"

namespace {

struct CharacterSet {
    unsigned codePage;
    const char* name;
};

// MariaDB's character sets for Windows code pages. Its latin1 is code page
// 1252; where its set differs from the code page (greek from 1253, latin5
// from 1254, euckr from 949, tis620 from 874) there is none.
constexpr CharacterSet kCharacterSets[] = {
    {850, "cp850"},     {852, "cp852"},   {866, "cp866"},    {932, "cp932"},    {936, "gbk"},
    {950, "big5"},      {1250, "cp1250"}, {1251, "cp1251"},  {1252, "latin1"},  {1256, "cp1256"},
    {1257, "cp1257"},   {20127, "ascii"}, {20866, "koi8r"},  {21866, "koi8u"},  {28591, "latin1"},
    {28592, "latin2"},  {28597, "greek"}, {28598, "hebrew"}, {28599, "latin5"}, {28603, "latin7"},
    {65001, "utf8mb4"},
};

// A string literal: backslash and quote escaped with a backslash, except a
// byte of a double-byte character, which the server reads as part of it.
std::string StringLiteral(const std::string& text, unsigned codePage) {
    const CodePageCharacters reader(codePage);
    std::string quoted = "'";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t size = reader.Next(text.data() + i, text.size() - i).size;
        if (size == 1 && (text[i] == '\\' || text[i] == '\'')) quoted += '\\';
        quoted.append(text, i, size);
        i += size;
    }
    return quoted + "'";
}

}  // namespace

const char* MariadbCharacterSet(unsigned codePage) {
    const auto* found = std::find_if(std::begin(kCharacterSets), std::end(kCharacterSets),
                                     [&](const CharacterSet& c) { return c.codePage == codePage; });
    return found == std::end(kCharacterSets) ? nullptr : found->name;
}

std::string MysqlScript(const TableLoad& load) {
    const std::string table = QuotedIdentifier(load.table, SqlSyntax::MySql, load.codePage);
    const char* const found = MariadbCharacterSet(load.codePage);
    const std::string characterSet = found ? found : "utf8mb4";

    std::string script =
        "-- Creates the table and loads the converted file into it:\n"
        "-- mariadb --local-infile=1 DATABASE < THIS_FILE\n";
    // \C has the client read the rest of this file in the character set too:
    // otherwise the second byte 0x5C of a character of code page 932 is taken
    // for a backslash before the statement reaches the server.
    script += "\\C " + characterSet + "\nSET NAMES " + characterSet + ";\n";
    // The strings below escape with backslashes, as they do unless the
    // session says otherwise.
    script += "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '');\n";
    script += CreateTableStatement(load, table) + ";\n";
    script +=
        "LOAD DATA LOCAL INFILE " + StringLiteral(load.dataPath, load.codePage) + " INTO TABLE " +
        table + " CHARACTER SET " + characterSet +
        "\n  FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY '\\\\'\n  LINES TERMINATED BY " +
        (load.lfOnly ? "'\\n'" : "'\\r\\n'") + (load.headerLine ? "\n  IGNORE 1 LINES" : "") +
        ";\n";
    return script;
}
