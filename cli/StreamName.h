#pragma once

#include <string>

// Whether `path` names a stream rather than a file of the user's: standard
// input ("-"), or a name in /dev or /proc, as /dev/stdin and the /dev/fd/63
// of a shell's <(...) are. Such a name says nothing of what it holds, and
// is gone once the run ends: no output, rejects file or table is named
// after it.
bool NamesAStream(const std::string& path);
