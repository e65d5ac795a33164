#include "SchemaScript.h"

#include "CodePageCharacters.h"

namespace {

// Whether `text` is whole characters of the code page: then both clients,
// which read the script in it, find the quote that ends it where it ends.
bool WholeCharacters(const std::string& text, unsigned codePage) {
    const CodePageCharacters reader(codePage);
    for (std::size_t i = 0; i < text.size();) {
        const CodePageCharacter c = reader.Next(text.data() + i, text.size() - i);
        if (!c.text || (c.known && c.codePoint == 0)) return false;
        i += c.size;
    }
    return true;
}

}  // namespace

const char* ScriptProblem(const TableLoad& load) {
    const bool postgres = load.syntax == SqlSyntax::PostgreSql;
    if (postgres ? !PostgresEncoding(load.codePage) : !MariadbCharacterSet(load.codePage)) {
        return postgres ? "PostgreSQL has no encoding for the text of this code page"
                        : "MariaDB has no character set for the text of this code page";
    }
    if (load.table.empty()) return "the table name is empty";
    if (!WholeCharacters(load.table, load.codePage)) {
        return "the table name is not text in the code page of the output";
    }
    if (!WholeCharacters(load.dataPath, load.codePage)) {
        return "the output's path is not text in the code page of the output";
    }
    // psql reads \copy, table and path included, up to the end of its line.
    if (postgres && (load.table.find_first_of("\r\n") != std::string::npos ||
                     load.dataPath.find_first_of("\r\n") != std::string::npos)) {
        return "psql's \\copy cannot name a table or file with a line break in its name";
    }
    return nullptr;
}

std::string SchemaScript(const TableLoad& load) {
    return load.syntax == SqlSyntax::PostgreSql ? PostgresScript(load) : MysqlScript(load);
}
