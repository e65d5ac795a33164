#pragma once

#include <string>
#include <string_view>

// A file name as a message shows it: between single quotes, the way a shell
// reads it back, with control characters written as $'\n' or $'\033' so that
// a strange name can neither split the message nor reach the terminal raw.
// "it's" gives "it's", "it's $5" gives 'it'\''s $5', "a<LF>b" gives 'a'$'\n''b'.
std::string QuotedName(std::string_view name);
