#pragma once

// The database a schema script is written for.
enum class SqlSyntax : unsigned char { PostgreSql, MySql };
