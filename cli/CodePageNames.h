#pragma once

#include <string>

// A code page's name for people, with its number: "Shift_JIS (932)",
// "Windows Cyrillic (1251)", "UTF-16LE (1200)"; "code page N" for one
// without a name here.
std::string CodePageName(unsigned number);
