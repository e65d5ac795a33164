#pragma once

// Whether `number` names a Windows code page: the ANSI, OEM, EBCDIC, Mac,
// ISO-8859, East Asian and Unicode ones Windows knows, or 0 for the system's.
bool IsWindowsCodePage(unsigned number);
