#pragma once

#include <span>
#include <string>

#include "CommandLine.h"

// One option of kestrova's command line: the parser takes it, the usage text
// shows it, from this one description. The manual page and the bash
// completion name the same options (the tests hold them to it).
struct Option {
    const char* longName;  // "--delimiter"
    char shortName;        // 'd'; '\0' for none
    // "C" as the usage text shows it; nullptr: the option takes no value; one
    // in brackets ("[=empty]"): a value only given with "=", and optional.
    const char* valueName;
    const char* wanted;  // what a missing value should have been: "a character"
    const char* help;    // one paragraph, wrapped by the usage text
    // Applies the option and its value to `commandLine`; false, with the line
    // that says why in `error`, for a value it refuses.
    bool (*apply)(CommandLine& commandLine, const std::string& value, std::string& error);
};

// Every option, in the order the usage text lists them.
std::span<const Option> Options();

// The option's help as the usage text shows it, with what it lists from the
// engine's tables filled in.
std::string OptionHelp(const Option& option);

// How the usage text and the manual page name an option: "-d, --delimiter C".
std::string OptionLabel(const Option& option);
