#include "SeparatorSniff.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "CountText.h"
#include "QuotingHabits.h"
#include "SampleRecords.h"

namespace {

// A reading whose most common number of fields has at least this share of
// the records is steady; a few misfits are what rejects files are for.
constexpr double kSteadyShare = 0.9;
// Two steady readings closer than this are a tie.
constexpr double kClearMargin = 0.05;

struct Reading {
    char separator = ',';
    SampleRecords sample;
    std::size_t fields = 0;
    std::size_t steady = 0;
    double share = 0;
    std::uint64_t strayQuotes = 0;

    bool Steady() const {
        return !sample.unclosedQuote && !sample.records.empty() && share >= kSteadyShare;
    }
};

Reading Read(std::string_view sample, bool wholeInput, const CodePage& codePage, char separator) {
    InputFormat format;
    format.codePage = codePage;
    format.separator = separator;
    const QuotingHabits habits = CountQuotingHabits(sample, separator, codePage);
    if (habits.BackslashEscaped()) format.escape = '\\';
    Reading reading{separator, ReadSample(sample, wholeInput, format)};
    reading.strayQuotes = habits.strayQuotes;
    std::map<std::size_t, std::size_t> counts;
    for (const std::string_view record : reading.sample.records) ++counts[CountFields(record)];
    for (const auto& [fields, records] : counts) {
        if (records > reading.steady) {
            reading.fields = fields;
            reading.steady = records;
        }
    }
    if (!reading.sample.records.empty()) {
        reading.share = static_cast<double>(reading.steady) /
                        static_cast<double>(reading.sample.records.size());
    }
    return reading;
}

// Whether, in `reading`'s fields, every `other` byte stands between two digits
// (a decimal comma, 1,5): then `other` is not what separates them.
bool OnlyBetweenDigits(const Reading& reading, char other) {
    const std::string& text = reading.sample.text;
    bool seen = false;
    for (std::size_t at = text.find(other); at != std::string::npos;
         at = text.find(other, at + 1)) {
        const auto digit = [&](std::size_t i) {
            return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        };
        if (at == 0 || !digit(at - 1) || !digit(at + 1)) return false;
        seen = true;
    }
    return seen;
}

// "gives 8 fields in every one of 1,204 records", with the separator's name
// first where `named`.
std::string Describe(const Reading& reading, bool named = true) {
    const std::size_t records = reading.sample.records.size();
    std::string text = named ? SeparatorName(reading.separator) + " " : std::string();
    text += "gives ";
    text += CountOf(reading.fields, "field", "fields");
    text += " in ";
    if (reading.steady == records) {
        text += records == 1 ? "the one record" : "every one of " + Grouped(records) + " records";
    } else {
        text += Grouped(reading.steady) + " of " + Grouped(records) + " records";
    }
    return text;
}

SeparatorVerdict Decided(const Reading& reading, std::string reason) {
    SeparatorVerdict verdict;
    verdict.decided = true;
    verdict.separator = reading.separator;
    verdict.fields = reading.fields;
    verdict.records = reading.sample.records.size();
    verdict.steady = reading.steady;
    verdict.reason = std::move(reason);
    return verdict;
}

}  // namespace

std::string SeparatorName(char separator) {
    if (separator == '\t') return "TAB";
    std::string name = "'";
    name += separator;
    name += '\'';
    return name;
}

SeparatorVerdict SniffSeparator(std::string_view sample, bool wholeInput,
                                const CodePage& codePage) {
    std::vector<Reading> readings;
    for (const char separator : kSeparatorCandidates) {
        readings.push_back(Read(sample, wholeInput, codePage, separator));
    }
    std::vector<const Reading*> steady;
    for (const Reading& reading : readings) {
        if (reading.Steady() && reading.fields >= 2) steady.push_back(&reading);
    }
    std::stable_sort(steady.begin(), steady.end(),
                     [](const Reading* a, const Reading* b) { return a->share > b->share; });
    if (steady.empty()) {
        // A short sample with a misfit or two: the one separator that stands
        // in most records is still the only one there is.
        std::vector<const Reading*> most;
        for (const Reading& reading : readings) {
            if (reading.fields >= 2 && reading.share > 0.5 && !reading.sample.unclosedQuote) {
                most.push_back(&reading);
            }
        }
        if (most.size() == 1) {
            return Decided(*most.front(), Describe(*most.front(), false) +
                                              "; no other separator stands in most records");
        }
        const Reading& comma = readings.front();
        if (comma.sample.records.empty() && !comma.sample.unclosedQuote && wholeInput) {
            return Decided(comma, "no record: every separator reads it alike");
        }
        if (comma.Steady() && comma.fields == 1 &&
            std::all_of(readings.begin(), readings.end(),
                        [](const Reading& r) { return r.fields == 1; })) {
            return Decided(comma, "no separator stands in any record: one field each");
        }
        SeparatorVerdict verdict;
        verdict.reason = "no separator gives a steady number of fields";
        if (readings.front().sample.records.empty()) verdict.reason += ": no whole record";
        for (const Reading& reading : readings) {
            if (reading.fields >= 2 && !reading.sample.records.empty()) {
                verdict.candidates.push_back(reading.separator);
                verdict.reason += "; " + Describe(reading);
            }
        }
        return verdict;
    }
    const Reading& best = *steady.front();
    if (steady.size() == 1) return Decided(best, Describe(best, false));
    const Reading& next = *steady[1];
    if (best.share - next.share >= kClearMargin) {
        return Decided(best, Describe(best, false) + ", " + Describe(next));
    }
    // Read with the wrong separator, quoted fields begin mid-field.
    if ((best.strayQuotes == 0) != (next.strayQuotes == 0)) {
        const Reading& winner = best.strayQuotes == 0 ? best : next;
        const Reading& loser = best.strayQuotes == 0 ? next : best;
        return Decided(winner, Describe(winner, false) + "; " + SeparatorName(loser.separator) +
                                   " leaves quotes in the middle of fields");
    }
    // 1,5;2,75 reads steadily both ways; the separator is the one whose
    // reading leaves the other byte only between digits.
    const bool bestLeavesDigits = OnlyBetweenDigits(best, next.separator);
    const bool nextLeavesDigits = OnlyBetweenDigits(next, best.separator);
    if (bestLeavesDigits != nextLeavesDigits) {
        const Reading& winner = bestLeavesDigits ? best : next;
        const Reading& loser = bestLeavesDigits ? next : best;
        return Decided(winner, Describe(winner, false) + "; " + SeparatorName(loser.separator) +
                                   " stands only between digits (a decimal mark)");
    }
    // A reading without a single misfit over one with some.
    if ((best.steady == best.sample.records.size()) !=
        (next.steady == next.sample.records.size())) {
        const bool bestWhole = best.steady == best.sample.records.size();
        const Reading& winner = bestWhole ? best : next;
        const Reading& loser = bestWhole ? next : best;
        return Decided(winner, Describe(winner, false) + ", " + Describe(loser));
    }
    SeparatorVerdict verdict;
    verdict.reason = "more than one separator gives a steady number of fields";
    for (const Reading* reading : steady) {
        if (reading->share + kClearMargin > best.share) {
            verdict.candidates.push_back(reading->separator);
            verdict.reason += "; " + Describe(*reading);
        }
    }
    return verdict;
}
