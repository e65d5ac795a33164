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

bool BeginsWithWords(std::string_view record) {
    const std::string_view first = record.substr(0, record.find('\t'));
    const auto letter = [](char c) {
        const auto octet = static_cast<unsigned char>(c);
        return octet >= 0x80 || ((octet | 0x20u) >= 'a' && (octet | 0x20u) <= 'z');
    };
    return !first.empty() && letter(first.front());
}

}  // namespace

LeadingLines FindLeadingLines(const SampleRecords& sample, std::size_t fields) {
    const std::vector<std::string_view>& records = sample.records;
    if (fields < 2) return {};
    std::size_t first = 0;
    bool padded = false;  // a record above the table has its width, its first field alone filled
    for (; first < records.size() && first <= kMostLeading; ++first) {
        const std::string_view record = records[first];
        const std::size_t count = CountFields(record);
        // A title is shorter than the table's records and begins with words:
        // a record of the table cut short begins as they do, with a code or a
        // number more often than not, and one with a field too many is a
        // misfit to set aside, not a line to skip.
        if (count != fields) {
            if (count > fields || !BeginsWithWords(record)) return {};
            continue;
        }
        if (FilledFields(record) >= 2) break;
        padded = true;
    }
    if (first == 0 || first > kMostLeading || first >= records.size()) return {};
    // The table's first record: where a padded line is taken for a title, a
    // header with every name there.
    if (padded && FilledFields(records[first]) != fields) return {};
    const std::size_t rest = records.size() - first;
    const auto fitting = static_cast<std::size_t>(
        std::count_if(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(),
                      [&](std::string_view record) { return CountFields(record) == fields; }));
    if (rest <= first || static_cast<double>(fitting) < kSteadyShare * static_cast<double>(rest)) {
        return {};
    }
    // Titles stand above a header; a line of names above records without
    // one is that header, with a name too few (R writes none over its row
    // names).
    if (!SniffHeader({records.begin() + static_cast<std::ptrdiff_t>(first), records.end()})
             .header) {
        return {};
    }
    return {first, sample.lines[first] - 1};
}
