#include "FieldPlaces.h"

void FieldPlaces::Clear() {
    m_slices.clear();
    m_recordEnds.clear();
    m_tabCounts.clear();
    m_tabs.clear();
}

void FieldPlaces::Slice(const char*, const std::uint32_t* recordEnds,
                        const std::uint32_t* tabCounts, std::size_t records,
                        const std::uint32_t* tabs, std::size_t after) {
    std::size_t count = after;
    for (std::size_t i = 0; i < records; ++i) count += tabCounts[i];
    m_slices.push_back({records, after, m_recordEnds.size(), m_tabs.size()});
    m_recordEnds.insert(m_recordEnds.end(), recordEnds, recordEnds + records);
    m_tabCounts.insert(m_tabCounts.end(), tabCounts, tabCounts + records);
    m_tabs.insert(m_tabs.end(), tabs, tabs + count);
}

void FieldPlaces::Replay(const char* data, FieldPlacesReader& reader) const {
    for (const Kept& slice : m_slices) {
        reader.Slice(data, m_recordEnds.data() + slice.firstRecord,
                     m_tabCounts.data() + slice.firstRecord, slice.records,
                     m_tabs.data() + slice.firstTab, slice.after);
    }
}
