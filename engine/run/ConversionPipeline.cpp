#include "ConversionPipeline.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "Buffer.h"
#include "ByteOrderMark.h"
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

// The most a piece's conversion writes, for the dialect's converter.
std::size_t LargestPiece(const ConversionOptions& options) {
    if (options.dialect.Quoted()) return QuotedConverter::Room(kPieceSize, options.dialect);
    return TextConverter::MaxOutput(kPieceSize);
}

}  // namespace

// One input's conversion: reads, converts and writes one piece at a time.
template <class Converter>
class ConversionPipeline::Input {
public:
    Input(ConversionPipeline& pipeline, const std::string& inputPath, InputFile& input,
          ConversionProgress* progress)
        : m_pipeline(pipeline),
          m_writer(*pipeline.m_writer),
          m_inputPath(inputPath),
          m_input(input),
          m_progress(progress),
          m_converter(MakeConverter(pipeline.m_options, pipeline.m_kernels)) {
        const ConversionOptions& options = pipeline.m_options;
        if (options.noticeQuotedFields && !options.dialect.Quoted()) {
            m_notice.emplace(options.dialect.separator);
        }
    }

    ConversionOutcome Convert() {
        char* const piece = m_pipeline.m_piece->data();
        std::string reason;
        m_pipeline.m_headers.NextInput(m_inputPath);
        bool first = true;
        std::uint64_t bytesRead = 0;
        // After 0x1A nothing counts, so nothing more is read.
        while (!m_converter.Ended()) {
            std::size_t got = 0;
            bool read = m_input.Read(piece, kPieceSize, got, reason);
            // A pipe may hand over the first bytes one at a time; the check of a
            // UTF-16 or UTF-32 mark needs four.
            const bool markChecked = first && m_pipeline.m_options.refuseWideUnicode;
            while (read && markChecked && got != 0 && got < kMarkSize) {
                std::size_t more = 0;
                read = m_input.Read(piece + got, kPieceSize - got, more, reason);
                if (more == 0) break;
                got += more;
            }
            if (!read) {
                // The records read so far stay written; the one the failure cut is dropped.
                m_pipeline.m_finished = true;
                if (!m_writer.Finish(false)) return Failed();
                // The writer opens the output only for bytes it has to write.
                return CannotReadInput(m_inputPath, reason, !m_writer.OpenedPath().empty());
            }
            if (got == 0) break;
            if (markChecked) {
                if (const char* encoding = WideUnicodeEncoding(piece, got)) {
                    return WideUnicodeInput(m_inputPath, encoding);
                }
            }
            first = false;
            bytesRead += got;
            if (m_progress) m_progress->BytesRead(bytesRead);
            if (m_notice) m_notice->Look(piece, got);
            char* const out = m_writer.Reserve(m_converter.MaxOutput(got));
            if (!Write(out, m_converter.Convert(piece, got, out))) return Stopped();
        }
        char* const out = m_writer.Reserve(m_converter.MaxOutput(0));
        if (!Write(out, m_converter.Finish(out))) return Stopped();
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
    static Converter MakeConverter(const ConversionOptions& options, const Kernels& kernels) {
        if constexpr (std::is_same_v<Converter, QuotedConverter>) {
            return Converter(options.codePage, options.dialect, kernels.quoted);
        } else {
            return Converter(options.codePage, options.dialect, kernels.plain);
        }
    }

    // Passes `size` converted bytes at `out` through the header check to the writer.
    bool Write(char* out, std::size_t size) {
        if (!m_pipeline.m_headers.Filter(out, size)) {
            m_headerDiffers = true;
            return false;
        }
        return m_writer.Commit(size);
    }

    // Nothing of this input was committed: what the writer holds is whole.
    ConversionOutcome Stopped() {
        if (m_headerDiffers) return HeaderDiffers(m_inputPath, m_pipeline.m_headers.FirstPath());
        return Failed();
    }
    ConversionOutcome Failed() { return WriteFailure(m_writer.Problem(), m_writer.OpenedPath()); }

    ConversionPipeline& m_pipeline;
    RecordWriter& m_writer;
    const std::string& m_inputPath;
    InputFile& m_input;
    ConversionProgress* m_progress;
    Converter m_converter;
    std::optional<QuotedFieldNotice> m_notice;
    bool m_headerDiffers = false;
};

ConversionPipeline::ConversionPipeline(const std::string& outputName, FileSystem& files,
                                       const FileIdentity& input, const ConversionOptions& options,
                                       const Kernels& kernels)
    : m_options(options),
      m_kernels(kernels),
      m_piece(std::make_unique<Buffer>(kPieceSize)),
      m_writer(std::make_unique<RecordWriter>(outputName, files, input, LargestPiece(options))),
      m_headers(options.dialect.header, options.headerWritten) {}

ConversionPipeline::~ConversionPipeline() = default;

ConversionOutcome ConversionPipeline::Convert(const std::string& inputPath, InputFile& input,
                                              ConversionProgress* progress) {
    if (m_options.dialect.Quoted()) {
        return Input<QuotedConverter>(*this, inputPath, input, progress).Convert();
    }
    return Input<TextConverter>(*this, inputPath, input, progress).Convert();
}

ConversionOutcome ConversionPipeline::Finish(const ConversionOutcome& outcome) {
    if (m_finished) return outcome;
    m_finished = true;
    // After a failed write nothing more is tried: the failure is the outcome.
    if (m_writer->Problem().kind != WriteProblem::Kind::None) return outcome;
    if (!m_writer->Finish(true)) return WriteFailure(m_writer->Problem(), m_writer->OpenedPath());
    return outcome;
}

const std::string& ConversionPipeline::OpenedPath() const { return m_writer->OpenedPath(); }
