#include "TrailingNotes.h"

#include <algorithm>
#include <string_view>

namespace {

// Enough of a field to tell a sentence from a value.
constexpr std::size_t kFieldBytes = 256;

bool Blank(std::string_view field) {
    // \N is how a run that writes NULLs writes the empty field.
    return field == "\\N" || field.find_first_not_of(' ') == std::string_view::npos;
}

std::size_t Words(std::string_view field) {
    std::size_t words = 0;
    bool inWord = false;
    for (const char c : field) {
        if (c != ' ' && !inWord) ++words;
        inWord = c != ' ';
    }
    return words;
}

bool Sentence(std::string_view field) {
    // A colon, or the full-width one of Chinese and Japanese notes ("注：", "数据来源：").
    return field.find(':') != std::string_view::npos ||
           field.find("\xEF\xBC\x9A") != std::string_view::npos || Words(field) >= 4;
}

bool PaddedNote(const std::vector<std::string>& record) {
    if (record.empty()) return false;
    if (!std::all_of(record.begin() + 1, record.end(),
                     [](const std::string& f) { return Blank(f); })) {
        return false;
    }
    return Blank(record.front()) || Sentence(record.front());
}

// Most of the columns after the first hold a value.
bool HoldsValues(const std::vector<std::string>& record) {
    const auto filled = std::count_if(record.begin() + 1, record.end(),
                                      [](const std::string& f) { return !Blank(f); });
    return filled != 0 && static_cast<std::size_t>(filled) * 2 >= record.size() - 1;
}

}  // namespace

void LastRecords::Fields(std::size_t firstColumn, const char* base, const std::uint32_t* tabs,
                         std::size_t count, std::size_t begin, std::size_t end) {
    std::size_t from = begin;
    for (std::size_t i = 0; i <= count; ++i) {
        const std::size_t to = i < count ? tabs[i] : end;
        Add(firstColumn + i, std::string(base + from, std::min(to - from, kFieldBytes)));
        from = to + 1;
    }
}

void LastRecords::LongField(std::size_t column, std::uint64_t) {
    // Too long for a note's padding: a value.
    Add(column, std::string(kFieldBytes, 'x'));
}

void LastRecords::Add(std::size_t column, std::string field) {
    if (column == 0) {
        if (m_records.size() == kKept + 1) m_records.pop_front();
        m_records.emplace_back();
    }
    if (m_records.empty()) m_records.emplace_back();
    m_records.back().push_back(std::move(field));
}

std::size_t CountTrailingNotes(const std::deque<std::vector<std::string>>& records) {
    if (records.empty() || records.back().size() < 3) return 0;
    std::size_t notes = 0;
    while (notes < records.size() && PaddedNote(records[records.size() - 1 - notes])) ++notes;
    if (notes == 0 || notes == records.size() || notes > LastRecords::kKept) return 0;
    return HoldsValues(records[records.size() - 1 - notes]) ? notes : 0;
}
