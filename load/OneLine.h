#pragma once

#include <string>

// A message of a server or library as one line: its line breaks and the tabs
// and spaces around them become "; ", and it ends without a break or a period.
std::string OneLine(const std::string& message);
