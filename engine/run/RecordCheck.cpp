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

// Puts at the start of `tabs` the offset from `from` of every TAB in [from,
// to), eight bytes at a time, and returns how many: the fields of a table are
// short, and a call to find each one would cost more than the field.
std::size_t FindTabs(const char* from, const char* to, std::vector<std::uint32_t>& tabs) {
    // Room for a TAB in every byte, so that the loop stores without asking.
    const auto length = static_cast<std::size_t>(to - from);
    if (tabs.size() < length + 1) tabs.resize(length + 1);
    std::uint32_t* const first = tabs.data();
    std::uint32_t* found = first;
    const char* at = from;
    for (; to - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const auto offset = static_cast<std::uint32_t>(at - from);
        for (std::uint64_t tabBits = BytesEqual(word, '\t'); tabBits != 0; tabBits &= tabBits - 1) {
            *found++ = offset + static_cast<std::uint32_t>(std::countr_zero(tabBits) / 8);
        }
    }
    for (; at != to; ++at) {
        if (*at == '\t') *found++ = static_cast<std::uint32_t>(at - from);
    }
    return static_cast<std::size_t>(found - first);
}

std::size_t CountTabs(const char* from, const char* to) {
    std::size_t count = 0;
    for (; to - from >= 8; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        // One bit a TAB, at the bottom of its byte: their sum is the top byte of the product.
        count += static_cast<std::size_t>(((BytesEqual(word, '\t') >> 7) * kOnes) >> 56);
    }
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
    // The first input's header is gathered here: the header check takes it
    // out of the output, so the writer never holds it.
    const auto gathersHeader = [&] {
        return m_rule != Dialect::Header::Keep && m_recordsOfInput == 0 && m_fields == 0;
    };
    while (at != end) {
        const char* const lineFeed = Find(at, end, '\n');
        if (lineFeed == nullptr) {
            // The unfinished record waits in the writer; only its counts go on.
            m_tabs += CountTabs(at, end);
            m_nul = m_nul || (m_refuseNul && Find(at, end, '\0') != nullptr);
            if (gathersHeader()) m_headerText.append(at, end);
            if (write != at) std::memmove(write, at, static_cast<std::size_t>(end - at));
            write += end - at;
            break;
        }
        const bool first = at == out;
        const bool header = m_rule != Dialect::Header::Keep && m_recordsOfInput == 0;
        // A kept record's bytes are in memory, those of this step after those
        // the writer holds, unless its start waits in a file.
        const bool startSpilled = first && spilled;
        const char* const start = first ? held : at;
        const char* const content = ContentEnd(start, lineFeed);
        std::size_t fields = 0;
        m_tabsFound = kNotFound;
        if (m_sink != nullptr && !header && !startSpilled && (!first || m_tabs == 0)) {
            // Where every TAB is, for the fields; their number comes with it.
            m_tabsFound = FindTabs(start, content, m_fieldTabs);
            fields = m_tabsFound + 1;
        } else {
            fields = m_tabs + CountTabs(at, lineFeed) + 1;
        }
        const bool nul = m_nul || (m_refuseNul && Find(at, lineFeed, '\0') != nullptr);
        const std::uint64_t ordinal = verdict.recordEnds++;
        ++m_recordsOfInput;
        m_tabs = 0;
        m_nul = false;
        const char* const next = lineFeed + 1;
        bool keep = true;
        if (header) {
            // Each input's header; the first one's names the columns.
            if (m_fields == 0) {
                m_fields = fields;
                m_headerText.append(at, lineFeed);
                KeepHeader();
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
        if (m_tabsFound == kNotFound) m_tabsFound = FindTabs(start, end, m_fieldTabs);
        m_sink->Fields(0, start, m_fieldTabs.data(), m_tabsFound,
                       static_cast<std::size_t>(end - start));
        return;
    }
    // The record's start is not in memory: the fields that began there are
    // text as far as anyone can tell here.
    const std::size_t tabs = FindTabs(start, end, m_fieldTabs);
    const std::size_t firstInMemory = m_fields - 1 - tabs;
    for (std::size_t column = 0; column <= firstInMemory; ++column) m_sink->LongField(column);
    if (tabs == 0) return;
    const char* const rest = start + m_fieldTabs.front() + 1;
    m_sink->Fields(firstInMemory + 1, rest, m_fieldTabs.data(), FindTabs(rest, end, m_fieldTabs),
                   static_cast<std::size_t>(end - rest));
}

void RecordCheck::KeepHeader() {
    const char* const start = m_headerText.data();
    const char* const end = ContentEnd(start, start + m_headerText.size());
    for (const char* field = start;;) {
        const char* const tab = Find(field, end, '\t');
        m_header.emplace_back(field, tab == nullptr ? end : tab);
        if (tab == nullptr) return;
        field = tab + 1;
    }
}
