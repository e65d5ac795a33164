#include "InputSniff.h"

#include "DecodeKernel.h"
#include "SampleRecords.h"
#include "Utf8Decoder.h"

namespace {

// UTF-16 text, read into UTF-8, where separators and quotes are bytes again.
std::string FromUtf16(std::string_view start, bool wholeInput) {
    Utf8Decoder decoder(nullptr, kDecodeScalar, false);
    std::string text(Utf8Decoder::Room(start.size()) + Utf8Decoder::Room(0), '\0');
    std::size_t size = decoder.Decode(start.data(), start.size(), text.data());
    if (wholeInput) size += decoder.Finish(text.data() + size);
    text.resize(size);
    return text;
}

}  // namespace

SniffedInput SniffInput(std::string_view start, bool wholeInput) {
    SniffedInput sniffed;
    sniffed.codePage = SniffCodePage(start, wholeInput);
    const unsigned number = sniffed.codePage.codePage;
    std::string decoded;
    std::string_view text = start;
    // UTF-32, and UTF-16 without its mark: no run reads them.
    if (number == 12000 || number == 12001 ||
        sniffed.codePage.basis == CodePageVerdict::Basis::Utf16Pattern) {
        sniffed.readable = false;
        return sniffed;
    }
    if (number == 1200 || number == 1201) {
        decoded = FromUtf16(start, wholeInput);
        text = decoded;
    }
    // Undecided, the first candidate's lead bytes: the report's command takes it.
    const std::vector<unsigned>& candidates = sniffed.codePage.candidates;
    const CodePage codePage =
        CodePage::FromNumber(number != 0 || candidates.empty() ? number : candidates.front());
    sniffed.separator = SniffSeparator(text, wholeInput, codePage);
    sniffed.quoting = CountQuotingHabits(text, sniffed.separator.separator, codePage);
    sniffed.backslashEscape = sniffed.quoting.BackslashEscaped();
    sniffed.escapeUnsure = sniffed.quoting.Mixed();
    sniffed.lineEnds = CountLineEndKinds(text, wholeInput);
    InputFormat& format = sniffed.format;
    format.codePage = codePage;
    format.fields = FieldRules::Quoted;
    format.separator = sniffed.separator.separator;
    if (sniffed.backslashEscape) format.escape = '\\';
    const SampleRecords sample = ReadSample(text, wholeInput, format);
    sniffed.header = SniffHeader(sample.records);
    format.header = sniffed.header.header && sniffed.header.sure;
    // Text in ASCII alone reads as UTF-8, and so does UTF-16 once its mark was read.
    if (number == 20127 || number == 1200 || number == 1201) {
        format.codePage = CodePage::FromNumber(65001);
    }
    return sniffed;
}
