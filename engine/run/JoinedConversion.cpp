#include "JoinedConversion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "CodePageTables.h"
#include "ColumnTypes.h"
#include "ConversionPipeline.h"
#include "Kernels.h"
#include "RecordWriter.h"
#include "RespelledRecords.h"
#include "SchemaScript.h"
#include "WholeFile.h"

namespace {

struct CheckedInput {
    std::string path;
    FileIdentity identity;
    // A pipe or device stays open from the check to its turn: what it held
    // would be gone if it were closed and opened again.
    std::unique_ptr<InputFile> kept;
};

// The files as the run's pipeline sees them: the inputs from the system (a
// pipe as it was kept from the check), and for the output the one file opened
// at the first write and closed only at the end, where its closing is
// reported; other files (records set aside, records held back) go to the
// system. Every file opened for writing is compared with every input, so that
// an input later in the list is not overwritten by one before it. With
// `replace` the output is written to a new file beside it, put in its place
// by Commit.
class SharedOutput final : public FileSystem {
public:
    // `replaced`: with `replace`, the output file there is now.
    SharedOutput(FileSystem& files, const std::vector<CheckedInput>& inputs, std::string output,
                 bool replace, const FileIdentity& replaced)
        : m_files(files),
          m_inputs(inputs),
          m_output(std::move(output)),
          m_replace(replace),
          m_replaced(replaced) {}

    // The next input's conversion opens `input`.
    void Next(CheckedInput& input) { m_next = &input; }

    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              std::string& reason) override {
        if (m_next && m_next->path == path && m_next->kept) return std::move(m_next->kept);
        return m_files.OpenForReading(path, reason);
    }

    // The output and the file of records set aside may be one file under two
    // names (./out.tab, a link): appended to, the records would mix; replaced,
    // the records set aside would go with the old output.
    std::unique_ptr<OutputFile> OpenForAppending(const std::string& path,
                                                 std::string& reason) override {
        if (path != m_output) {
            std::unique_ptr<OutputFile> file =
                Checked(m_files.OpenForAppending(path, reason), path, reason);
            if (!file) return nullptr;
            const FileIdentity identity = file->Identity();
            if (identity.SameFileAs(m_replace ? m_replaced : m_outputIdentity)) {
                reason = "it is the output file '" + m_output + "' too";
                return nullptr;
            }
            m_written.push_back({path, identity});
            return file;
        }
        if (!m_file) {
            std::unique_ptr<OutputFile> file = m_replace
                                                   ? m_files.CreateNear(path, m_partPath, reason)
                                                   : m_files.OpenForAppending(path, reason);
            m_file = Checked(std::move(file), path, reason);
            if (!m_file) return nullptr;
            for (const auto& [other, identity] : m_written) {
                if (m_file->Identity().SameFileAs(identity)) {
                    reason = "records set aside go to it too, as '" + other + "'";
                    m_file.reset();
                    return nullptr;
                }
            }
            m_outputIdentity = m_file->Identity();
            m_written.push_back({m_output, m_outputIdentity});
        }
        return std::make_unique<Borrowed>(*this);
    }
    std::unique_ptr<OutputFile> CreateNear(const std::string& beside, std::string& path,
                                           std::string& reason) override {
        return m_files.CreateNear(beside, path, reason);
    }
    bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
        return m_files.Replace(from, to, reason);
    }
    void Remove(const std::string& path) override { m_files.Remove(path); }

    // The output goes to the file respelled by `respelling` (may be null).
    void RespellWith(RespellingOutput* respelling) { m_respelling = respelling; }

    // Closes the shared file, if it was opened.
    bool Close(std::string& reason) {
        if (!m_file) return true;
        bool closed = !m_respelling || m_respelling->Finish(*m_file, reason);
        std::string closing;
        if (!m_file->Close(closing) && closed) {
            closed = false;
            reason = closing;
        }
        m_file.reset();
        return closed;
    }
    // With `replace`: puts what was written in the output's place (an empty
    // file where nothing was), or after a failure removes it.
    bool Commit(bool succeeded, std::string& reason) {
        if (!m_replace) return true;
        if (!succeeded) {
            if (!m_partPath.empty()) m_files.Remove(m_partPath);
            return true;
        }
        if (m_partPath.empty()) {
            std::unique_ptr<OutputFile> empty = m_files.CreateNear(m_output, m_partPath, reason);
            if (!empty || !empty->Close(reason)) {
                if (!m_partPath.empty()) m_files.Remove(m_partPath);
                return false;
            }
        }
        if (m_files.Replace(m_partPath, m_output, reason)) return true;
        m_files.Remove(m_partPath);
        return false;
    }

    // With `replace`: the new file beside the output, empty while none was made.
    const std::string& PartPath() const { return m_partPath; }
    // The output once it was opened: known where it is a file on disk.
    const FileIdentity& OutputIdentity() const { return m_outputIdentity; }
    // With `replace`, where the output was written again from the part:
    // nothing is left to put in its place.
    void DropPart() {
        if (!m_partPath.empty()) m_files.Remove(m_partPath);
        m_partPath.clear();
        m_replace = false;
    }

    // The files written so far (the output, once it was opened, and under
    // its own name when it was written beside), as named.
    const std::vector<std::pair<std::string, FileIdentity>>& Written() const { return m_written; }

    const CheckedInput* Clash() const { return m_clash; }
    const std::string& ClashPath() const { return m_clashPath; }
    bool WroteAny() const { return m_wroteAny; }

private:
    // The shared file lent to one input's conversion: its Close leaves it open.
    class Borrowed final : public OutputFile {
    public:
        explicit Borrowed(SharedOutput& owner) : m_owner(owner) {}
        bool Append(const char* data, std::size_t size, std::string& reason) override {
            OutputFile& file = *m_owner.m_file;
            if (m_owner.m_respelling ? !m_owner.m_respelling->Append(file, data, size, reason)
                                     : !file.Append(data, size, reason)) {
                return false;
            }
            m_owner.m_wroteAny = m_owner.m_wroteAny || size != 0;
            return true;
        }
        bool Close(std::string&) override { return true; }
        FileIdentity Identity() const override { return m_owner.m_file->Identity(); }

    private:
        SharedOutput& m_owner;
    };

    std::unique_ptr<OutputFile> Checked(std::unique_ptr<OutputFile> file, const std::string& path,
                                        std::string& reason) {
        if (!file) return nullptr;
        for (const CheckedInput& input : m_inputs) {
            if (file->Identity().SameFileAs(input.identity)) {
                m_clash = &input;
                m_clashPath = path;
                reason = "it is an input";
                return nullptr;
            }
        }
        return file;
    }

    FileSystem& m_files;
    const std::vector<CheckedInput>& m_inputs;
    std::string m_output;
    bool m_replace;
    std::string m_partPath;  // with `replace`: the new file beside the output
    CheckedInput* m_next = nullptr;
    std::unique_ptr<OutputFile> m_file;
    RespellingOutput* m_respelling = nullptr;
    const CheckedInput* m_clash = nullptr;
    std::string m_clashPath;
    FileIdentity m_replaced;
    FileIdentity m_outputIdentity;
    std::vector<std::pair<std::string, FileIdentity>> m_written;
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

namespace {

// Writes the script that creates the table for what the run wrote (`records`
// of the table) and loads the output into it; a failure to write it fails the
// run.
ConversionOutcome WriteSchema(std::uint64_t records, const ConversionPipeline& pipeline,
                              const std::vector<ColumnType>& types, FileSystem& files,
                              const ConversionOptions& options,
                              const std::vector<std::pair<std::string, FileIdentity>>& written,
                              ConversionOutcome outcome) {
    const SchemaRequest& request = *options.schema;
    TableLoad load;
    load.syntax = request.syntax;
    load.table = request.table;
    if (options.Headers() != HeaderPolicy::Keep) load.header = pipeline.Header();
    load.types = types;
    load.codePage = options.toUtf8 ? 65001 : options.input.codePage.Number();
    load.lfOnly = options.output.lfOnly;
    load.dataPath = request.dataPath;
    // With --header-once the output's first line is the header.
    load.headerLine = options.Headers() == HeaderPolicy::Once && pipeline.Fields() != 0;
    load.records = records;
    std::string reason;
    // The output and the records set aside may be there only now, under
    // another name of the script's. The look is over before the script is
    // replaced: Windows replaces no file that is open.
    {
        const std::unique_ptr<InputFile> script = files.OpenForReading(request.path, reason);
        reason.clear();
        for (const auto& [other, identity] : written) {
            if (script && identity.SameFileAs(script->Identity())) {
                reason = "it is '" + other + "' too";
            }
        }
    }
    if (reason.empty() && ReplaceWholeFile(files, request.path, SchemaScript(load), reason)) {
        return outcome;
    }
    ConversionOutcome failure = CannotWriteOutput(request.path, reason);
    failure.replaced = outcome.replaced;
    failure.setAside = outcome.setAside;
    failure.rejectsPath = outcome.rejectsPath;
    return failure;
}

// Writes the output once more with its respelled columns in the database's
// form, from `source` (the output, or the new file beside it of --replace)
// to a new file beside it, which then takes its place. After a failure the
// output is as the first pass left it (with --replace, as it was).
bool RespellOutput(FileSystem& files, const std::string& source, const std::string& output,
                   RespelledRecords& records, std::string& reason) {
    std::string part;
    const std::unique_ptr<OutputFile> file = files.CreateNear(output, part, reason);
    if (!file) return false;
    std::string failed;
    bool written = RespellFile(files, source, *file, records, failed, reason);
    std::string closing;
    if (!file->Close(closing) && written) {
        written = false;
        reason = closing;
    }
    if (written && files.Replace(part, output, reason)) return true;
    files.Remove(part);
    return false;
}

}  // namespace

ConversionOutcome ConvertFiles(const std::vector<std::string>& inputPaths, std::string& outputPath,
                               FileSystem& files, const ConversionOptions& options) {
    ConversionProgress* const progress = options.progress;
    const KernelChoice& kernels = ChosenKernels();
    if (!kernels.kernels) return KernelRefused(kernels.refusal);
    if (inputPaths.empty()) return NoInputGiven();
    if (options.toUtf8 && !ReadsIntoUtf8(options.input.codePage.Number())) {
        return NoUtf8Reading(options.input.codePage.Number());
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
    const std::string outputName = outputPath.empty() ? kDefaultOutputName : outputPath;
    // Put in its place, an output that is an input would take the input with
    // it; the records set aside and the script are files of their own. (An
    // output appended to is compared when it is opened: it may be a pipe.)
    FileIdentity replacedOutput;
    std::vector<std::pair<std::string, FileIdentity>> named;
    if (options.replace) {
        std::string ignored;
        const std::unique_ptr<InputFile> existing = files.OpenForReading(outputName, ignored);
        if (existing) replacedOutput = existing->Identity();
        for (const CheckedInput& input : inputs) {
            if (replacedOutput.SameFileAs(input.identity)) {
                return OutputIsInput(outputName, input.path);
            }
        }
        named.push_back({outputName, replacedOutput});
    }
    for (const std::string* path :
         {&options.rejectsPath, options.schema ? &options.schema->path : nullptr}) {
        if (path == nullptr || path->empty()) continue;
        std::string ignored;
        const std::unique_ptr<InputFile> file = files.OpenForReading(*path, ignored);
        if (!file) continue;
        for (const auto& [other, identity] : named) {
            if (identity.SameFileAs(file->Identity())) {
                return CannotWriteOutput(*path, "it is '" + other + "' too");
            }
        }
        named.push_back({*path, file->Identity()});
    }

    SharedOutput output(files, inputs, outputName, options.replace, replacedOutput);
    std::unique_ptr<RunningTotal> total;
    if (progress) total = std::make_unique<RunningTotal>(*progress);
    std::optional<ColumnTypes> types;
    // With --header-once the first record written is the header line.
    const bool headerLine = options.Headers() == HeaderPolicy::Once && !options.headerWritten;
    std::optional<RespellingOutput> respelling;
    if (options.schema) {
        types.emplace(options.schema->syntax, options.schema->rule, options.input.separator);
        // By meaning the types hear the records where they go out respelled
        // as the first of them say, so that most runs need no second pass.
        if (options.schema->rule == TypeRule::Meaning) {
            respelling.emplace(*types, options.schema->syntax, headerLine, kernels.kernels->tabs,
                               kernels.kernels->recordEnds);
            output.RespellWith(&*respelling);
        }
    }
    // One pipeline for all: the inputs' records go through one writer, in order.
    ConversionPipeline pipeline(outputPath, output, FileIdentity{}, options, *kernels.kernels,
                                types && !respelling ? &*types : nullptr);
    std::string quotedFieldsIn;
    std::vector<Replacements> replaced;
    std::vector<SetAside> setAside;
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
        if (outcome.kind != ConversionProblem::Misfit) {
            setAside.insert(setAside.end(), outcome.setAside.begin(), outcome.setAside.end());
        }
        if (!outcome.completed) break;
        if (total) total->NextInput();
    }
    outcome = pipeline.Finish(outcome);
    outcome.replaced = replaced;
    if (outcome.kind != ConversionProblem::Misfit) outcome.setAside = setAside;
    // The host learns the name used for an empty one ("db.csv") once it was needed.
    if (!pipeline.OpenedPath().empty()) outputPath = pipeline.OpenedPath();
    std::string reason;
    const bool closed = output.Close(reason);
    if (output.Clash()) {
        output.Commit(false, reason);
        return OutputIsInput(output.ClashPath(), output.Clash()->path);
    }
    if (!outcome.completed) {
        output.Commit(false, reason);
        if (outcome.kind == ConversionProblem::CannotReadInput) {
            outcome.recordsWritten = output.WroteAny();
        }
        return outcome;
    }
    // Where OUTPUT cannot be put in place, it stays as it was.
    const auto outputFailed = [&] {
        output.Commit(false, reason);
        ConversionOutcome failure = CannotWriteOutput(outputName, reason);
        failure.replaced = replaced;
        failure.setAside = outcome.setAside;
        failure.rejectsPath = outcome.rejectsPath;
        return failure;
    };
    std::vector<ColumnType> columnTypes;
    if (types) columnTypes = types->Types();
    const bool settled =
        respelling ? respelling->Settled(columnTypes) : !RespelledRecords::Needed(columnTypes);
    if (closed && !settled && output.WroteAny()) {
        // The types are known only now: the values they respell otherwise
        // than the first records said are written again.
        const bool beside = options.replace;
        bool respelled = false;
        if (!beside && !output.OutputIdentity().known) {
            reason =
                "it is no file that can be read again, which the types by meaning need to write "
                "its values in the database's form (--types exact writes it once)";
        } else {
            RespelledRecords records(columnTypes, options.schema->syntax, headerLine,
                                     kernels.kernels->tabs, kernels.kernels->recordEnds);
            if (respelling && respelling->Guessed()) records.TakeBack(*respelling->Guessed());
            respelled = RespellOutput(files, beside ? output.PartPath() : outputName, outputName,
                                      records, reason);
        }
        if (!respelled) return outputFailed();
        output.DropPart();
    }
    if (!closed || !output.Commit(true, reason)) return outputFailed();
    outcome.quotedFieldsIn = quotedFieldsIn;
    if (!options.schema) return outcome;
    std::vector<std::pair<std::string, FileIdentity>> written = output.Written();
    // The script loads the output: it is there, empty where no record was written.
    if (!options.replace && pipeline.OpenedPath().empty()) {
        const std::unique_ptr<OutputFile> empty = files.OpenForAppending(outputName, reason);
        if (empty) written.push_back({outputName, empty->Identity()});
        if (!empty || !empty->Close(reason)) {
            ConversionOutcome failure = CannotWriteOutput(outputName, reason);
            failure.replaced = replaced;
            return failure;
        }
    }
    return WriteSchema(respelling ? respelling->Records() : pipeline.TableRecords(), pipeline,
                       columnTypes, files, options, written, outcome);
}
