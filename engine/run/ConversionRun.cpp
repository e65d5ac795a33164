#include "ConversionRun.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

#include "Buffer.h"
#include "ByteOrderMark.h"
#include "Kernels.h"
#include "QuotedConverter.h"
#include "QuotedFieldNotice.h"
#include "RecordWriter.h"
#include "TextConverter.h"

namespace {

// Small enough that a piece and its output stay in the processor's cache
// between the read, the conversion and the write.
constexpr std::size_t kPieceSize = 128 * 1024;
// Enough of an input's start to know its byte-order mark.
constexpr std::size_t kMarkSize = 4;

// One input's conversion: reads, converts and writes one piece at a time,
// through buffers made once.
template <class Converter>
class Run {
public:
    Run(const std::string& inputPath, InputFile& input, Converter& converter, RecordWriter& writer,
        const ConversionOptions& options, HeaderCheck& headers)
        : m_inputPath(inputPath),
          m_input(input),
          m_converter(converter),
          m_writer(writer),
          m_options(options),
          m_headers(headers) {
        if (options.noticeQuotedFields && !options.dialect.Quoted()) {
            m_notice.emplace(options.dialect.separator);
        }
    }

    ConversionOutcome Convert() {
        const Buffer piece(kPieceSize);
        std::string reason;
        m_headers.NextInput(m_inputPath);
        bool first = true;
        // After 0x1A nothing counts, so nothing more is read.
        while (!m_converter.Ended()) {
            std::size_t got = 0;
            // A pipe may hand over the first bytes one at a time.
            bool read = m_input.Read(piece.data(), kPieceSize, got, reason);
            while (read && first && got != 0 && got < kMarkSize) {
                std::size_t more = 0;
                read = m_input.Read(piece.data() + got, kPieceSize - got, more, reason);
                if (more == 0) break;
                got += more;
            }
            if (!read) {
                // The records read so far stay written; the one the failure cut is dropped.
                if (!m_writer.Finish(false)) return Failed();
                // The writer opens the output only for bytes it has to write.
                return CannotReadInput(m_inputPath, reason, !m_writer.OpenedPath().empty());
            }
            if (got == 0) break;
            if (first && m_options.refuseWideUnicode) {
                if (const char* encoding = WideUnicodeEncoding(piece.data(), got)) {
                    return WideUnicodeInput(m_inputPath, encoding);
                }
            }
            first = false;
            m_bytesRead += got;
            if (m_options.progress) m_options.progress->BytesRead(m_bytesRead);
            if (m_notice) m_notice->Look(piece.data(), got);
            char* const out = m_writer.Reserve(m_converter.MaxOutput(got));
            if (!Write(out, m_converter.Convert(piece.data(), got, out))) return Stopped();
        }
        char* const out = m_writer.Reserve(m_converter.MaxOutput(0));
        if (!Write(out, m_converter.Finish(out)) || !m_writer.Finish(true)) return Stopped();
        if constexpr (std::is_same_v<Converter, QuotedConverter>) {
            // The record is written as read; the person learns where the quote began.
            if (m_converter.UnclosedQuoteLine() != 0) {
                return UnclosedQuote(m_inputPath, m_converter.UnclosedQuoteLine());
            }
        }
        ConversionOutcome outcome = Completed();
        if (m_notice && m_notice->Found()) outcome.quotedFieldsIn = m_inputPath;
        return outcome;
    }

private:
    // Passes `size` converted bytes at `out` through the header check to the writer.
    bool Write(char* out, std::size_t size) {
        if (!m_headers.Filter(out, size)) {
            m_headerDiffers = true;
            return false;
        }
        return m_writer.Commit(size);
    }

    ConversionOutcome Stopped() {
        if (m_headerDiffers) {
            m_writer.Finish(false);
            return HeaderDiffers(m_inputPath, m_headers.FirstPath());
        }
        return Failed();
    }
    ConversionOutcome Failed() { return WriteFailure(m_writer.Problem(), m_writer.OpenedPath()); }

    const std::string& m_inputPath;
    InputFile& m_input;
    Converter& m_converter;
    RecordWriter& m_writer;
    const ConversionOptions& m_options;
    HeaderCheck& m_headers;
    std::optional<QuotedFieldNotice> m_notice;
    std::uint64_t m_bytesRead = 0;
    bool m_headerDiffers = false;
};

// Opens the output for `converter` and runs the conversion.
template <class Converter>
ConversionOutcome ConvertWith(const std::string& inputPath, InputFile& input, Converter& converter,
                              std::string& outputPath, FileSystem& files,
                              const ConversionOptions& options, HeaderCheck& headers) {
    RecordWriter writer(outputPath, files, input.Identity(), converter.MaxOutput(kPieceSize));
    const ConversionOutcome outcome =
        Run<Converter>(inputPath, input, converter, writer, options, headers).Convert();
    // The host learns the name used for an empty one ("db.csv") once it was needed.
    if (!writer.OpenedPath().empty()) outputPath = writer.OpenedPath();
    return outcome;
}

}  // namespace

ConversionOutcome ConvertFile(const std::string& inputPath, std::string& outputPath,
                              FileSystem& files, const ConversionOptions& options) {
    HeaderCheck headers(options.dialect.header, options.headerWritten);
    return ConvertFile(inputPath, outputPath, files, options, headers);
}

ConversionOutcome ConvertFile(const std::string& inputPath, std::string& outputPath,
                              FileSystem& files, const ConversionOptions& options,
                              HeaderCheck& headers) {
    const KernelChoice& kernels = ChosenKernels();
    if (!kernels.kernels) return KernelRefused(kernels.refusal);
    if (inputPath.empty()) return NoInputGiven();
    std::string reason;
    const std::unique_ptr<InputFile> input = files.OpenForReading(inputPath, reason);
    if (!input) return CannotOpenInput(inputPath, reason);

    if (options.dialect.Quoted()) {
        QuotedConverter converter(options.codePage, options.dialect, kernels.kernels->quoted);
        return ConvertWith(inputPath, *input, converter, outputPath, files, options, headers);
    }
    TextConverter converter(options.codePage, options.dialect, kernels.kernels->plain);
    return ConvertWith(inputPath, *input, converter, outputPath, files, options, headers);
}

ConversionOutcome RunConversion(std::string& inputPath, std::string& outputPath,
                                ConversionReporter& reporter, FileSystem& files,
                                const CodePage& codePage) {
    reporter.ReadBoxes();
    ConversionOptions options;
    options.codePage = codePage;
    const ConversionOutcome outcome = ConvertFile(inputPath, outputPath, files, options);
    reporter.ShowMessage(outcome.text, outcome.caption);
    reporter.RefreshBoxes();
    return outcome;
}
