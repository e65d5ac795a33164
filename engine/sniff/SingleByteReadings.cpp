#include "SingleByteReadings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "Characters.h"
#include "CodePageTables.h"
#include "Languages.h"

namespace {

// The languages written in each single-byte code page; a page without a row
// (20127, ASCII alone) is not scored. Where a language has a Windows page, the
// DOS, ISO and KOI8 pages of its script list it too, but are not its home.
constexpr std::string_view kWestern = "de fr es pt it nl ca sv fi da is sq";
constexpr std::string_view kCentral = "pl cs sk hu hr sl ro de";
constexpr std::string_view kTurkish = "tr de fr es pt it nl ca sv fi da sq";
// Polish and German are written with the letters of the Baltic pages too.
constexpr std::string_view kBaltic = "lt lv et pl de";
const std::pair<unsigned, std::string_view> kPageLanguages[] = {
    {437, kWestern},
    {720, "ar"},
    {737, "el"},
    {775, kBaltic},
    {850, kWestern},
    {852, kCentral},
    {855, "ru bg sr mk"},
    {857, "tr"},
    {858, kWestern},
    {860, kWestern},
    {861, kWestern},
    {862, "he"},
    {863, kWestern},
    {864, "ar"},
    {865, kWestern},
    {866, "ru uk be bg"},
    {869, "el"},
    {874, "th"},
    {1250, kCentral},
    {1251, "ru uk bg be sr mk"},
    {1252, kWestern},
    {1253, "el"},
    {1254, kTurkish},
    {1255, "he"},
    {1256, "ar fa fr"},
    {1257, kBaltic},
    {1258, "vi fr"},
    {20866, "ru bg"},
    {21866, "ru uk be bg"},
    {28591, kWestern},
    {28592, kCentral},
    {28593, "eo mt tr"},
    {28594, "lt lv et"},
    {28595, "ru bg sr mk be"},
    {28596, "ar"},
    {28597, "el"},
    {28598, "he"},
    {28599, kTurkish},
    {28603, kBaltic},
    {28605, kWestern},
};

// How likely each kind of character is among the non-ASCII characters of a
// language's text; its own letters share most of it by their shares, each
// punctuation mark or sign has a small part.
constexpr double kOwnLetters = 0.9;
// Of a letter's share in scripts with capitals, the small letter's: text is
// mostly in small letters, or, in a column of names or codes, all in capitals.
constexpr double kSmallLetters[] = {0.7, 0.1};
constexpr double kOtherLetterOfScript = 0.001;
constexpr double kLetterOfOtherScript = 0.00005;
constexpr double kUnlistedMark = 0.002;
constexpr double kDigitOfScript = 0.01;
constexpr double kPunctuation = 0.003;
constexpr double kSign = 0.0005;
constexpr double kOddSymbol = 0.0001;
constexpr double kBadSymbol = 0.00002;
constexpr double kControl = 0.000002;
constexpr double kFormatInRightToLeft = 0.01;

// What neighbours cost that text in its own code page hardly ever has.
constexpr double kScriptSwitch = 5.0;        // a word's letters in two scripts
constexpr double kCaseRise = 3.5;            // a capital after a small letter in a word
constexpr double kSymbolByLetter = 3.0;      // a symbol against a letter
constexpr double kStrayMark = 5.0;           // a mark on no letter, or on another script's
constexpr double kAccentedNeighbours = 1.0;  // two Latin letters beyond ASCII side by side
constexpr double kClosedWordStart = 4.0;  // a word that begins with ’ or ” and goes on in letters

bool HasCase(Script script) {
    return script == Script::Latin || script == Script::Greek || script == Script::Cyrillic;
}

struct Weighed {
    double probability;
    bool native;
};

// How likely `c` is among the non-ASCII characters of `language`'s text, when
// `smallShare` of its letters are small ones.
Weighed Likelihood(const Language& language, const std::vector<std::pair<char32_t, double>>& shares,
                   char32_t c, const CharacterClass& k, double smallShare) {
    const double caseShare = !HasCase(k.script) ? 1.0 : k.upper ? 1.0 - smallShare : smallShare;
    if (k.kind == Kind::Letter || k.kind == Kind::Mark) {
        const char32_t small = ToSmallLetter(c);
        for (const auto& [letter, share] : shares) {
            if (letter == c || letter == small) return {kOwnLetters * share * caseShare, true};
        }
        if (k.script != language.script) return {kLetterOfOtherScript, false};
        if (k.kind == Kind::Mark)
            return {language.marks ? kUnlistedMark : kLetterOfOtherScript, false};
        return {kOtherLetterOfScript * caseShare, false};
    }
    switch (k.kind) {
        case Kind::Digit:
            return {k.script == language.script ? kDigitOfScript : kLetterOfOtherScript, false};
        case Kind::Punctuation:
            return {kPunctuation, false};
        case Kind::Sign:
        case Kind::Space:
            return {kSign, false};
        case Kind::OddSymbol:
            return {kOddSymbol, false};
        case Kind::BadSymbol:
            return {kBadSymbol, false};
        case Kind::Control:
            return {kControl, false};
        case Kind::Format: {
            const bool rightToLeft =
                language.script == Script::Hebrew || language.script == Script::Arabic;
            return {rightToLeft ? kFormatInRightToLeft : kLetterOfOtherScript, false};
        }
        case Kind::Letter:
        case Kind::Mark:
            break;
    }
    return {kBadSymbol, false};
}

// What the pair of `a` followed by `b` costs.
double Neighbours(const CharacterClass& a, const CharacterClass& b) {
    double cost = 0;
    if (a.IsLetter() && b.IsLetter()) {
        if (a.script != b.script) {
            cost += kScriptSwitch;
        } else if (a.lower && b.upper) {
            cost += kCaseRise;
        }
    }
    if ((a.IsLetter() && b.IsSymbol()) || (a.IsSymbol() && b.IsLetter())) cost += kSymbolByLetter;
    if (b.kind == Kind::Mark) {
        if (a.IsLetter() ? a.script != b.script : a.kind != Kind::Mark) cost += kStrayMark;
    }
    return cost;
}

struct LanguageWeights {
    const Language* language;
    bool home;
    // Latin letters beyond ASCII seldom stand side by side in its words.
    bool accentsApart;
    // The points of each byte from 0x80 up, for each share of small letters.
    std::array<std::array<double, 128>, std::size(kSmallLetters)> points;
    std::array<bool, 128> native;
    std::string nativeWhat;
};

struct PageModel {
    unsigned number;
    const std::uint16_t* high;
    std::array<CharacterClass, 256> classes;
    std::vector<LanguageWeights> languages;
    // The bytes' classes numbered (ASCII apart from the rest), and what two of
    // them cost side by side, and at the start of a word: a pair of bytes is
    // then two lookups, for text with tens of thousands of different pairs.
    std::array<std::uint8_t, 256> ids;
    std::size_t idCount = 0;
    std::vector<double> pairCosts;
    std::vector<double> wordStartCosts;
    std::vector<bool> accentedPairs;  // two Latin letters beyond ASCII

    void NumberClasses() {
        std::vector<std::pair<CharacterClass, bool>> distinct;
        for (unsigned octet = 0; octet < 256; ++octet) {
            const std::pair<CharacterClass, bool> key = {classes[octet], octet >= 0x80};
            const auto found = std::find(distinct.begin(), distinct.end(), key);
            ids[octet] = static_cast<std::uint8_t>(found - distinct.begin());
            if (found == distinct.end()) distinct.push_back(key);
        }
        idCount = distinct.size();
        for (const auto& [a, aHigh] : distinct) {
            for (const auto& [b, bHigh] : distinct) {
                pairCosts.push_back(Neighbours(a, b));
                wordStartCosts.push_back(a.closing && b.IsLetter() ? kClosedWordStart : 0);
                accentedPairs.push_back(aHigh && bHigh && a.IsLetter() && b.IsLetter() &&
                                        a.script == Script::Latin && b.script == Script::Latin);
            }
        }
    }
};

std::vector<PageModel> BuildModels() {
    std::vector<PageModel> models;
    for (const auto& [number, codes] : kPageLanguages) {
        const CodePageTable* table = FindCodePageTable(number);
        if (!table || codes.empty()) continue;
        PageModel& model = models.emplace_back();
        model.number = number;
        model.high = table->high;
        for (unsigned octet = 0; octet < 256; ++octet) {
            model.classes[octet] = Classify(octet < 0x80 ? octet : table->high[octet - 0x80]);
        }
        model.NumberClasses();
        std::string_view rest = codes;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            const Language* language = FindLanguage(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (!language) continue;
            const auto shares = LetterShares(*language);
            LanguageWeights& weights = model.languages.emplace_back();
            weights.language = language;
            weights.home = language->home == number;
            weights.accentsApart =
                language->script == Script::Latin && std::string_view(language->code) != "vi";
            weights.nativeWhat = std::string(language->name) + " letters";
            for (std::size_t cased = 0; cased < std::size(kSmallLetters); ++cased) {
                for (unsigned i = 0; i < 128; ++i) {
                    const Weighed weighed =
                        table->high[i] == 0
                            ? Weighed{kControl, false}
                            : Likelihood(*language, shares, table->high[i], model.classes[i + 0x80],
                                         kSmallLetters[cased]);
                    weights.points[cased][i] = std::log(weighed.probability) + kRandomByte;
                    weights.native[i] = weighed.native;
                }
            }
        }
    }
    return models;
}

const std::vector<PageModel>& Models() {
    static const std::vector<PageModel> models = BuildModels();
    return models;
}

}  // namespace

namespace {

bool IsAsciiLetter(unsigned octet) { return (octet | 0x20u) >= 'a' && (octet | 0x20u) <= 'z'; }

// Counts of pairs of bytes, and the pairs counted, in the order first seen.
class PairCounts {
public:
    void Add(unsigned first, unsigned second) {
        const unsigned index = first << 8 | second;
        if (m_counts[index]++ == 0) m_seen.push_back(static_cast<std::uint16_t>(index));
    }
    std::vector<BytePairs::Pair> Pairs() const {
        std::vector<BytePairs::Pair> pairs;
        pairs.reserve(m_seen.size());
        for (const std::uint16_t index : m_seen) {
            pairs.push_back({static_cast<unsigned char>(index >> 8),
                             static_cast<unsigned char>(index & 0xFF), m_counts[index]});
        }
        return pairs;
    }

private:
    std::vector<std::uint32_t> m_counts = std::vector<std::uint32_t>(65536);
    std::vector<std::uint16_t> m_seen;
};

}  // namespace

BytePairs::BytePairs(std::string_view text) {
    PairCounts pairs;
    PairCounts wordStarts;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    unsigned beforePrevious = ' ';
    unsigned previous = ' ';
    std::size_t i = 0;
    while (i < size) {
        // Eight bytes of ASCII after ASCII pair with nothing: most text is such.
        std::uint64_t word;
        if (previous < 0x80 && i + 8 <= size &&
            (std::memcpy(&word, bytes + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            beforePrevious = bytes[i - 2];
            previous = bytes[i - 1];
            continue;
        }
        const unsigned octet = bytes[i++];
        if (octet >= 0x80) {
            ++m_single[octet];
            ++m_highBytes;
            pairs.Add(previous, octet);
        } else if (previous >= 0x80) {
            pairs.Add(previous, octet);
        }
        if (previous >= 0x80 && beforePrevious < 0x80 && !IsAsciiLetter(beforePrevious)) {
            wordStarts.Add(previous, octet);
        }
        beforePrevious = previous;
        previous = octet;
    }
    for (unsigned high = 0; high < 128; ++high) {
        if (m_single[high + 0x80] != 0) m_occurring.push_back(static_cast<unsigned char>(high));
    }
    m_pairs = pairs.Pairs();
    m_wordStarts = wordStarts.Pairs();
}

std::vector<Reading> ReadSingleByte(const BytePairs& pairs) {
    std::vector<Reading> readings;
    for (const PageModel& model : Models()) {
        Reading& reading = readings.emplace_back();
        reading.codePage = model.number;
        for (const unsigned i : pairs.Occurring()) {
            if (model.high[i] == 0)
                reading.replaced += pairs.Count(static_cast<unsigned char>(i + 0x80));
        }
        reading.characters = pairs.HighBytes() - reading.replaced;
        if (reading.replaced != 0) continue;
        double neighbours = 0;
        std::uint64_t accentedNeighbours = 0;
        for (const BytePairs::Pair& pair : pairs.Pairs()) {
            const std::size_t both = model.ids[pair.first] * model.idCount + model.ids[pair.second];
            neighbours += pair.count * model.pairCosts[both];
            if (model.accentedPairs[both]) accentedNeighbours += pair.count;
        }
        for (const BytePairs::Pair& pair : pairs.WordStarts()) {
            neighbours += pair.count * model.wordStartCosts[model.ids[pair.first] * model.idCount +
                                                            model.ids[pair.second]];
        }
        reading.points = -std::numeric_limits<double>::infinity();
        const LanguageWeights* best = nullptr;
        for (const LanguageWeights& weights : model.languages) {
            double points = -neighbours - (weights.home ? 0 : kNotHome);
            if (weights.accentsApart)
                points -= kAccentedNeighbours * static_cast<double>(accentedNeighbours);
            double letters = -std::numeric_limits<double>::infinity();
            for (const auto& cased : weights.points) {
                double sum = 0;
                for (const unsigned i : pairs.Occurring()) {
                    const std::uint64_t count = pairs.Count(static_cast<unsigned char>(i + 0x80));
                    sum += static_cast<double>(count) * cased[i];
                }
                letters = std::max(letters, sum);
            }
            points += letters;
            if (points > reading.points) {
                reading.points = points;
                best = &weights;
            }
        }
        if (!best) continue;
        reading.language = best->language->name;
        reading.nativeWhat = best->nativeWhat.c_str();
        for (const unsigned i : pairs.Occurring()) {
            if (best->native[i])
                reading.native += pairs.Count(static_cast<unsigned char>(i + 0x80));
        }
    }
    return readings;
}

bool ReadTheSame(unsigned a, unsigned b, const BytePairs& pairs) {
    const CodePageTable* first = FindCodePageTable(a);
    const CodePageTable* second = FindCodePageTable(b);
    if (!first || !second || first->rows || second->rows) return false;
    for (unsigned i = 0; i < 128; ++i) {
        if (pairs.Count(static_cast<unsigned char>(i + 0x80)) != 0 &&
            first->high[i] != second->high[i]) {
            return false;
        }
    }
    return true;
}
