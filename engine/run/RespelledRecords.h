#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ColumnType.h"
#include "FieldEnds.h"
#include "FileSystem.h"

// The second pass over a run's converted records, once the types are known:
// the fields of the columns whose values are respelled are written in the
// database's own form (FieldRespelling), every other byte as it is. The
// records arrive in pieces cut anywhere; a field cut between two is put
// together again, and only a field of a respelled column is held (its values
// are short: a number, a date), so memory stays bounded whatever the length
// of a record.
class RespelledRecords {
public:
    // `headerLine`: the first record is the header line, written as it is.
    RespelledRecords(std::vector<ColumnType> types, SqlSyntax syntax, bool headerLine,
                     TabKernel tabs, RecordEndKernel recordEnds);

    // Whether any column is respelled: without one there is no second pass.
    static bool Needed(const std::vector<ColumnType>& types);

    // Appends to `out` the respelled form of the `size` bytes at `data`, as
    // far as they go; the field they end inside is held, where it is one of
    // a respelled column, until the next piece or Finish.
    void Respell(const char* data, std::size_t size, std::string& out);
    // Appends what is held: a last record without a line feed.
    void Finish(std::string& out);

private:
    static constexpr std::size_t kSlice = 16 * 1024;

    // The field at hand ends at `end` of `data` (a TAB, or the LF at the end
    // of its record, `last`); `copied`: where the bytes not yet written begin.
    // Writes at `out`; returns where it stopped.
    char* EndField(const char* data, std::size_t end, bool last, std::size_t& copied, char* out);
    bool RespelledColumn() const {
        return !m_header && m_column < m_respelled.size() && m_respelled[m_column];
    }

    std::vector<ColumnType> m_types;
    std::vector<bool> m_respelled;
    SqlSyntax m_syntax;
    bool m_header;
    TabKernel m_findTabs;
    RecordEndKernel m_findRecordEnds;
    std::size_t m_column = 0;      // of the field at hand
    std::size_t m_fieldStart = 0;  // in the piece at hand, or 0 where it began before
    std::string m_held;            // of a respelled field begun in an earlier piece
    std::vector<std::uint32_t> m_tabs;
    std::vector<std::uint32_t> m_recordEnds;
    std::vector<std::uint32_t> m_tabCounts;
    std::vector<char> m_out;  // a piece's respelled bytes
};

// Writes the converted file at `fromPath` respelled by `records` to `to`.
// False, with the file that failed and the system's reason, where reading or
// writing failed.
bool RespellFile(FileSystem& files, const std::string& fromPath, OutputFile& to,
                 RespelledRecords& records, std::string& failedPath, std::string& reason);
