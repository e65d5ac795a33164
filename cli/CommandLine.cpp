#include "CommandLine.h"

#include <algorithm>
#include <charconv>

#include "CodePageNumbers.h"
#include "QuotedName.h"

const char kUsage[] =
    "Usage: kestrova [--codepage N] [--quiet] [--quoted-fields] INPUT [OUTPUT]\n"
    "  or:  kestrova [--codepage N] [--quiet] [--quoted-fields] -o OUTPUT INPUT...\n"
    "Convert the comma-separated file INPUT into tab-delimited text: every comma\n"
    "becomes a TAB, every double quote is deleted, and every line ends with CR LF.\n"
    "With -o, convert each INPUT in the order given and append them all to OUTPUT.\n"
    "\n"
    "  INPUT             the file to read; - reads standard input (once)\n"
    "  OUTPUT            the file to append the records to, created if missing and\n"
    "                    never truncated; an empty name means db.csv; omitted or -\n"
    "                    writes to standard output\n"
    "  -o, --output OUTPUT  append every INPUT to OUTPUT; nothing is written unless\n"
    "                    every INPUT opens and none is OUTPUT itself\n"
    "  --codepage N      read the input in Windows code page N (437, 850, 932,\n"
    "                    1250 to 1258, 28591, 65001, ...); under 932, 936, 949 and\n"
    "                    950 a comma or quote inside a double-byte character is\n"
    "                    kept; 0 (the default) takes the system's code page\n"
    "  --quiet           show no progress line; without it, INPUTs of 64 MiB or\n"
    "                    more show one on standard error when that is a terminal\n"
    "  --quoted-fields   read fields as CSV does: a field in quotes keeps its\n"
    "                    commas and line breaks, \"\" in it is one quote; write\n"
    "                    what PostgreSQL's COPY and MySQL's LOAD DATA read: fields\n"
    "                    joined by TAB, a backslash, TAB, LF or CR in a field as\n"
    "                    \\\\, \\t, \\n or \\r\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when every input was converted, 1 when a file could not be\n"
    "read or written, 2 when the command line is wrong.\n"
    "\n"
    "Examples:\n"
    "  kestrova people.csv people.tab    append the records of people.csv\n"
    "  kestrova -o all.tab 2024-*.csv    append the 2024 files, one after another\n"
    "  kestrova --quoted-fields export.csv export.tab\n"
    "                                    keep quoted fields whole, for a database\n";

const char kNoInputGiven[] = "no input file was given (- reads standard input)";

namespace {

enum class Number { Valid, NotANumber, TooLarge };

Number ParseNumber(const std::string& text, unsigned& number) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return Number::NotANumber;
    }
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() ? Number::Valid : Number::TooLarge;
}

// Whether arguments[i] is the option `longName` (or `-shortName`), and its value:
// "--name=value", "--name value", "-xvalue" or "-x value".
enum class Option { Other, Given, ValueMissing };

Option OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                   const std::string& longName, char shortName, std::string& value) {
    const std::string& argument = arguments[i];
    if (argument.rfind(longName + "=", 0) == 0) {
        value = argument.substr(longName.size() + 1);
        return Option::Given;
    }
    const bool isShort =
        shortName != '\0' && argument.size() >= 2 && argument[0] == '-' && argument[1] == shortName;
    if (isShort && argument.size() > 2) {
        value = argument.substr(2);
        return Option::Given;
    }
    if (argument != longName && !isShort) return Option::Other;
    if (i + 1 == arguments.size()) return Option::ValueMissing;
    value = arguments[++i];
    return Option::Given;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
    CommandLine commandLine;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    bool outputGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string value;
        if (optionsEnded || argument == "-" || argument.rfind("-", 0) != 0) {
#ifdef _WIN32
            // Windows programs answer /? with their help.
            if (!optionsEnded && argument == "/?") {
                commandLine.action = CommandLine::Action::ShowHelp;
                return commandLine;
            }
#endif
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            commandLine.action = CommandLine::Action::ShowHelp;
            return commandLine;
        } else if (argument == "--version") {
            commandLine.action = CommandLine::Action::ShowVersion;
            return commandLine;
        } else if (argument == "--quiet") {
            commandLine.quiet = true;
        } else if (argument == "--quoted-fields") {
            commandLine.quotedFields = true;
        } else if (const Option output = OptionValue(arguments, i, "--output", 'o', value);
                   output != Option::Other) {
            if (output == Option::ValueMissing) {
                error = "--output needs a file name";
                return std::nullopt;
            }
            commandLine.output = value;
            outputGiven = true;
        } else if (const Option codePage = OptionValue(arguments, i, "--codepage", '\0', value);
                   codePage != Option::Other) {
            if (codePage == Option::ValueMissing) {
                error = "--codepage needs a number";
                return std::nullopt;
            }
            const Number number = ParseNumber(value, commandLine.codePage);
            if (number == Number::NotANumber) {
                error = "--codepage needs a number, not " + QuotedName(value);
                return std::nullopt;
            }
            if (number == Number::TooLarge || !IsWindowsCodePage(commandLine.codePage)) {
                error = QuotedName(value) + " is not a Windows code page";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + QuotedName(argument);
            return std::nullopt;
        }
    }
    if (operands.empty()) {
        error = kNoInputGiven;
        return std::nullopt;
    }
    if (outputGiven) {
        if (std::count(operands.begin(), operands.end(), "-") > 1) {
            error = "standard input (-) can be read only once";
            return std::nullopt;
        }
        commandLine.inputs = operands;
        return commandLine;
    }
    if (operands.size() > 2) {
        error =
            "too many files given: " + QuotedName(operands[2]) + " (-o OUTPUT takes many inputs)";
        return std::nullopt;
    }
    commandLine.inputs = {operands[0]};
    if (operands.size() == 2) commandLine.output = operands[1];
    return commandLine;
}
