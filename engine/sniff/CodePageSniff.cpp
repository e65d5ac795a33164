#include "CodePageSniff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "ByteOrderMark.h"
#include "CodePageNames.h"
#include "CountText.h"
#include "DoubleByteReadings.h"
#include "SingleByteReadings.h"
#include "UnicodeShapes.h"

namespace {

using Basis = CodePageVerdict::Basis;

// Valid UTF-8 with no more characters beyond ASCII than this is checked
// against the code pages: two bytes may happen to be a UTF-8 sequence.
constexpr std::uint64_t kFewUtf8Characters = 2;
constexpr std::size_t kMostCandidates = 6;
// The part of a decided reading's letters that must be its languages' own:
// text in the right page has hardly any others.
constexpr std::uint64_t kExplainedPart[] = {3, 4};

// The share in whole percent, 100 only for all.
std::uint64_t Percent(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) return 0;
    const std::uint64_t rounded = (200 * part + whole) / (2 * whole);
    return part != whole && rounded == 100 ? 99 : rounded;
}

bool IsWindowsPage(unsigned number) {
    return number == 874 || number == 932 || number == 936 || number == 949 || number == 950 ||
           (number >= 1250 && number <= 1258);
}

CodePageVerdict FromMark(const char* encoding) {
    const std::string_view name = encoding;
    const unsigned number = name == "UTF-8"      ? 65001
                            : name == "UTF-16LE" ? 1200
                            : name == "UTF-16BE" ? 1201
                            : name == "UTF-32LE" ? 12000
                                                 : 12001;
    return {Basis::ByteOrderMark, number, std::string("a ") + encoding + " byte-order mark", {}};
}

// The verdict from the NUL bytes, if they tell one.
bool FromNuls(const NulPattern& nuls, CodePageVerdict& verdict) {
    using Form = NulPattern::Form;
    const auto placedIn = [&](const char* form, const char* where) {
        return "NUL bytes where " + std::string(form) +
               " text without a byte-order mark has them: " + Grouped(nuls.placed) + " of its " +
               CountOf(nuls.nuls, "NUL byte", "NUL bytes") + " " + where;
    };
    switch (nuls.form) {
        case Form::Text:
            return false;
        case Form::Utf16Le:
            verdict = {Basis::Utf16Pattern, 1200, placedIn("UTF-16LE", "end a pair of bytes"), {}};
            return true;
        case Form::Utf16Be:
            verdict = {
                Basis::Utf16Pattern, 1201, placedIn("UTF-16BE", "begin a pair of bytes"), {}};
            return true;
        case Form::Utf32Le:
            verdict = {Basis::Undecided, 0, placedIn("UTF-32LE", "are in its places"), {12000}};
            return true;
        case Form::Utf32Be:
            verdict = {Basis::Undecided, 0, placedIn("UTF-32BE", "are in its places"), {12001}};
            return true;
        case Form::NotText:
            verdict = {Basis::Undecided,
                       0,
                       CountOf(nuls.nuls, "NUL byte", "NUL bytes") +
                           (nuls.unpaired != 0
                                ? " as in UTF-16, but " +
                                      CountOf(nuls.unpaired, "code unit is", "code units are") +
                                      " half a surrogate pair: not text"
                                : " in no pattern of UTF-16 or UTF-32: not text in any code page"),
                       {}};
            return true;
    }
    return false;
}

CodePageVerdict AsciiOnly(std::string_view start, bool wholeInput) {
    const char* const same = "it reads the same in every ASCII-compatible code page";
    if (start.empty()) return {Basis::AsciiOnly, 20127, std::string("no bytes: ") + same, {}};
    if (wholeInput) return {Basis::AsciiOnly, 20127, std::string("only ASCII: ") + same, {}};
    return {Basis::AsciiOnly,
            20127,
            "only ASCII in its first " + CountOf(start.size(), "byte", "bytes") + ": " + same,
            {}};
}

// How the code pages with tables read `start`, best first, and what that decides.
struct Scoring {
    CodePageVerdict verdict;
    std::vector<Reading> clean;  // the readings that replace nothing, best first
};

// "French in Windows Western European (1252)".
std::string LanguageIn(const Reading& reading) {
    return reading.language + " in " + CodePageName(reading.codePage);
}

Scoring Score(std::string_view start, bool wholeInput) {
    const BytePairs pairs(start);
    // The double-byte pages' replacements need counting to the end only where
    // every page replaces some: then the fewest are told.
    const std::uint64_t enough = SomeSingleByteReadsAll(pairs) ? 0 : UINT64_MAX;
    std::vector<Reading> doubleByte = ReadDoubleByte(start, wholeInput, enough);
    double elsewhere = -std::numeric_limits<double>::infinity();
    for (const Reading& reading : doubleByte) {
        if (reading.replaced == 0 && reading.characters != 0)
            elsewhere = std::max(elsewhere, reading.points);
    }
    std::vector<Reading> readings = ReadSingleByte(pairs, elsewhere);
    for (Reading& reading : doubleByte) readings.push_back(std::move(reading));

    Scoring scoring;
    for (const Reading& reading : readings) {
        if (reading.replaced == 0 && reading.characters != 0) scoring.clean.push_back(reading);
    }
    if (scoring.clean.empty()) {
        std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
            return a.replaced < b.replaced;
        });
        std::vector<unsigned> fewest;
        for (const Reading& reading : readings) {
            if (reading.replaced == readings[0].replaced && fewest.size() < kMostCandidates) {
                fewest.push_back(reading.codePage);
            }
        }
        scoring.verdict = {Basis::Undecided, 0,
                           "every code page with a table replaces some of its bytes; " +
                               CodePageName(readings[0].codePage) + " the fewest, " +
                               Grouped(readings[0].replaced),
                           fewest};
        return scoring;
    }
    // A DOS, ISO or KOI8 page that reads every byte as a Windows page does
    // offers no other reading: the Windows page stands for both.
    std::vector<Reading> kept;
    for (const Reading& reading : scoring.clean) {
        const bool same =
            !IsWindowsPage(reading.codePage) &&
            std::any_of(scoring.clean.begin(), scoring.clean.end(), [&](const Reading& other) {
                return IsWindowsPage(other.codePage) &&
                       ReadTheSame(reading.codePage, other.codePage, pairs);
            });
        if (!same) kept.push_back(reading);
    }
    scoring.clean = kept;
    std::stable_sort(scoring.clean.begin(), scoring.clean.end(),
                     [](const Reading& a, const Reading& b) { return a.points > b.points; });

    const Reading& best = scoring.clean[0];
    std::vector<unsigned> close;
    for (const Reading& reading : scoring.clean) {
        if (reading.points >= best.points - kMargin && close.size() < kMostCandidates) {
            close.push_back(reading.codePage);
        }
    }
    if (best.points <= 0) {
        scoring.verdict = {Basis::Undecided,
                           0,
                           "no code page reads it as the text of a language; the likeliest, " +
                               CodePageName(best.codePage) +
                               ", reads it no better than random bytes",
                           {}};
        return scoring;
    }
    if (close.size() > 1) {
        const Reading& next = scoring.clean[1];
        std::string reason =
            ReadTheSame(best.codePage, next.codePage, pairs)
                ? "reads the same in " + CodePageName(best.codePage) + " and in " +
                      CodePageName(next.codePage)
                : "reads about as well as " + LanguageIn(best) + " as " + LanguageIn(next);
        if (close.size() > 2) reason += ", and " + Grouped(close.size() - 2) + " more";
        scoring.verdict = {Basis::Undecided, 0, reason, close};
        return scoring;
    }
    std::vector<unsigned> candidates = {best.codePage};
    if (scoring.clean.size() > 1) candidates.push_back(scoring.clean[1].codePage);
    // A page whose languages leave many of its letters unexplained may lead
    // only for want of a better one: the text's language is none of them, or
    // the page is wrong.
    if (best.letters != 0 && best.native * kExplainedPart[1] < best.letters * kExplainedPart[0]) {
        scoring.verdict = {Basis::Undecided, 0,
                           "reads best as " + LanguageIn(best) + ", but only " +
                               std::to_string(Percent(best.native, best.letters)) + " % of its " +
                               CountOf(best.letters, "letter", "letters") + " " +
                               (best.letters == 1 ? "is " : "are ") + best.nativeWhat,
                           candidates};
        return scoring;
    }
    scoring.verdict = {Basis::Scored, best.codePage,
                       "reads as " + CodePageName(best.codePage) + " with nothing replaced; " +
                           std::to_string(Percent(best.native, best.characters)) + " % of its " +
                           CountOf(best.characters, "non-ASCII character", "non-ASCII characters") +
                           " " + (best.characters == 1 ? "is " : "are ") + best.nativeWhat,
                       candidates};
    return scoring;
}

}  // namespace

CodePageVerdict SniffCodePage(std::string_view start, bool wholeInput) {
    if (const char* encoding = ByteOrderMarkEncoding(start.data(), start.size())) {
        return FromMark(encoding);
    }
    CodePageVerdict verdict;
    if (FromNuls(FindNulPattern(start, wholeInput), verdict)) return verdict;

    const Utf8Tally utf8 = TallyUtf8(start, wholeInput);
    if (utf8.invalid == 0 && utf8.characters == 0) return AsciiOnly(start, wholeInput);
    const std::string characters =
        CountOf(utf8.characters, "non-ASCII character", "non-ASCII characters");
    if (utf8.invalid == 0) {
        if (utf8.characters <= kFewUtf8Characters) {
            // A code page that reads those few bytes decidedly as its
            // language's letters is as likely.
            const Scoring scoring = Score(start, wholeInput);
            if (scoring.verdict.basis == Basis::Scored && scoring.clean[0].points >= kMargin) {
                return {Basis::Undecided,
                        0,
                        "valid UTF-8 with only " + characters + ", but reads as well as " +
                            LanguageIn(scoring.clean[0]),
                        {65001, scoring.verdict.codePage}};
            }
        }
        return {Basis::Utf8, 65001, "valid UTF-8 with " + characters, {}};
    }

    Scoring scoring = Score(start, wholeInput);
    // UTF-8 with a few bytes that are not: text put together from two sources,
    // or cut short; no code page reads it better.
    if (utf8.characters >= 2 && utf8.characters >= 3 * utf8.invalid) {
        std::vector<unsigned> candidates = {65001};
        if (!scoring.clean.empty()) candidates.push_back(scoring.clean[0].codePage);
        return {
            Basis::Undecided, 0,
            "mostly UTF-8: " + characters + ", but " +
                CountOf(utf8.invalid, "byte sequence that is not", "byte sequences that are not"),
            candidates};
    }
    return scoring.verdict;
}

unsigned CodePageInstead(std::string_view start, bool wholeInput, unsigned used) {
    const CodePageVerdict verdict = SniffCodePage(start, wholeInput);
    switch (verdict.basis) {
        case Basis::Utf16Pattern:
        case Basis::Utf8:
        case Basis::Scored:
            return verdict.codePage == used ? 0 : verdict.codePage;
        case Basis::ByteOrderMark:  // the decoder reads by the mark, whatever the page
        case Basis::AsciiOnly:      // nothing there to replace
        case Basis::Undecided:
            break;
    }
    return 0;
}
