#include "RecordCheck.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t CountTabs(const char* from, const char* to) {
    return static_cast<std::size_t>(std::count(from, to, '\t'));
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
        const auto* lineFeed = Find(at, end, '\n');
        if (lineFeed == nullptr) {
            // The unfinished record waits in the writer; only its counts go on.
            m_tabs += CountTabs(at, end);
            m_nul = m_nul || (m_refuseNul && Find(at, end, '\0') != nullptr);
            if (write != at) std::memmove(write, at, static_cast<std::size_t>(end - at));
            write += end - at;
            break;
        }
        const std::size_t fields = m_tabs + CountTabs(at, lineFeed) + 1;
        const bool nul = m_nul || (m_refuseNul && Find(at, lineFeed, '\0') != nullptr);
        const bool first = at == out;
        // The first record of the bytes may have begun in the writer's memory.
        const char* const start = first ? held : at;
        const bool startSpilled = first && spilled;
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
                KeepHeader(start, lineFeed);
            }
        } else if (m_fields == 0) {
            m_fields = fields;
            KeepFields(start, lineFeed, startSpilled);
        } else if (fields != m_fields || nul) {
            keep = false;
            verdict.misfits.push_back({ordinal, fields, nul});
            verdict.dropUnfinished = verdict.dropUnfinished || (first && heldSize + spilled != 0);
            if (!m_setAside) {
                // Nothing from the misfit on is written.
                verdict.stop = true;
                size = static_cast<std::size_t>(write - out);
                return verdict;
            }
        } else {
            KeepFields(start, lineFeed, startSpilled);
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

void RecordCheck::KeepFields(const char* start, const char* lineFeed, bool spilled) {
    if (m_sink == nullptr) return;
    const char* const end = ContentEnd(start, lineFeed);
    std::size_t column = 0;
    if (spilled) {
        // The record's start is not in memory: the fields that began there are
        // text as far as anyone can tell here.
        const std::size_t inMemory = CountTabs(start, end);
        const std::size_t firstInMemory = m_fields > inMemory ? m_fields - 1 - inMemory : 0;
        for (; column <= firstInMemory; ++column) m_sink->LongField(column);
        const auto* tab = Find(start, end, '\t');
        if (tab == nullptr) return;
        start = tab + 1;
    }
    for (const char* field = start;; ++column) {
        const auto* tab = Find(field, end, '\t');
        if (tab == nullptr) {
            m_sink->Field(column, field, static_cast<std::size_t>(end - field));
            return;
        }
        m_sink->Field(column, field, static_cast<std::size_t>(tab - field));
        field = tab + 1;
    }
}

void RecordCheck::KeepHeader(const char* start, const char* lineFeed) {
    const char* const end = ContentEnd(start, lineFeed);
    for (const char* field = start;;) {
        const auto* tab = Find(field, end, '\t');
        m_header.emplace_back(field, tab == nullptr ? end : tab);
        if (tab == nullptr) return;
        field = tab + 1;
    }
}
