#pragma once

#include <string>

// A new name for a working table: kestrova_load_ and 16 hex digits, random,
// whose digits are also the key of the session lock that holds it, so that a
// later load can tell a table whose load ended without dropping it.
std::string NewWorkTableName();
