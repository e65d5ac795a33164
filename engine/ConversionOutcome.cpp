#include "ConversionOutcome.h"

namespace {

const char kDone[] = "Done";
const char kErrorReading[] = "Error Reading File";
const char kErrorWriting[] = "Error Writing File";
const char kErrorConverting[] = "Error Converting File";
// The first line of every box about the output file.
const char kSaveToFile[] = "Save to File";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

ConversionOutcome ReadingFailure(std::string problem) {
    return {false, kErrorReading, problem, problem};
}

ConversionOutcome WritingFailure(std::string problem) {
    return {false, kErrorWriting, std::string(kSaveToFile) + "\n\n" + problem, problem};
}

}  // namespace

ConversionOutcome Completed() { return {true, kDone, kDone, ""}; }

ConversionOutcome NoInputGiven() { return ReadingFailure("No input file was given."); }

ConversionOutcome CannotOpenInput(const std::string& path, const std::string& reason) {
    return ReadingFailure("Cannot open " + Quoted(path) + " for reading: " + reason + ".");
}

ConversionOutcome CannotReadInput(const std::string& path, const std::string& reason) {
    return ReadingFailure("Cannot read " + Quoted(path) + ": " + reason +
                          ". The records before the failure were written.");
}

ConversionOutcome UnclosedQuote(const std::string& path, std::uint64_t line) {
    return ReadingFailure(Quoted(path) + " ends inside the quoted field that begins on line " +
                          std::to_string(line) + "; its record was written as read.");
}

ConversionOutcome WriteFailure(const WriteProblem& problem, const std::string& path) {
    switch (problem.kind) {
        case WriteProblem::Kind::CannotOpen:
            return WritingFailure("Cannot open " + Quoted(path) +
                                  " for appending: " + problem.reason + ".");
        case WriteProblem::Kind::SameFileAsInput:
            return WritingFailure("The output file " + Quoted(path) +
                                  " is the input file itself. Nothing was written; choose "
                                  "another output file.");
        case WriteProblem::Kind::CannotWrite:
        case WriteProblem::Kind::None:
            break;
    }
    return WritingFailure("Cannot write to " + Quoted(path) + ": " + problem.reason + ".");
}

ConversionOutcome KernelRefused(const std::string& problem) {
    return {false, kErrorConverting, problem, problem};
}
