#include "JoinedConversion.h"

#include <cstdint>
#include <memory>

#include "CodePageTables.h"
#include "ConversionPipeline.h"
#include "Kernels.h"

namespace {

struct CheckedInput {
    std::string path;
    FileIdentity identity;
    // A pipe or device stays open from the check to its turn: what it held
    // would be gone if it were closed and opened again.
    std::unique_ptr<InputFile> kept;
};

// The files as the run's pipeline sees them: the inputs from the system (a
// pipe as it was kept from the check), and for output the one file opened at
// the first write and closed only at the end, where its closing is reported.
// That first open compares the output with every input, so that an input later
// in the list is not overwritten by one before it.
class SharedOutput final : public FileSystem {
public:
    SharedOutput(FileSystem& files, const std::vector<CheckedInput>& inputs)
        : m_files(files), m_inputs(inputs) {}

    // The next input's conversion opens `input`.
    void Next(CheckedInput& input) { m_next = &input; }

    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              std::string& reason) override {
        if (m_next && m_next->path == path && m_next->kept) return std::move(m_next->kept);
        return m_files.OpenForReading(path, reason);
    }

    std::unique_ptr<OutputFile> OpenForAppending(const std::string& path,
                                                 std::string& reason) override {
        if (!m_file) {
            std::unique_ptr<OutputFile> file = m_files.OpenForAppending(path, reason);
            if (!file) return nullptr;
            for (const CheckedInput& input : m_inputs) {
                if (file->Identity().SameFileAs(input.identity)) {
                    m_clash = &input;
                    reason = "it is an input";
                    return nullptr;
                }
            }
            m_file = std::move(file);
        }
        return std::make_unique<Borrowed>(*this);
    }

    // Closes the shared file, if it was opened.
    bool Close(std::string& reason) {
        if (!m_file) return true;
        const bool closed = m_file->Close(reason);
        m_file.reset();
        return closed;
    }

    const CheckedInput* Clash() const { return m_clash; }
    bool WroteAny() const { return m_wroteAny; }

private:
    // The shared file lent to one input's conversion: its Close leaves it open.
    class Borrowed final : public OutputFile {
    public:
        explicit Borrowed(SharedOutput& owner) : m_owner(owner) {}
        bool Append(const char* data, std::size_t size, std::string& reason) override {
            if (!m_owner.m_file->Append(data, size, reason)) return false;
            m_owner.m_wroteAny = m_owner.m_wroteAny || size != 0;
            return true;
        }
        bool Close(std::string&) override { return true; }
        FileIdentity Identity() const override { return m_owner.m_file->Identity(); }

    private:
        SharedOutput& m_owner;
    };

    FileSystem& m_files;
    const std::vector<CheckedInput>& m_inputs;
    CheckedInput* m_next = nullptr;
    std::unique_ptr<OutputFile> m_file;
    const CheckedInput* m_clash = nullptr;
    bool m_wroteAny = false;
};

// Passes on one input's progress counted from where the inputs before it ended.
class RunningTotal final : public ConversionProgress {
public:
    explicit RunningTotal(ConversionProgress& all) : m_all(all) {}
    void BytesRead(std::uint64_t total) override {
        m_thisInput = total;
        m_all.BytesRead(m_before + total);
    }
    void NextInput() {
        m_before += m_thisInput;
        m_thisInput = 0;
    }

private:
    ConversionProgress& m_all;
    std::uint64_t m_before = 0;
    std::uint64_t m_thisInput = 0;
};

}  // namespace

ConversionOutcome ConvertFiles(const std::vector<std::string>& inputPaths, std::string& outputPath,
                               FileSystem& files, const ConversionOptions& options) {
    ConversionProgress* const progress = options.progress;
    const KernelChoice& kernels = ChosenKernels();
    if (!kernels.kernels) return KernelRefused(kernels.refusal);
    if (inputPaths.empty()) return NoInputGiven();
    if (options.toUtf8 && !ReadsIntoUtf8(options.codePage.Number())) {
        return NoUtf8Reading(options.codePage.Number());
    }
    // Each file on disk is opened once here and again when its turn comes, so
    // that a long list does not hold a file open for each of its names.
    std::vector<CheckedInput> inputs;
    for (const std::string& path : inputPaths) {
        if (path.empty()) return NoInputGiven();
        std::string reason;
        std::unique_ptr<InputFile> input = files.OpenForReading(path, reason);
        if (!input) return CannotOpenInput(path, reason);
        const FileIdentity identity = input->Identity();
        if (identity.known) input.reset();
        inputs.push_back({path, identity, std::move(input)});
    }

    SharedOutput output(files, inputs);
    std::unique_ptr<RunningTotal> total;
    if (progress) total = std::make_unique<RunningTotal>(*progress);
    // One pipeline for all: the inputs' records go through one writer, in order.
    ConversionPipeline pipeline(outputPath, output, FileIdentity{}, options, *kernels.kernels);
    std::string quotedFieldsIn;
    std::vector<Replacements> replaced;
    ConversionOutcome outcome = Completed();
    for (CheckedInput& input : inputs) {
        output.Next(input);
        std::string reason;
        const std::unique_ptr<InputFile> file = output.OpenForReading(input.path, reason);
        if (!file) {
            outcome = CannotOpenInput(input.path, reason);
            break;
        }
        outcome = pipeline.Convert(input.path, *file, total.get());
        if (quotedFieldsIn.empty()) quotedFieldsIn = outcome.quotedFieldsIn;
        replaced.insert(replaced.end(), outcome.replaced.begin(), outcome.replaced.end());
        if (!outcome.completed) break;
        if (total) total->NextInput();
    }
    outcome = pipeline.Finish(outcome);
    outcome.replaced = replaced;
    // The host learns the name used for an empty one ("db.csv") once it was needed.
    if (!pipeline.OpenedPath().empty()) outputPath = pipeline.OpenedPath();
    std::string reason;
    const bool closed = output.Close(reason);
    if (output.Clash()) return OutputIsInput(outputPath, output.Clash()->path);
    if (!outcome.completed) {
        if (outcome.kind == ConversionProblem::CannotReadInput) {
            outcome.recordsWritten = output.WroteAny();
        }
        return outcome;
    }
    if (!closed) {
        outcome = CannotWriteOutput(outputPath, reason);
        outcome.replaced = replaced;
        return outcome;
    }
    outcome.quotedFieldsIn = quotedFieldsIn;
    return outcome;
}
