#include "RecordCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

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

// A record's bytes without its line end: LF, or CR LF, where a CR of data is
// never a raw byte (it goes out as \r).
const char* ContentEnd(const char* start, const char* lineFeed) {
    return lineFeed != start && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
}

}  // namespace

RecordCheck::RecordCheck(Dialect::Header header, bool refuseNul, bool setAside, FieldSink* sink,
                         FieldEndKernel fieldEnds)
    : m_rule(header),
      m_refuseNul(refuseNul),
      m_setAside(setAside),
      m_sink(sink),
      m_findFieldEnds(fieldEnds) {}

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
    // Places are offsets from `held`, which the step's bytes follow: the
    // first record of the step may have begun in the writer's memory.
    std::vector<std::uint32_t>& ends = m_fieldEnds;
    std::size_t found = 0;
    // The TABs of the record at hand begin at `first` among `ends`; of them,
    // `heldTabs` are in the writer's memory, counted in m_tabs already.
    std::size_t first = 0;
    std::size_t heldTabs = 0;
    if (m_sink != nullptr && !spilled) {
        ends.clear();
        FindTabs(held, held, held + heldSize, ends);
        heldTabs = found = ends.size();
    }
    for (std::size_t slice = 0; slice < size; slice += kSlice) {
        const std::size_t length = std::min(kSlice, size - slice);
        if (ends.size() < found + length + 64) ends.resize(found + length + 64);
        found += m_findFieldEnds(out + slice, length, ends.data() + found,
                                 static_cast<std::uint32_t>(heldSize + slice));
        for (std::size_t i = first; i < found; ++i) {
            if ((ends[i] & kRecordEnd) == 0) continue;
            const char* const lineFeed = held + (ends[i] & ~kRecordEnd);
            const bool firstOfStep = at == out;
            const bool header = m_rule != Dialect::Header::Keep && m_recordsOfInput == 0;
            const std::size_t tabs = i - first - (firstOfStep ? heldTabs : 0);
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
            } else if ((m_fields == 0 || fields == m_fields) && !nul) {
                if (m_fields == 0) m_fields = fields;
                if (m_sink != nullptr) {
                    const char* const start = firstOfStep ? held : at;
                    KeepFields(held, ends.data() + first, i - first, start,
                               ContentEnd(start, lineFeed), firstOfStep && spilled);
                }
            } else {
                // A first record with a NUL byte still tells the number of fields.
                if (m_fields == 0) m_fields = fields;
                keep = false;
                verdict.misfits.push_back({ordinal, fields, nul});
                verdict.dropUnfinished =
                    verdict.dropUnfinished || (firstOfStep && heldSize + spilled != 0);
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
            first = i + 1;
            heldTabs = 0;
        }
        // What the unfinished record has so far goes first for the next slice.
        std::copy(ends.begin() + static_cast<std::ptrdiff_t>(first),
                  ends.begin() + static_cast<std::ptrdiff_t>(found), ends.begin());
        found -= first;
        first = 0;
    }
    // The unfinished record waits in the writer; only its counts go on.
    m_tabs += found - heldTabs;
    m_nul = m_nul || (nuls && Find(at, end, '\0') != nullptr);
    if (GathersHeader()) m_headerText.append(at, end);
    if (write != at) std::memmove(write, at, static_cast<std::size_t>(end - at));
    write += end - at;
    size = static_cast<std::size_t>(write - out);
    return verdict;
}

bool RecordCheck::GathersHeader() const {
    return m_rule != Dialect::Header::Keep && m_recordsOfInput == 0 && m_fields == 0;
}

void RecordCheck::KeepFields(const char* base, const std::uint32_t* tabs, std::size_t count,
                             const char* start, const char* end, bool spilled) {
    if (!spilled) {
        m_sink->Fields(0, base, tabs, count, static_cast<std::size_t>(start - base),
                       static_cast<std::size_t>(end - base));
        return;
    }
    // The record's start is not in memory: the fields that began there are
    // text as far as anyone can tell here.
    std::vector<std::uint32_t>& inMemory = m_spilledTabs;
    inMemory.clear();
    FindTabs(start, start, end, inMemory);
    const std::size_t firstInMemory = m_fields - 1 - inMemory.size();
    for (std::size_t column = 0; column <= firstInMemory; ++column) m_sink->LongField(column);
    if (inMemory.empty()) return;
    const std::size_t begin = inMemory.front() + std::size_t{1};
    m_sink->Fields(firstInMemory + 1, start, inMemory.data() + 1, inMemory.size() - 1, begin,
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
