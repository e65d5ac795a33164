#include "ConversionPipeline.h"

#include <cstdint>
#include <optional>
#include <type_traits>

#include "Buffer.h"
#include "ByteOrderMark.h"
#include "CodePageTables.h"
#include "QuotedConverter.h"
#include "QuotedFieldNotice.h"
#include "RecordWriter.h"
#include "TextConverter.h"
#include "Utf8Decoder.h"
#include "Utf8Table.h"

namespace {

// Small enough that a piece and its output stay in the processor's cache
// between the read, the conversion and the write.
constexpr std::size_t kPieceSize = 128 * 1024;
// Enough of an input's start to know its byte-order mark.
constexpr std::size_t kMarkSize = 4;
// Decoded into UTF-8, a piece goes to the converter in steps that, grown by as
// much as three times, still fit the room made for a piece.
constexpr std::size_t kDecodeStep = 32 * 1024;
static_assert(Utf8Decoder::Room(kDecodeStep) <= kPieceSize);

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
          m_converter(MakeConverter(pipeline)) {
        const ConversionOptions& options = pipeline.m_options;
        if (options.noticeQuotedFields && !options.dialect.Quoted()) {
            m_notice.emplace(options.dialect.separator);
        }
        if (options.toUtf8) {
            // The plain conversion reads no further than a 0x1A: neither does its decoding.
            m_decoder.emplace(pipeline.m_utf8Table.get(), pipeline.m_kernels.decode,
                              !options.dialect.Quoted());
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
                return Counted(
                    CannotReadInput(m_inputPath, reason, !m_writer.OpenedPath().empty()));
            }
            if (got == 0) break;
            if (markChecked) {
                const char* encoding = WideUnicodeEncoding(piece, got);
                // Decoded, UTF-16 is read like any other text; UTF-32 never is.
                if (encoding && (!m_decoder || IsUtf32(encoding))) {
                    return WideUnicodeInput(m_inputPath, encoding);
                }
            }
            first = false;
            bytesRead += got;
            if (m_progress) m_progress->BytesRead(bytesRead);
            if (!m_decoder) {
                if (!Convert(piece, got)) return Stopped();
                continue;
            }
            char* const decoded = m_pipeline.m_decoded->data();
            for (std::size_t at = 0; at < got && !m_converter.Ended(); at += kDecodeStep) {
                const std::size_t step = got - at < kDecodeStep ? got - at : kDecodeStep;
                if (!Convert(decoded, m_decoder->Decode(piece + at, step, decoded))) {
                    return Stopped();
                }
            }
        }
        if (m_decoder) {
            char* const decoded = m_pipeline.m_decoded->data();
            if (!Convert(decoded, m_decoder->Finish(decoded))) return Stopped();
        }
        char* const out = m_writer.Reserve(m_converter.MaxOutput(0));
        if (!Write(out, m_converter.Finish(out))) return Stopped();
        ConversionOutcome outcome = Completed();
        if (m_notice && m_notice->Found()) outcome.quotedFieldsIn = m_inputPath;
        if constexpr (std::is_same_v<Converter, QuotedConverter>) {
            // The record is written as read; the person learns where the quote began.
            if (m_converter.UnclosedQuoteLine() != 0) {
                outcome = UnclosedQuote(m_inputPath, m_converter.UnclosedQuoteLine());
            }
        }
        return Counted(outcome);
    }

private:
    static Converter MakeConverter(const ConversionPipeline& pipeline) {
        const ConversionOptions& options = pipeline.m_options;
        // Decoded text is UTF-8, where every byte below 0x80 is a character of its own.
        const CodePage& codePage = options.toUtf8 ? pipeline.m_utf8 : options.codePage;
        if constexpr (std::is_same_v<Converter, QuotedConverter>) {
            return Converter(codePage, options.dialect, pipeline.m_kernels.quoted);
        } else {
            return Converter(codePage, options.dialect, pipeline.m_kernels.plain);
        }
    }

    // Converts `size` bytes of text at `in` and passes them on.
    bool Convert(const char* in, std::size_t size) {
        if (m_notice) m_notice->Look(in, size);
        char* const out = m_writer.Reserve(m_converter.MaxOutput(size));
        return Write(out, m_converter.Convert(in, size, out));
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
    ConversionOutcome Failed() {
        return Counted(WriteFailure(m_writer.Problem(), m_writer.OpenedPath()));
    }
    // `outcome`, with the bytes of this input read so far that were not text.
    ConversionOutcome Counted(ConversionOutcome outcome) const {
        if (m_decoder && m_decoder->Replacements() != 0) {
            outcome.replaced.push_back({m_inputPath, m_decoder->EncodingName(),
                                        m_decoder->Replacements(),
                                        m_decoder->FirstReplacementLine()});
        }
        return outcome;
    }

    ConversionPipeline& m_pipeline;
    RecordWriter& m_writer;
    const std::string& m_inputPath;
    InputFile& m_input;
    ConversionProgress* m_progress;
    Converter m_converter;
    std::optional<Utf8Decoder> m_decoder;
    std::optional<QuotedFieldNotice> m_notice;
    bool m_headerDiffers = false;
};

ConversionPipeline::ConversionPipeline(const std::string& outputName, FileSystem& files,
                                       const FileIdentity& input, const ConversionOptions& options,
                                       const Kernels& kernels)
    : m_options(options),
      m_kernels(kernels),
      m_piece(std::make_unique<Buffer>(kPieceSize)),
      m_decoded(options.toUtf8 ? std::make_unique<Buffer>(kPieceSize) : nullptr),
      m_utf8(CodePage::FromNumber(65001)),
      m_writer(std::make_unique<RecordWriter>(outputName, files, input, LargestPiece(options))),
      m_headers(options.dialect.header, options.headerWritten) {
    if (options.toUtf8) {
        if (const CodePageTable* table = FindCodePageTable(options.codePage.Number())) {
            m_utf8Table = std::make_unique<Utf8Table>(*table);
        }
    }
}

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
    if (!m_writer->Finish(true)) {
        ConversionOutcome failure = WriteFailure(m_writer->Problem(), m_writer->OpenedPath());
        failure.replaced = outcome.replaced;
        return failure;
    }
    return outcome;
}

const std::string& ConversionPipeline::OpenedPath() const { return m_writer->OpenedPath(); }
