#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "QuotedConverter.h"
#include "QuotedReference.h"

namespace {

using namespace std::string_literals;

struct NamedKernel {
    const char* name;
    QuotedKernel kernel;
};

// Every quoted kernel this processor runs; the scalar one always.
std::vector<NamedKernel> RunnableKernels() {
    std::vector<NamedKernel> kernels;
    for (const char* name : {"scalar", "avx2", "avx512"}) {
        if (const QuotedKernel kernel = QuotedKernelNamed(name)) kernels.push_back({name, kernel});
    }
    return kernels;
}

// Converts `input` handed to `kernel` in pieces that end at the given offsets,
// each piece and its output in an allocation of its own exact size, so that
// the address sanitizer sees a kernel read or write past either end.
reference::QuotedOutput Convert(QuotedKernel kernel, const std::string& input,
                                const CodePage& codePage,
                                const std::vector<std::size_t>& cuts = {}) {
    QuotedConverter converter(codePage, Dialect{FieldRules::Quoted}, kernel);
    reference::QuotedOutput result;
    std::size_t start = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(input.size());
    for (std::size_t end : ends) {
        const std::vector<char> in(input.begin() + static_cast<std::ptrdiff_t>(start),
                                   input.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<char> out(converter.MaxOutput(in.size()));
        result.text.append(out.data(), converter.Convert(in.data(), in.size(), out.data()));
        start = end;
    }
    std::vector<char> out(converter.MaxOutput(0));
    result.text.append(out.data(), converter.Finish(out.data()));
    result.unclosedQuoteLine = converter.UnclosedQuoteLine();
    return result;
}

struct Case {
    const char* name;
    unsigned codePage;
    std::string input;
    std::string expected;
    std::uint64_t unclosedQuoteLine = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class QuotedCaseTest : public testing::TestWithParam<Case> {};

// Each case on every kernel, whole and cut at every offset, and by the model.
TEST_P(QuotedCaseTest, EveryKernelWholeAndCutAtEveryOffset) {
    const Case& c = GetParam();
    const CodePage codePage = CodePage::FromNumber(c.codePage);
    const reference::QuotedOutput model = reference::ConvertQuotedFile(c.input, codePage);
    EXPECT_EQ(model.text, c.expected) << "the model";
    EXPECT_EQ(model.unclosedQuoteLine, c.unclosedQuoteLine) << "the model";
    // Long enough that the wide kernels see whole blocks: the case after a
    // run of plain records, which must come out as they went in.
    const std::string lead = "plain,record,of,some,length,0123456789\n";
    std::string longLead;
    for (int k = 0; k < 5; ++k) longLead += lead;
    std::string longExpected;
    for (int k = 0; k < 5; ++k) longExpected += "plain\trecord\tof\tsome\tlength\t0123456789\r\n";
    for (const NamedKernel& kernel : RunnableKernels()) {
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            const reference::QuotedOutput got = Convert(kernel.kernel, c.input, codePage, {cut});
            ASSERT_EQ(got.text, c.expected) << kernel.name << ", cut at " << cut;
            ASSERT_EQ(got.unclosedQuoteLine, c.unclosedQuoteLine) << kernel.name;
        }
        const reference::QuotedOutput got = Convert(kernel.kernel, longLead + c.input, codePage);
        EXPECT_EQ(got.text, longExpected + c.expected) << kernel.name << ", after 5 records";
        EXPECT_EQ(got.unclosedQuoteLine, c.unclosedQuoteLine == 0 ? 0 : c.unclosedQuoteLine + 5)
            << kernel.name << ", after 5 records";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, QuotedCaseTest,
    testing::Values(Case{"CommaInsideQuotes", 1252, "a,\"b,c\",d\n", "a\tb,c\td\r\n"},
                    Case{"DoubledQuoteIsOneQuote", 1252, "\"a\"\"b\"\r\n", "a\"b\r\n"},
                    Case{"QuoteInsideABareFieldIsData", 1252, "a\"b,c\n", "a\"b\tc\r\n"},
                    Case{"BytesAfterTheClosingQuoteAreData", 1252, "\"ab\"cd,e\n", "abcd\te\r\n"},
                    Case{"LineFeedInsideQuotes", 1252, "\"a\nb\",c\n", "a\\nb\tc\r\n"},
                    Case{"CrLfInsideQuotesIsOneLineFeed", 1252, "\"a\r\nb\",c\r\n", "a\\nb\tc\r\n"},
                    Case{"TabAndBackslashAreEscaped", 1252, "x\ty,z\\w\n", "x\\ty\tz\\\\w\r\n"},
                    Case{"LoneCrIsDataAndTheLastLineNeedsNoLf", 1252, "a\rb,c", "a\\rb\tc\r\n"},
                    Case{"EmptyQuotedField", 1252, "\"\"\n", "\r\n"},
                    Case{"TwoEmptyFields", 1252, ",\n", "\t\r\n"},
                    Case{"EndOfTextEndsTheInput", 1252,
                         "a,b\n\x1A"
                         "c,d\n",
                         "a\tb\r\n"},
                    Case{"SecondHalfUnder932IsNeverEscapedNorASeparator", 932, "\x95\x5C,\x81,x\n",
                         "\x95\x5C\t\x81,x\r\n"},
                    Case{"TheSameBytesUnder1252", 1252, "\x95\x5C,\x81,x\n",
                         "\x95\\\\\t\x81\tx\r\n"},
                    Case{"UnclosedQuoteIsWrittenAsRead", 1252, "x\n\"open,\nnever closed",
                         "x\r\nopen,\\nnever closed\r\n", 2},
                    // Beyond the list above: the edges between the rules.
                    Case{"QuoteOnlyOpensAtTheStartOfAField", 1252, "a,b\"c\",\"d\"\"\"\n",
                         "a\tb\"c\"\td\"\r\n"},
                    Case{"QuoteAfterTheClosingOneIsData", 1252, "\"a\"b\"c,d\n", "ab\"c\td\r\n"},
                    Case{"ThreeQuotesOpenAQuoteInside", 1252, "\"\"\"a\",b\n", "\"a\tb\r\n"},
                    Case{"EmptyLinesAndATrailingComma", 1252, "\n\r\na,\n", "\r\n\r\na\t\r\n"},
                    Case{"CrBeforeEndOfTextEndsTheLine", 1252, "a,b\r\x1A", "a\tb\r\n"},
                    Case{"TrailingCrEndsTheLastLine", 1252, "a,\"b\"\r", "a\tb\r\n"},
                    Case{"ClosingQuoteBeforeCrLf", 1252, "\"a\"\r\n\"b\"", "a\r\nb\r\n"},
                    Case{"NulIsData", 1252, "a\0,b\n"s, "a\0\tb\r\n"s},
                    Case{"LeadByteBeforeAQuoteUnder932KeepsTheFieldOpen", 932, "\"\x81\"\",x\"\n",
                         "\x81\"\tx\"\r\n"},
                    Case{"LeadByteBeforeALineEndStandsAlone", 932, "\x81\r\n\"\x81\n\",\x81\n",
                         "\x81\r\n\x81\\n\t\x81\r\n"},
                    Case{"LeadByteBeforeACrTakesIt", 932, "\x81\r,x\n", "\x81\r\tx\r\n"},
                    Case{"UnclosedAfterLineFeedsInsideQuotes", 1252, "a\n\"b\nc\",d\ne,\"f\ng\n",
                         "a\r\nb\\nc\td\r\ne\tf\\ng\\n\r\n", 4},
                    Case{"UnclosedCutByEndOfText", 1252, "\"a,b\x1A\"\n", "a,b\r\n", 1}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

// Pieces of CSV with every byte that matters in every role: quoted fields
// short and long (longer than a block), doubled quotes, quotes where they are
// data, commas, both line ends inside and outside quotes, lone CRs, TAB,
// backslash, NUL, 0x1A, and lead bytes followed by a comma, a quote, a
// backslash or a line end.
std::string GenerateInput(std::mt19937& random, std::size_t pieces) {
    static const std::string kPieces[] = {
        ","s,        "\""s,     "\"\""s,     "\r\n"s,        "\n"s,     "\r"s,     "\x1A"s,
        "\0"s,       "\t"s,     "\\"s,       "\xE9"s,        "\x81,"s,  "\x81\""s, "\x81\\"s,
        "\x81\r\n"s, "\x81\n"s, "\x95\x5C"s, "\x82\xA0"s,    "\x81\r"s, ",\""s,    "\",",
        "\"\r\n"s,   "\n\""s,   ",\"\","s,   "\"a,b\"\"c\""s};
    const std::string text =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit 0123456789 sed do eiusmod tempor";
    std::string input;
    for (std::size_t i = 0; i < pieces; ++i) {
        const unsigned kind = random() % 4;
        if (kind == 0) {
            input += text.substr(random() % text.size(), random() % 64);
        } else if (kind == 1) {
            // A quoted field, sometimes longer than a block, sometimes with a line end in it.
            std::string field = text.substr(0, random() % text.size());
            if (random() % 3 == 0) field.insert(random() % (field.size() + 1), "\r\n");
            if (random() % 3 == 0) field.insert(random() % (field.size() + 1), "\"\"");
            input += (random() % 2 == 0 ? ","s : "\n"s) + "\"" + field + "\"";
        } else {
            const std::string& piece = kPieces[random() % std::size(kPieces)];
            // 0x1A ends everything after it: keep it rare so that most inputs run to the end.
            if (piece == "\x1A" && random() % 8 != 0) continue;
            input += piece;
        }
    }
    return input;
}

// Generated inputs cut at every offset and at many random ones, so that every
// special byte, CR LF, lead byte and quote lands on both sides of a cut and
// at every place in a block.
TEST(QuotedKernelTest, EveryKernelMatchesTheModelOnGeneratedInputCutAnywhere) {
    std::mt19937 random(1313);
    for (unsigned number : {1252u, 932u}) {
        const CodePage codePage = CodePage::FromNumber(number);
        for (int round = 0; round < 60; ++round) {
            const std::string input = GenerateInput(random, 1 + random() % 24);
            const reference::QuotedOutput expected = reference::ConvertQuotedFile(input, codePage);
            std::vector<std::vector<std::size_t>> cuttings{{}};
            for (std::size_t at = 0; at <= input.size(); ++at) cuttings.push_back({at});
            for (int many = 0; many < 20; ++many) {
                std::vector<std::size_t> cuts;
                for (std::size_t at = 0; at < input.size(); at += random() % 80) cuts.push_back(at);
                cuttings.push_back(cuts);
            }
            for (const NamedKernel& kernel : RunnableKernels()) {
                for (const std::vector<std::size_t>& cuts : cuttings) {
                    const reference::QuotedOutput got =
                        Convert(kernel.kernel, input, codePage, cuts);
                    ASSERT_EQ(got.text, expected.text)
                        << kernel.name << " kernel, code page " << number << ", round " << round
                        << ", " << cuts.size() << " cuts, first at "
                        << (cuts.empty() ? 0 : cuts[0]);
                    ASSERT_EQ(got.unclosedQuoteLine, expected.unclosedQuoteLine)
                        << kernel.name << " kernel, code page " << number << ", round " << round;
                }
            }
        }
    }
}

// KESTROVA_KERNEL names a kernel that runs, or is refused by name; there is no
// SSE2 quoted kernel, and asking for the SSE2 kernels means the scalar one here.
TEST(QuotedKernelTest, TheKernelVariableChoosesOrIsRefusedByName) {
    EXPECT_EQ(QuotedKernelNamed("scalar"), &ConvertQuotedScalar);
    EXPECT_EQ(QuotedKernelNamed("sse2"), &ConvertQuotedScalar);
    for (const char* name : {"scalar", "sse2", "avx2", "avx512"}) {
        const QuotedKernelChoice choice = ChooseQuotedKernel(name);
        EXPECT_EQ(choice.kernel, QuotedKernelNamed(name)) << name;
        if (choice.kernel) {
            EXPECT_EQ(choice.refusal, "") << name;
        } else {
            EXPECT_NE(choice.refusal.find(std::string("\"") + name + "\""), std::string::npos);
            EXPECT_NE(choice.refusal.find("cannot run"), std::string::npos) << choice.refusal;
        }
    }
    const QuotedKernelChoice unknown = ChooseQuotedKernel("mmx");
    EXPECT_EQ(unknown.kernel, nullptr);
    EXPECT_NE(unknown.refusal.find("\"mmx\""), std::string::npos) << unknown.refusal;
#ifdef __x86_64__
    // Unforced, the widest kernel the processor runs.
    const QuotedKernelChoice widest = ChooseQuotedKernel(nullptr);
    for (const char* name : {"avx512", "avx2", "scalar"}) {
        if (const QuotedKernel kernel = QuotedKernelNamed(name)) {
            EXPECT_EQ(widest.kernel, kernel) << name;
            break;
        }
    }
#endif
}

}  // namespace
