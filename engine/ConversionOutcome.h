#pragma once

#include <cstdint>
#include <string>

#include "WriteProblem.h"

// How a conversion ended, worded for the person who started it.
struct ConversionOutcome {
    bool completed = false;  // the whole input was converted and written
    std::string caption;     // of the one box the run shows
    std::string text;        // of that box
    std::string problem;     // one sentence naming the file and the reason; empty when completed
};

ConversionOutcome Completed();
ConversionOutcome NoInputGiven();
ConversionOutcome CannotOpenInput(const std::string& path, const std::string& reason);
ConversionOutcome CannotReadInput(const std::string& path, const std::string& reason);
// The input at `path` ended inside a quoted field that began on `line`.
ConversionOutcome UnclosedQuote(const std::string& path, std::uint64_t line);
// What stopped the writing to the output file at `path`.
ConversionOutcome WriteFailure(const WriteProblem& problem, const std::string& path);
// KESTROVA_KERNEL names a conversion kernel that this process will not use.
ConversionOutcome KernelRefused(const std::string& problem);
