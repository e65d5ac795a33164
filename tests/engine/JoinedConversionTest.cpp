#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FaultyFiles.h"
#include "JoinedConversion.h"
#include "TempFolder.h"

namespace {

using Call = FaultyFiles::Call;

// Three inputs, each ending in its own way, and what each must become alone.
struct Input {
    const char* name;
    std::string text;
    std::string converted;
};
const Input kInputs[] = {
    {"a.csv", "a,1\na,2", "a\t1\r\na\t2\r\n"},  // last line without LF
    {"b.csv",
     "b,\"1\"\x1A"
     "c,junk\n",
     "b\t1\r\n"},  // 0x1A ends this input only
    {"c.csv", "c,3\r\n,\"\"\r\n", "c\t3\r\n\t\r\n"},
};
const std::string kBefore = "kept\r\n";

class JoinedConversionTest : public testing::Test {
protected:
    JoinedConversionTest() {
        for (const Input& input : kInputs) {
            WriteBytes(folder / input.name, input.text);
            inputs.push_back(folder / input.name);
        }
        WriteBytes(output, kBefore);
    }

    TempFolder folder;
    std::vector<std::string> inputs;
    std::string output = folder / "out.tab";
};

TEST_F(JoinedConversionTest, ConvertsEachInputAsItsOwnConversionThroughOneOpenOutput) {
    FaultyFiles files;
    std::string outputPath = output;
    const ConversionOutcome outcome = ConvertFiles(inputs, outputPath, files, {});
    EXPECT_TRUE(outcome.completed) << outcome.problem;
    EXPECT_EQ(ReadBytes(output),
              kBefore + kInputs[0].converted + kInputs[1].converted + kInputs[2].converted);
    EXPECT_EQ(files.OutputOpens(), 1);
    for (const Input& input : kInputs) EXPECT_EQ(ReadBytes(folder / input.name), input.text);
}

TEST_F(JoinedConversionTest, EmptyOutputPathMeansDbCsvForTheWholeRun) {
    FaultyFiles files;
    std::string outputPath;
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const ConversionOutcome outcome = ConvertFiles(inputs, outputPath, files, {});
    std::filesystem::current_path(here);
    EXPECT_TRUE(outcome.completed) << outcome.problem;
    EXPECT_EQ(outputPath, "db.csv");
    EXPECT_EQ(ReadBytes(folder / "db.csv"),
              kInputs[0].converted + kInputs[1].converted + kInputs[2].converted);
}

TEST_F(JoinedConversionTest, EveryInputIsCheckedBeforeAnythingIsWritten) {
    const std::string missing = folder / "missing.csv";
    struct Case {
        std::vector<std::string> inputs;
        ConversionProblem kind;
        std::string file;   // named by the outcome
        std::string input;  // with OutputIsInput
    };
    std::vector<Case> cases = {
        {{inputs[0], missing, inputs[2]}, ConversionProblem::CannotOpenInput, missing, ""},
        {{inputs[0], inputs[1], missing}, ConversionProblem::CannotOpenInput, missing, ""},
        {{inputs[0], "", inputs[2]}, ConversionProblem::NoInput, "", ""},
        {{inputs[0], inputs[1], output}, ConversionProblem::OutputIsInput, output, output},
        {{output, inputs[0]}, ConversionProblem::OutputIsInput, output, output},
    };
#ifndef _WIN32
    // Another name for the output file is the output file all the same.
    const std::string link = folder / "link.csv";
    std::filesystem::create_hard_link(output, link);
    cases.push_back({{inputs[0], link}, ConversionProblem::OutputIsInput, output, link});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.input);
        FaultyFiles files;
        std::string outputPath = output;
        const ConversionOutcome outcome = ConvertFiles(c.inputs, outputPath, files, {});
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.file, c.file);
        EXPECT_EQ(outcome.input, c.input);
        EXPECT_EQ(ReadBytes(output), kBefore);
    }
}

TEST_F(JoinedConversionTest, AFailureStopsTheRunAndKeepsTheEarlierInputsRecords) {
    const std::string all = kInputs[0].converted + kInputs[1].converted + kInputs[2].converted;
    FaultyFiles clean;
    clean.CutReadsTo(5);
    std::string cleanPath = output;
    ASSERT_TRUE(ConvertFiles(inputs, cleanPath, clean, {}).completed);

    for (int failing = 1; failing <= clean.Calls(); ++failing) {
        SCOPED_TRACE("call " + std::to_string(failing) + " fails");
        WriteBytes(output, kBefore);
        FaultyFiles files;
        files.CutReadsTo(5);
        files.FailAt(Call::Any, failing);
        std::string outputPath = output;
        const ConversionOutcome outcome = ConvertFiles(inputs, outputPath, files, {});
        ASSERT_NE(files.Failed(), Call::None);
        const std::string written = ReadBytes(output);
        ASSERT_EQ(written.substr(0, kBefore.size()), kBefore);
        const std::string added = written.substr(kBefore.size());
        // Reading past a 0x1A is no longer part of the run, nor a failure of it.
        if (outcome.completed) {
            EXPECT_EQ(added, all);
            continue;
        }
        EXPECT_EQ(all.substr(0, added.size()), added);
        // The first calls open the three inputs to check them: nothing is written yet.
        if (failing <= 3) {
            EXPECT_EQ(added, "");
            continue;
        }

        const bool reading = files.Failed() == Call::OpenForReading || files.Failed() == Call::Read;
        if (!reading) {
            EXPECT_EQ(outcome.file, output);
            continue;
        }
        // Every input before the one that failed is there in full.
        std::size_t before = 0;
        for (std::size_t i = 0; i < inputs.size() && inputs[i] != outcome.file; ++i)
            before += kInputs[i].converted.size();
        EXPECT_GE(added.size(), before) << outcome.file;
        if (files.Failed() == Call::Read) {
            EXPECT_EQ(outcome.recordsWritten, !added.empty()) << outcome.file;
        }
    }
}

struct RecordingProgress final : ConversionProgress {
    void BytesRead(std::uint64_t total) override { totals.push_back(total); }
    std::vector<std::uint64_t> totals;
};

TEST_F(JoinedConversionTest, ProgressCountsOnAcrossTheInputs) {
    FaultyFiles files;
    files.CutReadsTo(3);
    RecordingProgress progress;
    std::string outputPath = output;
    ConversionOptions options;
    options.progress = &progress;
    ASSERT_TRUE(ConvertFiles(inputs, outputPath, files, options).completed);
    ASSERT_FALSE(progress.totals.empty());
    for (std::size_t i = 1; i < progress.totals.size(); ++i)
        EXPECT_GT(progress.totals[i], progress.totals[i - 1]) << i;
    // The bytes after a 0x1A are not read once it is seen.
    const std::uint64_t last =
        kInputs[0].text.size() + kInputs[1].text.find('\x1A') + 1 + kInputs[2].text.size();
    EXPECT_LE(progress.totals.back(),
              kInputs[0].text.size() + kInputs[1].text.size() + kInputs[2].text.size());
    EXPECT_GE(progress.totals.back(), last);
}

}  // namespace
