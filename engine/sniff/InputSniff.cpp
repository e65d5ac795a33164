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
    const CodePage codePage = CodePage::FromNumber(number);
    sniffed.separator = SniffSeparator(text, wholeInput, codePage);
    sniffed.quoting = CountQuotingHabits(text, sniffed.separator.separator, codePage);
    sniffed.backslashEscape = sniffed.quoting.BackslashEscaped();
    sniffed.escapeUnsure = sniffed.quoting.Mixed();
    sniffed.lineEnds = CountLineEndKinds(text, wholeInput);
    Dialect dialect;
    dialect.separator = sniffed.separator.separator;
    if (sniffed.backslashEscape) dialect.escape = '\\';
    const SampleRecords sample = ReadSample(text, wholeInput, codePage, dialect);
    sniffed.header = SniffHeader(sample.records);
    return sniffed;
}
