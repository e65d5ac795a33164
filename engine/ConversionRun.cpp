#include "ConversionRun.h"

#include <cstdint>
#include <memory>
#include <type_traits>

#include "Buffer.h"
#include "QuotedConverter.h"
#include "RecordWriter.h"
#include "TextConverter.h"

namespace {

// Small enough that a piece and its output stay in the processor's cache
// between the read, the conversion and the write.
constexpr std::size_t kPieceSize = 128 * 1024;

// Reads, converts and writes one piece at a time, through buffers made once.
template <class Converter>
ConversionOutcome Convert(const std::string& inputPath, InputFile& input, Converter& converter,
                          RecordWriter& writer, ConversionProgress* progress) {
    const Buffer piece(kPieceSize);
    std::uint64_t bytesRead = 0;
    std::string reason;
    // After 0x1A nothing counts, so nothing more is read.
    while (!converter.Ended()) {
        std::size_t got = 0;
        if (!input.Read(piece.data(), kPieceSize, got, reason)) {
            // The records read so far stay written; the one the failure cut is dropped.
            if (!writer.Finish(false)) return WriteFailure(writer.Problem(), writer.OpenedPath());
            // The writer opens the output only for bytes it has to write.
            return CannotReadInput(inputPath, reason, !writer.OpenedPath().empty());
        }
        if (got == 0) break;
        bytesRead += got;
        if (progress) progress->BytesRead(bytesRead);
        char* const out = writer.Reserve(converter.MaxOutput(got));
        if (!writer.Commit(converter.Convert(piece.data(), got, out))) {
            return WriteFailure(writer.Problem(), writer.OpenedPath());
        }
    }
    char* const out = writer.Reserve(converter.MaxOutput(0));
    if (!writer.Commit(converter.Finish(out)) || !writer.Finish(true)) {
        return WriteFailure(writer.Problem(), writer.OpenedPath());
    }
    if constexpr (std::is_same_v<Converter, QuotedConverter>) {
        // The record is written as read; the person learns where the quote began.
        if (converter.UnclosedQuoteLine() != 0) {
            return UnclosedQuote(inputPath, converter.UnclosedQuoteLine());
        }
    }
    return Completed();
}

// Opens the output for `converter` and runs the conversion.
template <class Converter>
ConversionOutcome ConvertWith(const std::string& inputPath, InputFile& input, Converter& converter,
                              std::string& outputPath, FileSystem& files,
                              ConversionProgress* progress) {
    RecordWriter writer(outputPath, files, input.Identity(), converter.MaxOutput(kPieceSize));
    const ConversionOutcome outcome = Convert(inputPath, input, converter, writer, progress);
    // The host learns the name used for an empty one ("db.csv") once it was needed.
    if (!writer.OpenedPath().empty()) outputPath = writer.OpenedPath();
    return outcome;
}

}  // namespace

ConversionOutcome ConvertFile(const std::string& inputPath, std::string& outputPath,
                              FileSystem& files, const ConversionOptions& options) {
    const CodePage& codePage = options.codePage;
    ConversionProgress* const progress = options.progress;
    const FieldRules rules = options.dialect.fields;
    const KernelChoice& kernel = ChosenConvertKernel();
    const QuotedKernelChoice& quotedKernel = ChosenQuotedKernel();
    if (rules == FieldRules::Plain && !kernel.kernel) return KernelRefused(kernel.refusal);
    if (rules == FieldRules::Quoted && !quotedKernel.kernel) {
        return KernelRefused(quotedKernel.refusal);
    }
    if (inputPath.empty()) return NoInputGiven();
    std::string reason;
    const std::unique_ptr<InputFile> input = files.OpenForReading(inputPath, reason);
    if (!input) return CannotOpenInput(inputPath, reason);

    if (rules == FieldRules::Quoted) {
        QuotedConverter converter(codePage, options.dialect, quotedKernel.kernel);
        return ConvertWith(inputPath, *input, converter, outputPath, files, progress);
    }
    TextConverter converter(codePage, options.dialect, kernel.kernel);
    return ConvertWith(inputPath, *input, converter, outputPath, files, progress);
}

ConversionOutcome RunConversion(std::string& inputPath, std::string& outputPath,
                                ConversionReporter& reporter, FileSystem& files,
                                const CodePage& codePage) {
    reporter.ReadBoxes();
    const ConversionOutcome outcome =
        ConvertFile(inputPath, outputPath, files, ConversionOptions{codePage, {}, nullptr});
    reporter.ShowMessage(outcome.text, outcome.caption);
    reporter.RefreshBoxes();
    return outcome;
}
