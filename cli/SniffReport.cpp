#include "SniffReport.h"

#include <filesystem>
#include <map>

#include "CodePageNames.h"
#include "CountText.h"
#include "FailureMessage.h"
#include "Options.h"
#include "QuotedName.h"

namespace {

// UTF-16 is read into UTF-8 through its byte-order mark, whatever the page.
bool IsUtf16(unsigned number) { return number == 1200 || number == 1201; }

// The output beside the input: its name with .tab; never the input itself.
std::string OutputBeside(const std::string& path) {
    std::filesystem::path output(path);
    output.replace_extension(".tab");
    if (output == std::filesystem::path(path)) output.replace_extension(".converted.tab");
    return output.string();
}

// Where the records that do not fit go: beside the input, "x-rejects.csv".
std::string RejectsBeside(const std::string& path) {
    if (path == "-") return "rejects.csv";
    std::filesystem::path rejects(path);
    rejects.replace_filename(rejects.stem().string() + "-rejects.csv");
    return rejects.string();
}

// One line of the report: its label in a column of its own.
std::string Line(const std::string& label, const std::string& text) {
    constexpr std::size_t kLabelWidth = 12;
    std::string line = "  " + label;
    line.append(label.size() < kLabelWidth ? kLabelWidth - label.size() : 1, ' ');
    line += text;
    line += '\n';
    return line;
}

std::string Quoting(const SniffedInput& sniffed) {
    const QuotingHabits& quoting = sniffed.quoting;
    if (quoting.quotedFields == 0) return "no field in quotes";
    std::string text = Grouped(quoting.quotedFields) + " of " +
                       CountOf(quoting.fields, "field", "fields") + " in quotes; ";
    if (sniffed.escapeUnsure) {
        text += "quotes inside them both doubled (" + Grouped(quoting.doubledQuotes) +
                ") and escaped with a backslash (" + Grouped(quoting.backslashQuotes) +
                "): cannot tell which, taken as doubled";
    } else if (sniffed.backslashEscape) {
        text += "a quote inside them escaped with a backslash (\\\"): --escape '\\'";
    } else if (quoting.doubledQuotes != 0) {
        text += "a quote inside them doubled (\"\")";
    } else {
        text += "no quote inside them";
    }
    return text;
}

std::string Nulls(const QuotingHabits& quoting) {
    if (quoting.NullMarkersUnsure()) {
        return "\\N without quotes in " + CountOf(quoting.nullMarkers, "field", "fields") +
               " beside " + CountOf(quoting.emptyFields, "empty field", "empty fields") +
               " without quotes and no \"\": empty fields are empty strings here, and \\N is "
               "taken as text, as written";
    }
    if (quoting.nullMarkers != 0) {
        return "\\N without quotes in " + CountOf(quoting.nullMarkers, "field", "fields") +
               ": NULL (--nulls)";
    }
    if (quoting.WritesNulls()) {
        return CountOf(quoting.emptyFields, "empty field", "empty fields") +
               " without quotes beside " + Grouped(quoting.quotedEmptyFields) +
               " \"\" in quotes: NULL and the empty string (--nulls)";
    }
    if (quoting.emptyFields != 0) {
        return CountOf(quoting.emptyFields, "empty field", "empty fields") +
               ", none in quotes: taken as empty strings, as written";
    }
    return "no empty field, no \\N";
}

std::string LineEndsText(const LineEndKinds& ends) {
    std::string text;
    const auto add = [&](std::uint64_t count, const char* name) {
        if (count == 0) return;
        if (!text.empty()) text += ", ";
        text += std::string(name) + " (" + Grouped(count) + ")";
    };
    add(ends.crLf, "CR LF");
    add(ends.lf, "LF");
    add(ends.cr, "CR");
    return text.empty() ? "none: one line" : text;
}

std::string FieldCounts(const InputSurvey& survey) {
    const SetAside& misfits = survey.misfits;
    const std::uint64_t fitting = survey.records - misfits.count;
    if (misfits.count == 0) {
        return survey.records == 0 ? "no record"
                                   : CountOf(survey.fields, "field", "fields") + " in every record";
    }
    std::string text =
        CountOf(survey.fields, "field", "fields") + " in " + CountOf(fitting, "record", "records");
    for (const auto& [fields, count] : misfits.byFields) {
        text += "; " + Grouped(fields) + " in " + Grouped(count);
    }
    text += misfits.places.size() == 1 ? ": line " : ": lines ";
    for (std::size_t i = 0; i < misfits.places.size(); ++i) {
        if (i != 0) text += ", ";
        text += Grouped(misfits.places[i].line) + " (" + Grouped(misfits.places[i].fields) + ")";
    }
    if (misfits.count > misfits.places.size()) text += ", ...";
    return text;
}

}  // namespace

std::string SniffReport(const std::string& path, const SniffedInput& sniffed,
                        const InputSurvey& survey, const CommandLine& command) {
    std::string report = (path == "-" ? std::string("standard input") : QuotedName(path)) + "\n";
    const CodePageVerdict& page = sniffed.codePage;
    std::string pageText;
    if (page.basis == CodePageVerdict::Basis::Undecided) {
        pageText = "cannot tell: ";
        for (std::size_t i = 0; i < page.candidates.size(); ++i) {
            pageText += (i == 0                            ? ""
                         : i + 1 == page.candidates.size() ? " or "
                                                           : ", ") +
                        CodePageName(page.candidates[i]);
        }
        pageText += " (" + page.reason + "); the command takes the first";
    } else if (page.basis == CodePageVerdict::Basis::AsciiOnly) {
        pageText = "ASCII: " + page.reason;
    } else {
        pageText = CodePageName(page.codePage) + ": " + page.reason;
    }
    report += Line("code page", pageText);
    if (!sniffed.readable) {
        report +=
            Line("", "kestrova reads UTF-16 only after a byte-order mark; nothing more is told");
        return report;
    }
    const SeparatorVerdict& separator = sniffed.separator;
    report += Line("separator", separator.decided
                                    ? SeparatorName(separator.separator) + ": " + separator.reason
                                    : "cannot tell: " + separator.reason + "; the command takes " +
                                          SeparatorName(separator.separator));
    report += Line("quoting", Quoting(sniffed));
    report += Line("NULLs", Nulls(sniffed.quoting));
    report += Line("line ends", LineEndsText(sniffed.lineEnds));
    const HeaderVerdict& header = sniffed.header;
    report += Line("header",
                   header.header
                       ? (header.sure ? "yes: " : "probably (kept as a record): ") + header.reason
                       : "no: " + header.reason);
    if (!survey.outcome.completed) {
        report += Line("records", "the reading stopped: " + FailureMessage(survey.outcome));
    } else {
        std::string records = Grouped(survey.records);
        if (command.inputFormat.header && survey.records != 0) {
            records += ", the header included";
        }
        report += Line("records", records);
        report += Line("fields", FieldCounts(survey));
        for (std::size_t c = 0; c < survey.names.size(); ++c) {
            report += Line("column " + std::to_string(c + 1),
                           survey.names[c] + " " +
                               (c < survey.types.size() ? survey.types[c] : std::string("text")));
        }
    }
    report += CommandText(command) + "\n";
    return report;
}

bool SniffUndecided(const SniffedInput& sniffed) {
    return sniffed.codePage.basis == CodePageVerdict::Basis::Undecided ||
           !sniffed.separator.decided || sniffed.escapeUnsure || !sniffed.readable;
}

void SetAsideMisfits(CommandLine& command, const std::string& path, const InputSurvey& survey) {
    if (survey.misfits.count != 0) command.rejects = RejectsBeside(path);
}

CommandLine LoadCommand(const std::string& path, const SniffedInput& sniffed) {
    CommandLine command;
    command.inputs = {path};
    if (path != "-") {
        command.output = OutputBeside(path);
        command.outputGiven = true;
    }
    // The input's format as told, taken as options given by hand are.
    command.inputFormat = sniffed.format;
    command.codePage = sniffed.format.codePage.Number();
    if (command.codePage == 0) command.codePage = 65001;
    if (command.inputFormat.header) command.header = HeaderPolicy::Skip;
    // The file tells NULL from the empty string: the report says so, and the load keeps it.
    command.outputFormat.nulls = sniffed.quoting.WritesNulls();
    command.toUtf8 = command.codePage != 65001 || IsUtf16(sniffed.codePage.codePage);
    return command;
}

std::string CommandText(const CommandLine& command) {
    std::map<std::string, std::string> given;  // option: value, "" for none
    if (command.outputGiven) given["--output"] = QuotedName(command.output);
    if (command.inputFormat.separator != ',') {
        given["--delimiter"] = command.inputFormat.separator == '\t'
                                   ? "tab"
                                   : QuotedName(std::string(1, command.inputFormat.separator));
    }
    if (command.inputFormat.Quoted()) given["--quoted-fields"];
    if (command.outputFormat.nulls) given["--nulls"];
    if (command.inputFormat.escape != 0 && command.inputFormat.escape != '"') {
        given["--escape"] = QuotedName(std::string(1, command.inputFormat.escape));
    }
    if (command.inputFormat.header && command.header == HeaderPolicy::Skip) given["--skip-header"];
    if (command.inputFormat.header && command.header == HeaderPolicy::Once) given["--header-once"];
    if (command.codePage != 0) given["--codepage"] = std::to_string(command.codePage);
    if (command.toUtf8) given["--to-utf8"];
    if (!command.load.empty()) given["--load"] = QuotedName(command.load);
    if (!command.table.empty()) given["--table"] = QuotedName(command.table);
    if (!command.rejects.empty()) given["--rejects"] = QuotedName(command.rejects);
    std::string text = "kestrova";
    for (const Option& option : Options()) {
        const auto found = given.find(option.longName);
        if (found == given.end()) continue;
        text += ' ';
        text += option.longName;
        if (!found->second.empty()) text += ' ' + found->second;
    }
    // A file whose name begins with '-' is no option.
    for (const std::string& input : command.inputs) {
        if (input.size() > 1 && input[0] == '-') {
            text += " --";
            break;
        }
    }
    for (const std::string& input : command.inputs) {
        text += ' ';
        text += input == "-" ? "-" : QuotedName(input);
    }
    return text;
}
