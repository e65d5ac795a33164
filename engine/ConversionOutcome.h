#pragma once

#include <cstdint>
#include <string>

#include "WriteProblem.h"

// What stopped a conversion, for a host that words its messages itself.
enum class ConversionProblem {
    None,
    NoInput,
    CannotOpenInput,
    CannotReadInput,
    CannotOpenOutput,
    OutputIsInput,
    CannotWriteOutput,
    KernelRefused,
    UnclosedQuote,
};

// How a conversion ended, worded for the person who started it.
struct ConversionOutcome {
    bool completed = false;  // the whole input was converted and written
    std::string caption;     // of the one box the run shows
    std::string text;        // of that box
    std::string problem;     // one sentence naming the file and the reason; empty when completed

    ConversionProblem kind = ConversionProblem::None;
    std::string file;             // the file the problem is about
    std::string input;            // with OutputIsInput: the input that `file` turned out to be
    std::string reason;           // the system's words for the cause, where it gave some
    bool recordsWritten = false;  // some records reached the output before the problem
    std::uint64_t line = 0;       // with UnclosedQuote: the line on which the field began
};

ConversionOutcome Completed();
ConversionOutcome NoInputGiven();
ConversionOutcome CannotOpenInput(const std::string& path, const std::string& reason);
ConversionOutcome CannotReadInput(const std::string& path, const std::string& reason,
                                  bool recordsWritten);
// The output file at `path` is the input at `inputPath`; nothing was written.
ConversionOutcome OutputIsInput(const std::string& path, const std::string& inputPath);
ConversionOutcome CannotWriteOutput(const std::string& path, const std::string& reason);
// The input at `path` ended inside a quoted field that began on `line`.
ConversionOutcome UnclosedQuote(const std::string& path, std::uint64_t line);
// What stopped the writing to the output file at `path`.
ConversionOutcome WriteFailure(const WriteProblem& problem, const std::string& path);
// KESTROVA_KERNEL names a conversion kernel that this process will not use.
ConversionOutcome KernelRefused(const std::string& problem);
