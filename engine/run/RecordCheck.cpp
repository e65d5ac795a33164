#include "RecordCheck.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte of `word` that is `byte`, and of no other.
std::uint64_t BytesEqual(std::uint64_t word, char byte) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// Appends to `tabs` the offset from `from` of every TAB in [from, to), eight
// bytes at a time: the fields of a table are short, and a call to find each
// one would cost more than the field.
void FindTabs(const char* from, const char* to, std::vector<std::uint32_t>& tabs) {
    const char* at = from;
    for (; to - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        for (std::uint64_t found = BytesEqual(word, '\t'); found != 0; found &= found - 1) {
            tabs.push_back(
                static_cast<std::uint32_t>(at - from + std::countr_zero(found) / 8));
        }
    }
    for (; at != to; ++at) {
        if (*at == '\t') tabs.push_back(static_cast<std::uint32_t>(at - from));
    }
}

std::size_t CountTabs(const char* from, const char* to) {
    std::size_t count = 0;
    for (; from != to; ++from) count += *from == '\t';
    return count;
}

// The first `byte` in [from, to), or null.
const char* Find(const char* from, const char* to, char byte) {
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

// A record's bytes without its line end: LF, or CR LF, where a CR of data is
// never a raw byte (it goes out as \r).
const char* ContentEnd(const char* start, const char* lineFeed) {
    return lineFeed != start && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
}

}  // namespace

RecordCheck::RecordCheck(Dialect::Header header, bool refuseNul, bool setAside, FieldSink* sink)
    : m_rule(header), m_refuseNul(refuseNul), m_setAside(setAside), m_sink(sink) {}

void RecordCheck::NextInput() {
    m_recordsOfInput = 0;
    m_tabs = 0;
    m_nul = false;
}

RecordVerdict RecordCheck::Scan(char* out, std::size_t& size, const char* held,
                                std::size_t heldSize, bool spilled) {
    RecordVerdict verdict;
    char* write = out;
    const char* at = out;
    const char* const end = out + size;
    while (at != end) {
        const char* const lineFeed = Find(at, end, '\n');
        if (lineFeed == nullptr) {
            // The unfinished record waits in the writer; only its counts go on.
            m_tabs += CountTabs(at, end);
            m_nul = m_nul || (m_refuseNul && Find(at, end, '\0') != nullptr);
            if (write != at) std::memmove(write, at, static_cast<std::size_t>(end - at));
            write += end - at;
            break;
        }
        const bool first = at == out;
        // The first record of the bytes may have begun in the writer's memory,
        // where it is whole unless its start waits in a file.
        const bool startSpilled = first && spilled;
        const char* const start = first ? held : at;
        const char* const content = ContentEnd(start, lineFeed);
        m_fieldTabs.clear();
        std::size_t fields = 0;
        if (startSpilled) {
            fields = m_tabs + CountTabs(at, lineFeed) + 1;
        } else {
            FindTabs(start, content, m_fieldTabs);
            fields = m_fieldTabs.size() + 1;
        }
        const bool nul = m_nul || (m_refuseNul && Find(at, lineFeed, '\0') != nullptr);
        const std::uint64_t ordinal = verdict.recordEnds++;
        ++m_recordsOfInput;
        m_tabs = 0;
        m_nul = false;
        const char* const next = lineFeed + 1;
        bool keep = true;
        if (m_rule != Dialect::Header::Keep && m_recordsOfInput == 1) {
            // Each input's header; the first one's names the columns.
            if (m_fields == 0) {
                m_fields = fields;
                KeepHeader(start, content);
            }
        } else if (m_fields == 0 || (fields == m_fields && !nul)) {
            if (m_fields == 0) m_fields = fields;
            if (m_sink != nullptr) KeepFields(start, content, startSpilled);
        } else {
            keep = false;
            verdict.misfits.push_back({ordinal, fields, nul});
            verdict.dropUnfinished = verdict.dropUnfinished || (first && heldSize + spilled != 0);
            if (!m_setAside) {
                // Nothing from the misfit on is written.
                verdict.stop = true;
                size = static_cast<std::size_t>(write - out);
                return verdict;
            }
        }
        if (keep) {
            if (write != at) std::memmove(write, at, static_cast<std::size_t>(next - at));
            write += next - at;
        }
        at = next;
    }
    size = static_cast<std::size_t>(write - out);
    return verdict;
}

void RecordCheck::KeepFields(const char* start, const char* end, bool spilled) {
    if (!spilled) {
        m_sink->Fields(0, start, m_fieldTabs.data(), m_fieldTabs.size(),
                       static_cast<std::size_t>(end - start));
        return;
    }
    // The record's start is not in memory: the fields that began there are
    // text as far as anyone can tell here.
    FindTabs(start, end, m_fieldTabs);
    const std::size_t firstInMemory = m_fields - 1 - m_fieldTabs.size();
    for (std::size_t column = 0; column <= firstInMemory; ++column) m_sink->LongField(column);
    if (m_fieldTabs.empty()) return;
    const char* const rest = start + m_fieldTabs.front() + 1;
    m_fieldTabs.clear();
    FindTabs(rest, end, m_fieldTabs);
    m_sink->Fields(firstInMemory + 1, rest, m_fieldTabs.data(), m_fieldTabs.size(),
                   static_cast<std::size_t>(end - rest));
}

void RecordCheck::KeepHeader(const char* start, const char* end) {
    for (const char* field = start;;) {
        const char* const tab = Find(field, end, '\t');
        m_header.emplace_back(field, tab == nullptr ? end : tab);
        if (tab == nullptr) return;
        field = tab + 1;
    }
}
