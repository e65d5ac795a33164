#pragma once

#include <string>
#include <vector>

#include "SchemaScript.h"

// One column of the table that a --schema script and --load create.
struct TableColumn {
    std::string name;  // a quoted identifier of the load's syntax
    std::string type;  // "integer", "VARCHAR(12)", ...
};

// The columns of the table `load` describes, in order: at least one, as many
// as the widest of the types and the header.
std::vector<TableColumn> TableColumns(const TableLoad& load);

// The statement that creates that table under the name `table` (a quoted
// identifier), without a closing semicolon; the same text in the script and
// in a load, so that both make the same table.
std::string CreateTableStatement(const TableLoad& load, const std::string& table);
