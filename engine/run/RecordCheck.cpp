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

std::uint64_t Load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Appends to `tabs` the offset from `base` of every TAB in [from, to).
void FindTabs(const char* base, const char* from, const char* to,
              std::vector<std::uint32_t>& tabs) {
    for (; from != to; ++from) {
        if (*from == '\t') tabs.push_back(static_cast<std::uint32_t>(from - base));
    }
}

// The first `byte` in [from, to), or null.
const char* Find(const char* from, const char* to, char byte) {
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

// The TABs and LFs of converted text, one after another, eight bytes at a
// time: in a table's short fields they come every few bytes, and a search
// for each would cost more than the field.
class Separators {
public:
    Separators(const char* from, const char* to) : m_at(from), m_to(to) {}

    // The next TAB or LF, or null after the last.
    const char* Next() {
        while (m_bits == 0) {
            if (m_to - m_at >= 8) {
                const std::uint64_t word = Load(m_at);
                m_bits = BytesEqual(word, '\t') | BytesEqual(word, '\n');
                m_word = m_at;
                m_at += 8;
                continue;
            }
            for (; m_at != m_to; ++m_at) {
                if (*m_at == '\t' || *m_at == '\n') return m_at++;
            }
            return nullptr;
        }
        const char* const found = m_word + std::countr_zero(m_bits) / 8;
        m_bits &= m_bits - 1;
        return found;
    }

private:
    const char* m_at;  // the next word to look at
    const char* m_to;
    const char* m_word = nullptr;  // the word m_bits is of
    std::uint64_t m_bits = 0;      // its TABs and LFs not yet handed out
};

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
    // Most steps hold no NUL byte: then no record needs looking at for one.
    const bool nuls = m_refuseNul && Find(out, end, '\0') != nullptr;
    Separators separators(out, end);
    // The record at hand: where its bytes in memory begin (the first record of
    // the step may have begun in the writer's), and its TABs from there.
    const bool firstSpilled = spilled;
    const char* base = held;
    m_fieldTabs.clear();
    if (m_sink != nullptr && !spilled) FindTabs(base, held, held + heldSize, m_fieldTabs);
    std::size_t tabs = 0;  // of the record at hand, in this step
    for (const char* found = separators.Next();; found = separators.Next()) {
        if (found == nullptr) {
            // The unfinished record waits in the writer; only its counts go on.
            m_tabs += tabs;
            m_nul = m_nul || (nuls && Find(at, end, '\0') != nullptr);
            if (GathersHeader()) m_headerText.append(at, end);
            if (write != at) std::memmove(write, at, static_cast<std::size_t>(end - at));
            write += end - at;
            break;
        }
        if (*found == '\t') {
            ++tabs;
            if (m_sink != nullptr) m_fieldTabs.push_back(static_cast<std::uint32_t>(found - base));
            continue;
        }
        const char* const lineFeed = found;
        const bool first = at == out;
        const bool header = m_rule != Dialect::Header::Keep && m_recordsOfInput == 0;
        const std::size_t fields = m_tabs + tabs + 1;
        const bool nul = m_nul || (nuls && Find(at, lineFeed, '\0') != nullptr);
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
            if (m_sink != nullptr) {
                const char* const start = first ? held : at;
                KeepFields(base, start, ContentEnd(start, lineFeed), first && firstSpilled);
            }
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
        base = next;
        tabs = 0;
        m_fieldTabs.clear();
    }
    size = static_cast<std::size_t>(write - out);
    return verdict;
}

bool RecordCheck::GathersHeader() const {
    return m_rule != Dialect::Header::Keep && m_recordsOfInput == 0 && m_fields == 0;
}

void RecordCheck::KeepFields(const char* base, const char* start, const char* end, bool spilled) {
    if (!spilled) {
        m_sink->Fields(0, base, m_fieldTabs.data(), m_fieldTabs.size(),
                       static_cast<std::size_t>(start - base),
                       static_cast<std::size_t>(end - base));
        return;
    }
    // The record's start is not in memory: the fields that began there are
    // text as far as anyone can tell here.
    std::vector<std::uint32_t>& tabs = m_fieldTabs;
    tabs.clear();
    FindTabs(start, start, end, tabs);
    const std::size_t firstInMemory = m_fields - 1 - tabs.size();
    for (std::size_t column = 0; column <= firstInMemory; ++column) m_sink->LongField(column);
    if (tabs.empty()) return;
    const std::size_t begin = tabs.front() + std::size_t{1};
    tabs.erase(tabs.begin());
    m_sink->Fields(firstInMemory + 1, start, tabs.data(), tabs.size(), begin,
                   static_cast<std::size_t>(end - start));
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
