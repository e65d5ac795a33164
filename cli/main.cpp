#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CodePageTables.h"
#include "CommandLine.h"
#include "ConversionRun.h"
#include "FailureMessage.h"
#include "JoinedConversion.h"
#include "ProgressLine.h"
#include "RecordWriter.h"
#include "SchemaScript.h"
#include "StandardStreams.h"
#include "SystemCodePage.h"
#include "SystemFiles.h"
#include "Terminal.h"

#ifdef _WIN32
// The Command Prompt hands wildcards over as they were typed: the run-time
// library expands them, as a Unix shell would (kestrova -o all.tab 2024-*.csv).
extern "C" {
int _dowildcard = -1;
}
#endif

namespace {

void Complain(const std::string& line) { std::fprintf(stderr, "kestrova: %s\n", line.c_str()); }

// Prints `text` on standard output; a write that failed (a full disk, a closed
// pipe or stream) is reported, since the text never arrived.
int Show(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    Complain("cannot write to standard output: " +
             std::string(errno != 0 ? std::strerror(errno) : "write failed"));
    return 1;
}

// Prints a mistake in the command line that only the files or the code page
// show, as ParseCommandLine prints the others.
int Refuse(const std::string& line) {
    Complain(line);
    std::fputs("Try 'kestrova --help' for more information.\n", stderr);
    return 2;
}

// The --schema script's request: the table's name, by default OUTPUT's file
// name without its folder and extension, and OUTPUT's full path.
SchemaRequest SchemaFor(const CommandLine& commandLine) {
    const std::filesystem::path output(commandLine.output.empty() ? kDefaultOutputName
                                                                  : commandLine.output);
    SchemaRequest request;
    request.path = commandLine.schema;
    request.syntax = commandLine.sql;
    request.table = commandLine.table.empty() ? output.stem().string() : commandLine.table;
    std::error_code ignored;
    request.dataPath = std::filesystem::absolute(output, ignored).string();
    if (request.dataPath.empty()) request.dataPath = output.string();
    return request;
}

// What keeps a --schema script from loading the output (the written text's
// encoding, the table's name, the output's path), or "".
std::string SchemaProblem(const CommandLine& commandLine, const CodePage& codePage) {
    const unsigned written = commandLine.toUtf8 ? 65001 : codePage.Number();
    if (commandLine.sql == SqlSyntax::MySql && MariadbCharacterSet(written) == nullptr) {
        return "--schema --sql mysql: MariaDB and MySQL have no character set for code page " +
               std::to_string(written) + "; give --to-utf8 to write UTF-8 (utf8mb4)";
    }
    if (commandLine.sql == SqlSyntax::PostgreSql && PostgresEncoding(written) == nullptr) {
        return "--schema: PostgreSQL has no client encoding for code page " +
               std::to_string(written) + "; give --to-utf8 to write UTF-8";
    }
    const SchemaRequest request = SchemaFor(commandLine);
    TableLoad load;
    load.syntax = commandLine.sql;
    load.table = request.table;
    load.codePage = written;
    load.dataPath = request.dataPath;
    if (const char* problem = ScriptProblem(load)) {
        return std::string("--schema: ") + problem +
               (commandLine.table.empty() ? "; give --table NAME" : "");
    }
    return "";
}

ConversionOptions OptionsFor(const CommandLine& commandLine, const CodePage& codePage,
                             ConversionProgress* progress) {
    ConversionOptions options;
    options.codePage = codePage;
    options.dialect = commandLine.dialect;
    options.progress = progress;
    options.toUtf8 = commandLine.toUtf8;
    // Converted as bytes, UTF-16 and UTF-32 text would come out as garbage.
    options.refuseWideUnicode = true;
    // The header is there already when the output held bytes before the run.
    options.headerWritten =
        commandLine.dialect.header == Dialect::Header::Once && !commandLine.replace &&
        OutputHoldsBytes(commandLine.output.empty() ? kDefaultOutputName : commandLine.output);
    // Whoever reads standard error, a person or a script's log, is told when
    // --quoted-fields would read the input differently.
    options.noticeQuotedFields = !commandLine.dialect.Quoted() && !commandLine.quiet;
    options.emptyQuotedNulls = commandLine.emptyQuotedNulls;
    options.replace = commandLine.replace;
    options.rejectsPath = commandLine.rejects;
    options.rejectsHeldBytes =
        !commandLine.rejects.empty() && OutputHoldsBytes(commandLine.rejects);
    options.checkFields = !commandLine.schema.empty() || !commandLine.rejects.empty();
    if (!commandLine.schema.empty()) {
        options.schema = SchemaFor(commandLine);
        // PostgreSQL's text holds no NUL byte.
        options.refuseNul = commandLine.sql == SqlSyntax::PostgreSql;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                              error, IsTerminal(StandardStream::Input));
    if (!commandLine) {
        Complain(error);
        std::fputs("Try 'kestrova --help' for more information.\n", stderr);
        return 2;
    }
    switch (commandLine->action) {
        case CommandLine::Action::ShowHelp:
            return Show(Usage());
        case CommandLine::Action::ShowVersion:
            return Show("kestrova " KESTROVA_VERSION "\n");
        case CommandLine::Action::Convert:
            break;
    }

    if (commandLine->output == "-" && !StandardOutputIsOpen()) {
        Complain("standard output is not open");
        return 1;
    }
    const CodePage codePage =
        commandLine->codePage == 0 ? SystemCodePage() : CodePage::FromNumber(commandLine->codePage);
    if (commandLine->toUtf8 && !ReadsIntoUtf8(codePage.Number())) {
        Complain(
            "--to-utf8 cannot tell the input's code page: the system's (the locale's character "
            "set) is not one it reads; give --codepage N");
        std::fputs("Try 'kestrova --help' for more information.\n", stderr);
        return 2;
    }
    if (!commandLine->schema.empty()) {
        const std::string problem = SchemaProblem(*commandLine, codePage);
        if (!problem.empty()) return Refuse(problem);
        const std::string& output = commandLine->output;
        if (!commandLine->replace &&
            OutputHoldsBytes(output.empty() ? kDefaultOutputName : output)) {
            return Refuse("--schema describes the records of this run, and " +
                          OutputName(output.empty() ? kDefaultOutputName : output) +
                          " holds records already: give --replace, or a new OUTPUT");
        }
    }
    SystemFiles systemFiles;
    StandardStreams files(systemFiles);
    std::string output = commandLine->output;
    const std::unique_ptr<ProgressLine> progress = ProgressLineFor(*commandLine);
    const ConversionOptions options = OptionsFor(*commandLine, codePage, progress.get());
    const ConversionOutcome outcome = ConvertFiles(commandLine->inputs, output, files, options);
    if (progress) progress->Clear();
    // Text altered on the way is never passed off as a faithful copy.
    for (const Replacements& replaced : outcome.replaced) Complain(ReplacementMessage(replaced));
    // Records left out of the output are never left out in silence; where
    // their file failed, the failure says so instead.
    const bool rejectsFailed = !outcome.completed && outcome.file == outcome.rejectsPath;
    for (const SetAside& setAside : outcome.setAside) {
        if (outcome.kind != ConversionProblem::Misfit && !rejectsFailed) {
            Complain(SetAsideMessage(setAside, outcome.rejectsPath));
        }
    }
    if (!outcome.completed) {
        Complain(FailureMessage(outcome));
        return 1;
    }
    if (!outcome.quotedFieldsIn.empty()) {
        Complain(QuotedFieldsHint(outcome.quotedFieldsIn, commandLine->dialect.separator));
    }
    return outcome.replaced.empty() && outcome.setAside.empty() ? 0 : 1;
}
