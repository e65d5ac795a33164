#pragma once

#include <string>

// The table name made from a file name's stem (UTF-8) when none is given: one
// a user can type unquoted in PostgreSQL and MariaDB alike. ASCII letters in
// lower case, digits and '_'; a Latin letter with a mark is its letter
// without it (é e, ß ss, Ł l); any other character is '_', a run of them one,
// none at either end; a name that does not begin with a letter begins with
// "t_" ("t" where nothing is left); at most 63 characters; a reserved word of
// either database ends in '_'. `congress-terms` is congress_terms, `2024`
// t_2024, `select` select_, `Größe (neu)` grosse_neu.
std::string PlainTableName(const std::string& stem);
