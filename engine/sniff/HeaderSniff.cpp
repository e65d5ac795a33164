#include "HeaderSniff.h"

#include <algorithm>
#include <set>

#include "CountText.h"
#include "FieldClassifier.h"
#include "SampleRecords.h"

namespace {

// What a column's values below the first record share, as far as the header
// is concerned: none (text), numbers, dates and times, or booleans.
enum class Kind { Text, Number, Time, Boolean, Empty };

Kind KindOf(std::string_view field) {
    if (field.empty() || field == "\\N") return Kind::Empty;
    switch (ClassifyField(field.data(), field.size()).kind) {
        case FieldKind::Integer:
        case FieldKind::Decimal:
            return Kind::Number;
        case FieldKind::Date:
        case FieldKind::Timestamp:
            return Kind::Time;
        case FieldKind::Boolean:
            return Kind::Boolean;
        default:
            return Kind::Text;
    }
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Number:
            return "numbers";
        case Kind::Time:
            return "dates";
        case Kind::Boolean:
            return "booleans";
        default:
            return "text";
    }
}

// The longest a name in a header is taken to be.
constexpr std::size_t kLongestName = 64;

}  // namespace

HeaderVerdict SniffHeader(const std::vector<std::string_view>& records) {
    HeaderVerdict verdict;
    if (records.size() < 2) {
        verdict.reason = records.empty() ? "no record" : "one record: nothing to compare it with";
        return verdict;
    }
    const std::vector<std::string_view> first = SplitFields(records.front());
    std::vector<Kind> columns(first.size(), Kind::Empty);
    std::vector<std::set<std::string_view>> values(first.size());
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string_view> fields = SplitFields(records[r]);
        if (fields.size() != first.size()) continue;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const Kind kind = KindOf(fields[c]);
            if (kind != Kind::Empty)
                columns[c] = columns[c] == Kind::Empty || columns[c] == kind ? kind : Kind::Text;
            values[c].insert(fields[c]);
        }
    }
    std::size_t typed = 0, textAbove = 0, sameAbove = 0;
    std::string evidence;
    for (std::size_t c = 0; c < first.size(); ++c) {
        if (columns[c] == Kind::Text || columns[c] == Kind::Empty) continue;
        ++typed;
        const Kind above = KindOf(first[c]);
        if (above == columns[c] || above == Kind::Empty) {
            ++sameAbove;
        } else {
            ++textAbove;
            if (evidence.empty()) {
                evidence = "column ";
                evidence += std::to_string(c + 1);
                evidence += " holds ";
                evidence += KindName(columns[c]);
                evidence += " below a first field of text";
            }
        }
    }
    if (typed != 0) {
        verdict.sure = true;
        if (textAbove != 0 && sameAbove == 0) {
            verdict.header = true;
            verdict.reason = evidence;
            if (textAbove > 1) verdict.reason += " (" + Grouped(textAbove) + " such columns)";
        } else if (sameAbove != 0 && textAbove == 0) {
            verdict.reason =
                "the first record holds the numbers, dates or booleans its columns hold";
        } else {
            verdict.sure = false;
            verdict.reason = "the first record fits some typed columns and not others";
        }
        return verdict;
    }
    std::set<std::string_view> names;
    for (std::size_t c = 0; c < first.size(); ++c) {
        const std::string_view name = first[c];
        if (name.empty() || name.size() > kLongestName || !names.insert(name).second ||
            values[c].count(name) != 0) {
            verdict.reason =
                "every column is text, and the first record's fields are not distinct "
                "names that never come again below";
            return verdict;
        }
    }
    verdict.header = true;
    verdict.reason =
        "every column is text; the first record's fields are distinct names that never come again "
        "below";
    return verdict;
}
