#include "WrittenFields.h"

#include <algorithm>

WrittenFields::WrittenFields(FieldSink& sink, TabKernel tabs, RecordEndKernel recordEnds,
                             bool header)
    : m_sink(sink), m_findTabs(tabs), m_findRecordEnds(recordEnds), m_skip(header) {}

void WrittenFields::Read(const char* data, std::size_t size, FieldPlacesReader* reader) {
    std::vector<std::uint32_t>& places = m_tabPlaces;
    std::size_t placed = 0;
    std::size_t first = 0;    // the places of the record at hand begin here
    std::size_t start = 0;    // and its bytes in this piece here
    std::size_t inPiece = 0;  // its TABs in the piece's earlier slices
    for (std::size_t slice = 0; slice < size; slice += kSlice) {
        const std::size_t length = std::min(kSlice, size - slice);
        const auto offset = static_cast<std::uint32_t>(slice);
        if (m_recordEnds.size() < length + 64) {
            m_recordEnds.resize(length + 64);
            m_tabCounts.resize(length + 64);
        }
        if (places.size() < placed + length + 64) places.resize(placed + length + 64);
        std::size_t after = 0;
        const std::size_t records = m_findRecordEnds(data + slice, length, m_recordEnds.data(),
                                                     m_tabCounts.data(), offset, after);
        const std::size_t tabsFound =
            m_findTabs(data + slice, length, places.data() + placed, offset);
        const std::size_t slicePlaces = placed;
        placed += tabsFound;
        for (std::size_t i = 0; i < records; ++i) {
            const std::size_t count = inPiece + m_tabCounts[i];
            std::size_t end = m_recordEnds[i];
            // A record ends with LF, or CR LF: a CR of data goes out as \r.
            if (end != start && data[end - 1] == '\r') --end;
            const std::uint32_t* const tabs = places.data() + first;
            if (m_cut) {
                EndCutField(data, start, count != 0 ? tabs[0] : end, count == 0);
                if (count != 0 && !m_skip) {
                    m_sink.Fields(m_column + 1, data, tabs + 1, count - 1, tabs[0] + std::size_t{1},
                                  end);
                }
            } else if (!m_skip) {
                m_sink.Fields(0, data, tabs, count, start, end);
            }
            if (!m_skip) ++m_records;
            m_skip = m_cut = false;
            m_column = 0;
            first += count;
            start = m_recordEnds[i] + std::size_t{1};
            inPiece = 0;
        }
        if (reader) {
            reader->Slice(data, m_recordEnds.data(), m_tabCounts.data(), records,
                          places.data() + slicePlaces, after);
        }
        inPiece += after;
        std::copy(places.begin() + static_cast<std::ptrdiff_t>(first),
                  places.begin() + static_cast<std::ptrdiff_t>(placed), places.begin());
        placed -= first;
        first = 0;
    }
    if (start == size) return;
    // A record the piece ends inside: its fields that end here are whole,
    // the last goes on in the next piece.
    const std::uint32_t* const tabs = places.data();
    if (placed == 0) {
        if (!m_cut) {
            m_cut = true;
            m_field.clear();
            m_fieldLength = 0;
            m_endsInCr = false;
        }
        Continue(data, start, size);
        return;
    }
    if (m_cut) {
        EndCutField(data, start, tabs[0], false);
    } else if (!m_skip) {
        m_sink.Fields(m_column, data, nullptr, 0, start, tabs[0]);
    }
    if (placed > 1 && !m_skip) {
        m_sink.Fields(m_column + 1, data, tabs + 1, placed - 2, tabs[0] + std::size_t{1},
                      tabs[placed - 1]);
    }
    m_column += placed;
    m_cut = true;
    m_field.clear();
    m_fieldLength = 0;
    m_endsInCr = false;
    Continue(data, tabs[placed - 1] + std::size_t{1}, size);
}

void WrittenFields::Continue(const char* data, std::size_t from, std::size_t to) {
    if (from != to) m_endsInCr = data[to - 1] == '\r';
    m_fieldLength += to - from;
    if (m_field.size() < kKept)
        m_field.append(data + from, std::min(to - from, kKept - m_field.size()));
}

void WrittenFields::EndCutField(const char* data, std::size_t from, std::size_t to, bool last) {
    Continue(data, from, to);
    // The CR of a CR LF cut from its LF.
    if (last && from == to && m_endsInCr) {
        if (m_fieldLength == m_field.size()) m_field.pop_back();
        --m_fieldLength;
    }
    if (m_skip) return;
    if (m_fieldLength > m_field.size()) {
        m_sink.LongField(m_column, m_fieldLength);
    } else {
        m_sink.Fields(m_column, m_field.data(), nullptr, 0, 0, m_field.size());
    }
}
