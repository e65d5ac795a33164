#pragma once

#include <string>

// What kestrova says of a code page, from what CodePageRegistry knows of it.

// A code page's name for people, with its number: "Shift_JIS (932)",
// "Windows Cyrillic (1251)", "UTF-16LE (1200)"; "code page N" for one
// without a name.
std::string CodePageName(unsigned number);

// For a code page kestrova cannot read (UTF-16, UTF-32, UTF-7, EBCDIC,
// ISO-2022, HZ: in them a comma is not always the byte 0x2C), the line that
// refuses it, saying what it is and how to make the file readable; otherwise "".
std::string UnreadableCodePage(unsigned number);

// For a code page that --to-utf8 has no table for, the line that refuses it,
// with the iconv command that converts such a file where iconv knows the page.
std::string ToUtf8Refusal(unsigned number);
