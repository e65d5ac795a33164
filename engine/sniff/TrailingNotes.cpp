#include "TrailingNotes.h"

#include <algorithm>
#include <string>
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

// "Source: ...", "Note: ...", "注：...", "数据来源：...": a label without
// digits before a colon and a space (a time or a URL has a colon too), or the
// full-width colon of Chinese and Japanese notes.
bool Labelled(std::string_view field) {
    const std::size_t colon = field.find(':');
    const std::size_t wide = field.find("\xEF\xBC\x9A");
    const std::size_t at = std::min(colon, wide);
    if (at == 0 || at == std::string_view::npos) return false;
    if (at == colon && at + 1 < field.size() && field[at + 1] != ' ') return false;
    const std::string_view label = field.substr(0, at);
    return std::none_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Sentence(std::string_view field) { return Labelled(field) || Words(field) >= 4; }

bool PaddedNote(const LastRecords::Record& record) {
    return record.filled == 0 && (Blank(record.first) || Sentence(record.first));
}

// The words a totals row begins with, in the languages of the exports met
// (in UTF-8; a single-byte page's letters are not matched).
constexpr std::string_view kTotalWords[] = {
    "total",
    "totals",
    "grand total",
    "sum",
    "summe",
    "gesamt",
    "insgesamt",
    "gesamtsumme",
    "suma",
    "iš viso",
    "viso",
    "итого",
    "всего",
    "合計",
    "合计",
    "总计",
    "총계",
    "합계",
    "小計",
    "小计",
    "totaal",
    "totale",
    "somme",
    // A closing balance, where a statement writes it below its bookings.
    "balance",
    "solde",
    "saldo",
    "kontostand",
    "остаток",
};

// ASCII letters folded to small ones; Cyrillic capitals of UTF-8 too.
std::string Folded(std::string_view text) {
    std::string folded(text);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(folded[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        // А-П (D0 90-9F) to а-п (D0 B0-BF); Р-Я (D0 A0-AF) to р-я (D1 80-8F).
        if (c == 0xD0 && i + 1 < folded.size()) {
            auto& next = reinterpret_cast<unsigned char&>(folded[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {
                next = static_cast<unsigned char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {
                c = 0xD1;
                next = static_cast<unsigned char>(next - 0x20);
            }
            ++i;
        }
    }
    return folded;
}

// A row of totals: its first field that holds a value begins with a totals
// word, alone or followed by a colon, a space or a digit, never by more of a
// word (Summer).
bool Totals(const LastRecords::Record& record) {
    const std::string first = Folded(record.label);
    for (const std::string_view word : kTotalWords) {
        if (!std::string_view(first).starts_with(word)) continue;
        if (first.size() == word.size()) return true;
        const auto next = static_cast<unsigned char>(first[word.size()]);
        if (next == ':' || next == ' ' || next == '(' || (next >= '0' && next <= '9') ||
            next == 0xEF) {
            return true;
        }
    }
    return false;
}

// A row below the table that is none of its records.
bool NoRecord(const LastRecords::Record& record) { return PaddedNote(record) || Totals(record); }

// Most of the columns after the first hold a value.
bool HoldsValues(const LastRecords::Record& record) {
    return record.filled != 0 && record.filled * 2 >= record.fields - 1;
}

}  // namespace

void LastRecords::Fields(std::size_t firstColumn, const char* base, const std::uint32_t* tabs,
                         std::size_t count, std::size_t begin, std::size_t end) {
    std::size_t from = begin;
    for (std::size_t i = 0; i <= count; ++i) {
        const std::size_t to = i < count ? tabs[i] : end;
        const std::string_view field(base + from, to - from);
        Add(firstColumn + i, field.substr(0, kFieldBytes), !Blank(field));
        from = to + 1;
    }
}

void LastRecords::LongField(std::size_t column, std::uint64_t) {
    // Too long for a note's padding: a value.
    Add(column, std::string(kFieldBytes, 'x'), true);
}

void LastRecords::Add(std::size_t column, std::string_view field, bool value) {
    if (column == 0 || m_records.empty()) {
        if (m_records.size() == kKept + 1) m_records.pop_front();
        m_records.emplace_back();
    }
    Record& record = m_records.back();
    if (record.label.empty() && value) record.label = std::string(field);
    if (column == 0) {
        record.first = std::string(field);
    } else if (value) {
        ++record.filled;
    }
    ++record.fields;
}

std::size_t CountTrailingNotes(const std::deque<LastRecords::Record>& records) {
    if (records.empty() || records.back().fields < 3) return 0;
    std::size_t notes = 0;
    while (notes < records.size() && NoRecord(records[records.size() - 1 - notes])) ++notes;
    if (notes == 0 || notes == records.size() || notes > LastRecords::kKept) return 0;
    const auto above = records.begin() + static_cast<std::ptrdiff_t>(records.size() - notes);
    // A column whose values read as notes ("Step 1: ...", descriptions) tells
    // no note apart from its last values; totals are told by their word.
    const bool sentences = std::any_of(above, records.end(), [](const LastRecords::Record& record) {
        return !Totals(record) && !Blank(record.first);
    });
    if (sentences && std::any_of(records.begin(), above, [](const LastRecords::Record& record) {
            return !Blank(record.first) && Sentence(record.first);
        })) {
        return 0;
    }
    // Totals stand below records: the record above them is one, whatever it holds.
    const LastRecords::Record& last = *(above - 1);
    const bool totals = std::any_of(above, records.end(), Totals);
    return HoldsValues(last) || totals ? notes : 0;
}
