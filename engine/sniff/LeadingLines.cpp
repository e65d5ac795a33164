#include "LeadingLines.h"

#include "HeaderSniff.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// More lines above a table than this are no title: the file is ragged.
constexpr std::size_t kMostLeading = 50;
// Of the records from the table's first on, the part that must fit.
constexpr double kSteadyShare = 0.9;

std::size_t FilledFields(std::string_view record) {
    std::size_t filled = 0;
    for (const std::string_view field : SplitFields(record)) {
        if (!field.empty()) ++filled;
    }
    return filled;
}

bool BeginsWithText(std::string_view record) {
    const std::string_view first = record.substr(0, record.find('\t'));
    return !first.empty() && (first.front() < '0' || first.front() > '9');
}

// The fewest records under a header that a table below a block must have.
constexpr std::size_t kFewestBelowBlock = 2;

// The table below a block of lines of other widths: the first run of
// records of one width that goes on steadily to the end, under its header.
LeadingLines TableBelowBlock(const SampleRecords& sample) {
    const std::vector<std::string_view>& records = sample.records;
    for (std::size_t first = 1; first <= kMostLeading && first + kFewestBelowBlock < records.size();
         ++first) {
        const std::size_t width = CountFields(records[first]);
        if (width < 2 || CountFields(records[first - 1]) == width) continue;
        const std::size_t rest = records.size() - first;
        const auto fitting = static_cast<std::size_t>(
            std::count_if(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
                          [&](std::string_view record) { return CountFields(record) == width; }));
        if (static_cast<double>(fitting) < kSteadyShare * static_cast<double>(rest)) continue;
        const HeaderVerdict header =
            SniffHeaderRows({records.begin() + static_cast<std::ptrdiff_t>(first), records.end()});
        if (!header.header || !header.sure) continue;
        LeadingLines leading{first, sample.lines[first] - 1};
        leading.fields = width;
        leading.why = LeadingLines::Why::HeaderBelowBlock;
        return leading;
    }
    return {};
}

// Titles above the table of `fields` fields: as FindLeadingLines says.
LeadingLines FindTitles(const SampleRecords& sample, std::size_t fields) {
    const std::vector<std::string_view>& records = sample.records;
    if (fields < 2) return {};
    std::size_t first = 0;
    // The table begins at the first record that is no title: one with no
    // field filled but its first (a title alone, or padded to the table's width),
    // or fewer fields than the table's, not beginning with a number as a
    // record of the table cut short mostly does. Its header may be wider than
    // its records. `brief`: every title has at most half the table's fields.
    bool brief = true;
    for (; first < records.size() && first <= kMostLeading; ++first) {
        const std::string_view record = records[first];
        const std::size_t count = CountFields(record);
        const std::size_t filled = FilledFields(record);
        if (filled == 0 || (filled == 1 && !record.starts_with('\t'))) continue;
        if (count >= fields || !BeginsWithText(record)) break;
        brief = brief && 2 * count <= fields;
    }
    if (first == 0 || first > kMostLeading || first >= records.size()) return {};
    const std::size_t rest = records.size() - first;
    const auto fitting = static_cast<std::size_t>(
        std::count_if(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
                      [&](std::string_view record) { return CountFields(record) == fields; }));
    if (rest <= first || static_cast<double>(fitting) < kSteadyShare * static_cast<double>(rest)) {
        return {};
    }
    // A line of names just above records without a header, a name too few
    // (R writes none over its row names), is that header: titles stand above
    // a header, apart from the table by a blank line, or are short.
    const bool apart = sample.lines[first] > sample.lines[first - 1] + 1;
    if (!brief && !apart &&
        !SniffHeader({records.begin() + static_cast<std::ptrdiff_t>(first), records.end()})
             .header) {
        return {};
    }
    return {first, sample.lines[first] - 1};
}

}  // namespace

LeadingLines FindLeadingLines(const SampleRecords& sample, std::size_t fields) {
    LeadingLines titles = FindTitles(sample, fields);
    if (titles.records != 0) return titles;
    return TableBelowBlock(sample);
}
