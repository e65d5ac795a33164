#include <algorithm>

#include "ColumnNames.h"
#include "SchemaScript.h"
#include "TableDefinition.h"

namespace {

struct Encoding {
    unsigned codePage;
    const char* name;
};

// PostgreSQL's client encodings for Windows code pages. US-ASCII is read as
// UTF8, which refuses a byte above 0x7F rather than guessing at it.
constexpr Encoding kEncodings[] = {
    {866, "WIN866"},       {874, "WIN874"},       {932, "SJIS"},         {936, "GBK"},
    {949, "UHC"},          {950, "BIG5"},         {1250, "WIN1250"},     {1251, "WIN1251"},
    {1252, "WIN1252"},     {1253, "WIN1253"},     {1254, "WIN1254"},     {1255, "WIN1255"},
    {1256, "WIN1256"},     {1257, "WIN1257"},     {1258, "WIN1258"},     {1361, "JOHAB"},
    {20127, "UTF8"},       {20866, "KOI8R"},      {21866, "KOI8U"},      {28591, "LATIN1"},
    {28592, "LATIN2"},     {28593, "LATIN3"},     {28594, "LATIN4"},     {28595, "ISO_8859_5"},
    {28596, "ISO_8859_6"}, {28597, "ISO_8859_7"}, {28598, "ISO_8859_8"}, {28599, "LATIN5"},
    {28603, "LATIN7"},     {28605, "LATIN9"},     {54936, "GB18030"},    {65001, "UTF8"},
};

// A string of psql's \copy: a quote is written twice, a backslash is no
// escape there.
std::string CopyString(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

}  // namespace

const char* PostgresEncoding(unsigned codePage) {
    const auto* found = std::find_if(std::begin(kEncodings), std::end(kEncodings),
                                     [&](const Encoding& e) { return e.codePage == codePage; });
    return found == std::end(kEncodings) ? nullptr : found->name;
}

std::string PostgresScript(const TableLoad& load) {
    const std::string table = QuotedIdentifier(load.table, SqlSyntax::PostgreSql, load.codePage);
    const char* const encoding = PostgresEncoding(load.codePage);

    std::string script =
        "-- Creates the table and loads the converted file into it: psql -f THIS_FILE.\n"
        "-- It stops at the first error; a load that fails leaves no table.\n"
        "\\set ON_ERROR_STOP on\n";
    script += "SET client_encoding TO '" + std::string(encoding ? encoding : "UTF8") + "';\n";
    script += "BEGIN;\n" + CreateTableStatement(load, table) + ";\n";
    // The text format reads either line end; HEADER skips the header line.
    script += "\\copy " + table + " FROM " + CopyString(load.dataPath) + " WITH (FORMAT text" +
              (load.headerLine ? ", HEADER true" : "") + ")\nCOMMIT;\n";
    return script;
}
