#pragma once

#include <string>
#include <string_view>

// Whether `number` names a Windows code page: the ANSI, OEM, EBCDIC, Mac,
// ISO-8859, East Asian and Unicode ones Windows knows, or 0 for the system's.
bool IsWindowsCodePage(unsigned number);

// For a code page kestrova cannot read (UTF-16, UTF-32, UTF-7, EBCDIC,
// ISO-2022, HZ: in them a comma is not always the byte 0x2C), the line that
// refuses it, saying what it is and how to make the file readable; otherwise "".
std::string UnreadableCodePage(unsigned number);

// For a code page that --to-utf8 has no table for, the line that refuses it,
// with the iconv command that converts such a file where iconv knows the page.
std::string ToUtf8Refusal(unsigned number);

// The Windows number of a code page named as iconv and Python name them
// (shift_jis, cp1252, windows-1251, utf-8, latin1, iso-8859-2, koi8-r, ...;
// case, '-' and '_' do not matter), or 0 for a name it does not know.
unsigned CodePageByName(std::string_view name);
