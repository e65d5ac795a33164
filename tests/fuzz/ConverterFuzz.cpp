// Feeds arbitrary bytes, cut into arbitrary reads, to the streaming converter
// under an arbitrary code page and dialect (separator, record end, NULLs), in
// the plain conversion or the one that keeps quoted fields whole, and stops at
// the first output that differs from the model of that conversion.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Kernels.h"
#include "QuotedConverter.h"
#include "QuotedReference.h"
#include "Reference.h"
#include "TextConverter.h"

namespace {

// The double-byte code pages with their own lead bytes, and single-byte ones.
constexpr unsigned kCodePages[] = {932, 936, 949, 950, 54936, 1361, 1252, 65001};
// The separators people use, and the two that are also escaped bytes.
constexpr char kSeparators[] = {',', ';', '\t', '|', '\\'};

template <class Converter>
std::string Convert(Converter& converter, const std::string& text,
                    const std::vector<std::size_t>& cuts) {
    std::string result;
    std::size_t position = 0;
    for (std::size_t piece = 0; position < text.size() && !converter.Ended(); ++piece) {
        const std::size_t size = std::min(cuts[piece % cuts.size()], text.size() - position);
        // Each read and each output area in an allocation of its own size, so that
        // the address sanitizer sees a step past either end.
        const auto in = std::make_unique<char[]>(size);
        text.copy(in.get(), size, position);
        const auto out = std::make_unique<char[]>(converter.MaxOutput(size));
        result.append(out.get(), converter.Convert(in.get(), size, out.get()));
        position += size;
    }
    const auto out = std::make_unique<char[]>(converter.MaxOutput(0));
    result.append(out.get(), converter.Finish(out.get()));
    return result;
}

// A process that cannot run the kernel asked for (KESTROVA_KERNEL) stops here,
// before any input, with its own exit status, so that no other kernel's run is
// taken for that one's.
constexpr int kKernelRefused = 3;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const KernelChoice& kernels = ChosenKernels();
    if (!kernels.kernels) {
        std::fprintf(stderr, "converter_fuzz: %s\n", kernels.refusal.c_str());
        std::exit(kKernelRefused);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    // The code page, the dialect and the cutting come from the end of the data,
    // the text from the rest.
    const CodePage codePage = CodePage::FromNumber(provider.PickValueInArray(kCodePages));
    Dialect dialect;
    dialect.fields = provider.ConsumeBool() ? FieldRules::Quoted : FieldRules::Plain;
    dialect.separator = provider.PickValueInArray(kSeparators);
    dialect.lfOnly = provider.ConsumeBool();
    dialect.nulls = provider.ConsumeBool() && dialect.Quoted();
    std::vector<std::size_t> cuts(provider.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (std::size_t& cut : cuts) cut = provider.ConsumeIntegralInRange<std::size_t>(1, 300);
    const std::string text = provider.ConsumeRemainingBytesAsString();

    if (dialect.Quoted()) {
        QuotedConverter converter(codePage, dialect, ChosenKernels().kernels->quoted);
        const reference::QuotedOutput expected =
            reference::ConvertQuotedFile(text, codePage, dialect);
        const std::string actual = Convert(converter, text, cuts);
        if (actual != expected.text ||
            converter.UnclosedQuoteLine() != expected.unclosedQuoteLine) {
            std::fprintf(stderr,
                         "Quoted fields: output differs from the model (code page %u, separator "
                         "0x%02X, lf %d, nulls %d, %zu bytes in)\n",
                         codePage.Number(), static_cast<unsigned>(dialect.separator),
                         dialect.lfOnly, dialect.nulls, text.size());
            std::abort();
        }
        return 0;
    }
    TextConverter converter(codePage, dialect, ChosenKernels().kernels->plain);
    const std::string expected = reference::ConvertFile(text, codePage, dialect);
    const std::string actual = Convert(converter, text, cuts);
    if (actual != expected) {
        std::fprintf(stderr,
                     "Output differs from the reference (code page %u, separator 0x%02X, lf %d, "
                     "%zu bytes in)\n",
                     codePage.Number(), static_cast<unsigned>(dialect.separator), dialect.lfOnly,
                     text.size());
        std::abort();
    }
    return 0;
}
