#include "ConversionRun.h"

#include <cstdint>
#include <memory>

#include "Buffer.h"
#include "RecordWriter.h"
#include "TextConverter.h"

namespace {

// Small enough that a piece and its output stay in the processor's cache
// between the read, the conversion and the write.
constexpr std::size_t kPieceSize = 128 * 1024;

// Reads, converts and writes one piece at a time, through buffers made once.
ConversionOutcome Convert(const std::string& inputPath, InputFile& input, TextConverter& converter,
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
        char* const out = writer.Reserve(TextConverter::MaxOutput(got));
        if (!writer.Commit(converter.Convert(piece.data(), got, out))) {
            return WriteFailure(writer.Problem(), writer.OpenedPath());
        }
    }
    char* const out = writer.Reserve(TextConverter::MaxOutput(0));
    if (!writer.Commit(converter.Finish(out)) || !writer.Finish(true)) {
        return WriteFailure(writer.Problem(), writer.OpenedPath());
    }
    return Completed();
}

}  // namespace

ConversionOutcome ConvertFile(const std::string& inputPath, std::string& outputPath,
                              FileSystem& files, const CodePage& codePage,
                              ConversionProgress* progress) {
    const KernelChoice& kernel = ChosenConvertKernel();
    if (!kernel.kernel) return KernelRefused(kernel.refusal);
    if (inputPath.empty()) return NoInputGiven();
    std::string reason;
    const std::unique_ptr<InputFile> input = files.OpenForReading(inputPath, reason);
    if (!input) return CannotOpenInput(inputPath, reason);

    TextConverter converter(codePage, kernel.kernel);
    RecordWriter writer(outputPath, files, input->Identity(), TextConverter::MaxOutput(kPieceSize));
    const ConversionOutcome outcome = Convert(inputPath, *input, converter, writer, progress);
    // The host learns the name used for an empty one ("db.csv") once it was needed.
    if (!writer.OpenedPath().empty()) outputPath = writer.OpenedPath();
    return outcome;
}

ConversionOutcome RunConversion(std::string& inputPath, std::string& outputPath,
                                ConversionReporter& reporter, FileSystem& files,
                                const CodePage& codePage) {
    reporter.ReadBoxes();
    const ConversionOutcome outcome = ConvertFile(inputPath, outputPath, files, codePage);
    reporter.ShowMessage(outcome.text, outcome.caption);
    reporter.RefreshBoxes();
    return outcome;
}
