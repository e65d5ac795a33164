#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "WrittenFields.h"

// The places of a piece's fields as WrittenFields found them, kept so that a
// stage on another thread reads them without finding them again.
class FieldPlaces final : public FieldPlacesReader {
public:
    // Forgets the places of the piece before.
    void Clear();
    void Slice(const char* data, const std::uint32_t* recordEnds, const std::uint32_t* tabCounts,
               std::size_t records, const std::uint32_t* tabs, std::size_t after) override;
    // Hands the places kept to `reader`, slice by slice as they were found,
    // for the same piece's bytes at `data` (a copy of them, say).
    void Replay(const char* data, FieldPlacesReader& reader) const;

private:
    struct Kept {
        std::size_t records;
        std::size_t after;
        std::size_t firstRecord;  // in m_recordEnds and m_tabCounts
        std::size_t firstTab;     // in m_tabs
    };
    std::vector<Kept> m_slices;
    std::vector<std::uint32_t> m_recordEnds;
    std::vector<std::uint32_t> m_tabCounts;
    std::vector<std::uint32_t> m_tabs;
};
