#include "TableDefinition.h"

#include <algorithm>

#include "ColumnNames.h"

std::vector<TableColumn> TableColumns(const TableLoad& load) {
    const std::size_t columns =
        std::max<std::size_t>({load.types ? load.types->Columns() : 0, load.header.size(), 1});
    const std::vector<std::string> names =
        ColumnNames(load.header, columns, load.syntax, load.codePage);
    const bool postgres = load.syntax == SqlSyntax::PostgreSql;
    std::vector<TableColumn> result;
    for (std::size_t column = 0; column < columns; ++column) {
        result.push_back({names[column], load.types ? load.types->TypeName(column)
                                         : postgres ? std::string("text")
                                                    : std::string("TEXT")});
    }
    return result;
}

std::string CreateTableStatement(const TableLoad& load, const std::string& table) {
    const bool postgres = load.syntax == SqlSyntax::PostgreSql;
    const std::vector<TableColumn> columns = TableColumns(load);
    std::string statement = "CREATE TABLE " + table + " (\n";
    for (std::size_t column = 0; column < columns.size(); ++column) {
        statement += (postgres ? "    " : "  ") + columns[column].name + " " +
                     columns[column].type + (column + 1 < columns.size() ? ",\n" : "\n");
    }
    if (postgres) return statement + ")";
    const char* const found = MariadbCharacterSet(load.codePage);
    return statement + ") DEFAULT CHARSET=" + (found ? found : "utf8mb4");
}
