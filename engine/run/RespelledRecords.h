#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ColumnType.h"
#include "FieldEnds.h"
#include "FileSystem.h"
#include "WrittenFields.h"

// What a first pass that respelled its records by a guess (RespellingGuess)
// leaves for a second: the guess, the field where it stopped respelling
// (every byte from there on is as converted), and per column whether its \N
// stand for empty fields and whether any field went out otherwise than as it
// was.
struct RespelledGuess {
    std::vector<ColumnType> types;
    // The first field not respelled: a record of the table (the header line
    // not counted) and its column.
    std::uint64_t stopRecord = std::numeric_limits<std::uint64_t>::max();
    std::size_t stopColumn = 0;
    std::vector<bool> empties;
    std::vector<bool> changed;

    bool Stopped() const { return stopRecord != std::numeric_limits<std::uint64_t>::max(); }
};

// Converted records written again with the fields of the columns whose values
// are respelled in the database's own form (FieldRespelling), every other byte
// as it is. The records arrive in pieces cut anywhere; a field cut between two
// is put together again, and only a field of a respelled column is held (its
// values are short: a number, a date), so memory stays bounded whatever the
// length of a record. The first pass respells by a guess (Guess); a second
// takes back what that guess respelled (TakeBack) before respelling by the
// types.
class RespelledRecords final : public FieldPlacesReader {
public:
    // `headerLine`: the first record is the header line, written as it is.
    RespelledRecords(std::vector<ColumnType> types, SqlSyntax syntax, bool headerLine,
                     TabKernel tabs, RecordEndKernel recordEnds);

    // Whether any column is respelled: without one there is no second pass.
    static bool Needed(const std::vector<ColumnType>& types);

    // The types are a guess: each value respelled must be one a second pass
    // can take back (CanTakeBack), and a column must not hold both empty
    // fields and \N. At the first field that is neither, or that pieces cut
    // and is longer than kHeldMost, respelling stops: that field and every
    // byte after it go out as they are.
    void Guess();
    // What the guess did, so far.
    const RespelledGuess& Guessed() const { return m_guess; }
    // The records were written by a first pass that respelled by `guess`:
    // each field it respelled is taken back first.
    void TakeBack(RespelledGuess guess);

    // The respelled form of the `size` bytes at `data`, as far as they go;
    // the field they end inside is held, where it is one of a respelled
    // column, until the next piece or Finish. The bytes (`data`'s own where
    // nothing in them is respelled) stay until the next call.
    std::string_view Respell(const char* data, std::size_t size);
    // Respell in parts, where WrittenFields finds the fields: Begin with the
    // piece's size, each of its slices, End. `writable`: the piece's bytes,
    // which the slices and End are given, may be changed: a value respelled
    // to as many bytes is written over itself, so that the runs around it
    // need no copy.
    void Begin(std::size_t size, char* writable = nullptr);
    void Slice(const char* data, const std::uint32_t* recordEnds, const std::uint32_t* tabCounts,
               std::size_t records, const std::uint32_t* tabs, std::size_t after) override;
    std::string_view End(const char* data, std::size_t size);
    // What is held: a last record without a line feed.
    std::string_view Finish();

private:
    static constexpr std::size_t kSlice = 16 * 1024;
    // The guess holds no longer field at a piece's end: the types take one as text
    // (WrittenFields keeps as much).
    static constexpr std::size_t kHeldMost = 4 * 1024;

    // The field at hand, in column m_column, ends at `end` of `data` (a TAB,
    // or the LF at the end of its record, `last`).
    void EndField(const char* data, std::size_t end, bool last);
    // The whole record from m_fieldStart to the LF at `end`, its TABs at `tabs`.
    void Record(const char* data, const std::uint32_t* tabs, std::size_t count, std::size_t end);
    void EndRecord();
    // Writes the bytes since the last written up to `to`.
    void Copy(const char* data, std::size_t to);
    // Writes the field of `column` (without the CR of a CR LF).
    void Write(std::size_t column, const char* field, std::size_t size);
    void WriteGuessed(std::size_t column, const char* field, std::size_t size);
    // Guess: takes the field at `from` of `data` where its column's plan
    // does it quickly: as it is, or respelled over itself in a writable
    // piece; false where Write must.
    bool Quick(std::size_t column, const char* data, std::size_t from, std::size_t size);
    // Guess: whether an empty field or \N can be taken back; notes them.
    bool Takes(std::size_t column, const char* field, std::size_t size);
    void Stop(std::size_t column);
    // TakeBack: the columns looked at in the table's record `record`.
    void VisitFor(std::uint64_t record);
    bool Visited(std::size_t column) const {
        return !m_header && column < m_visit.size() && m_visit[column];
    }
    char* Room(std::size_t size) {
        if (m_out.size() < m_used + size) Grow(size);
        return m_out.data() + m_used;
    }
    void Grow(std::size_t size);

    std::vector<ColumnType> m_types;
    SqlSyntax m_syntax;
    bool m_header;
    TabKernel m_findTabs;
    RecordEndKernel m_findRecordEnds;
    std::vector<bool> m_visit;           // the columns whose fields are looked at
    std::vector<std::size_t> m_visited;  // the same, in order
    bool m_guessing = false;
    RespelledGuess m_guess;     // Guess: what it did
    std::vector<bool> m_nulls;  // Guess: a column holds \N as written
    // Guess: how a column's fields are written where it can be quick.
    enum class Plan : unsigned char { Any, AsWritten, IsoDate, TenByteDate, DecimalComma };
    std::vector<Plan> m_plans;
    bool m_takingBack = false;
    RespelledGuess m_earlier;        // TakeBack: the guess to take back
    std::vector<bool> m_kept;        // TakeBack: its columns written as the types write them
    std::vector<bool> m_beforeStop;  // TakeBack: the columns looked at before the guess's stop
    std::string m_takenBack;
    std::uint64_t m_record = 0;    // of the table, the header line not counted
    std::size_t m_column = 0;      // of the field at hand
    std::size_t m_fieldStart = 0;  // in the piece at hand, or 0 where it began before
    std::size_t m_copied = 0;      // in the piece at hand: the bytes before it are written
    std::string m_held;            // of a respelled field begun in an earlier piece
    std::vector<std::uint32_t> m_tabs;
    std::vector<std::uint32_t> m_recordEnds;
    std::vector<std::uint32_t> m_tabCounts;
    std::vector<char> m_out;  // a piece's respelled bytes
    std::size_t m_used = 0;
    std::size_t m_size = 0;      // of the piece at hand
    char* m_writable = nullptr;  // the piece at hand, where it may be changed
};

// Writes the converted file at `fromPath` respelled by `records` to `to`.
// False, with the file that failed and the system's reason, where reading or
// writing failed.
bool RespellFile(FileSystem& files, const std::string& fromPath, OutputFile& to,
                 RespelledRecords& records, std::string& failedPath, std::string& reason);
