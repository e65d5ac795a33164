#include <gtest/gtest.h>

#include <string>

#include "FailureMessage.h"
#include "QuotedName.h"

namespace {

TEST(QuotedNameTest, QuotesAsAShellReadsItBack) {
    const struct {
        std::string name;
        std::string quoted;
    } cases[] = {
        {"in.csv", "'in.csv'"},
        {"", "''"},
        {"with space.csv", "'with space.csv'"},
        {"it's", "\"it's\""},
        {"'", "\"'\""},
        {"it's $5", "'it'\\''s $5'"},
        {"it's\n", "'it'\\''s'$'\\n'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"\n", "''$'\\n'"},
        {"end\r", "'end'$'\\r'"},
        {"\x1B[31mred", "''$'\\033''[31mred'"},
        {"bell\a\x7F", "'bell'$'\\a'$'\\177'"},
        {"\xC2\x9B"
         "2J",
         "''$'\\302\\233''2J'"},                   // a C1 control written in UTF-8
        {"caf\xC3\xA9.csv", "'caf\xC3\xA9.csv'"},  // other UTF-8 stays readable
        {"\x83\x5C.csv", "'\x83\x5C.csv'"},        // and so do double-byte names
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedName(c.name), c.quoted) << c.quoted;
}

ConversionOutcome Outcome(ConversionProblem kind, const std::string& file,
                          const std::string& reason = "", bool recordsWritten = false,
                          const std::string& input = "") {
    ConversionOutcome outcome;
    outcome.kind = kind;
    outcome.file = file;
    outcome.reason = reason;
    outcome.recordsWritten = recordsWritten;
    outcome.input = input;
    return outcome;
}

TEST(FailureMessageTest, NamesTheFileTheStreamAndTheReason) {
    using P = ConversionProblem;
    const struct {
        ConversionOutcome outcome;
        std::string line;
    } cases[] = {
        {Outcome(P::NoInput, ""), "no input file was given (- reads standard input)"},
        {Outcome(P::CannotOpenInput, "a.csv", "No such file or directory"),
         "cannot open 'a.csv' for reading: No such file or directory"},
        {Outcome(P::CannotReadInput, "-", "Bad file descriptor"),
         "cannot read standard input: Bad file descriptor"},
        {Outcome(P::CannotReadInput, "a.csv", "Input/output error", true),
         "cannot read 'a.csv': Input/output error; the records before the failure were written"},
        {Outcome(P::CannotOpenOutput, "out.tab", "Permission denied"),
         "cannot open 'out.tab' for appending: Permission denied"},
        {Outcome(P::CannotWriteOutput, "-", "No space left on device"),
         "cannot write to standard output: No space left on device"},
        {Outcome(P::CannotWriteOutput, "db.csv", "No space left on device"),
         "cannot write to 'db.csv': No space left on device"},
        {Outcome(P::OutputIsInput, "a.csv"),
         "cannot append to 'a.csv': it is the input file itself; nothing was written"},
        {Outcome(P::OutputIsInput, "link.csv", "", false, "a.csv"),
         "cannot append to 'link.csv': it is the input 'a.csv'; nothing was written"},
    };
    for (const auto& c : cases) EXPECT_EQ(FailureMessage(c.outcome), c.line);
}

}  // namespace
