#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CodePageTables.h"
#include "CommandLine.h"
#include "ConversionRun.h"
#include "FailureMessage.h"
#include "JoinedConversion.h"
#include "ProgressLine.h"
#include "RecordWriter.h"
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

ConversionOptions OptionsFor(const CommandLine& commandLine, const CodePage& codePage,
                             ConversionProgress* progress) {
    ConversionOptions options{codePage, commandLine.dialect, progress};
    options.toUtf8 = commandLine.toUtf8;
    // Converted as bytes, UTF-16 and UTF-32 text would come out as garbage.
    options.refuseWideUnicode = true;
    // The header is there already when the output held bytes before the run.
    options.headerWritten =
        commandLine.dialect.header == Dialect::Header::Once &&
        OutputHoldsBytes(commandLine.output.empty() ? kDefaultOutputName : commandLine.output);
    // A person watching is told when --quoted-fields would read the input differently.
    options.noticeQuotedFields =
        !commandLine.dialect.Quoted() && !commandLine.quiet && IsTerminal(StandardStream::Error);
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
    SystemFiles systemFiles;
    StandardStreams files(systemFiles);
    std::string output = commandLine->output;
    const std::unique_ptr<ProgressLine> progress = ProgressLineFor(*commandLine);
    const ConversionOptions options = OptionsFor(*commandLine, codePage, progress.get());
    const ConversionOutcome outcome = ConvertFiles(commandLine->inputs, output, files, options);
    if (progress) progress->Clear();
    // Text altered on the way is never passed off as a faithful copy.
    for (const Replacements& replaced : outcome.replaced) Complain(ReplacementMessage(replaced));
    if (!outcome.completed) {
        Complain(FailureMessage(outcome));
        return 1;
    }
    if (!outcome.quotedFieldsIn.empty()) {
        Complain(QuotedFieldsHint(outcome.quotedFieldsIn, commandLine->dialect.separator));
    }
    return outcome.replaced.empty() ? 0 : 1;
}
