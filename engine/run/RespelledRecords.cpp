#include "RespelledRecords.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "FieldRespelling.h"
#include "RespellingGuess.h"

namespace {

std::vector<std::size_t> Columns(const std::vector<bool>& visit) {
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < visit.size(); ++i) {
        if (visit[i]) columns.push_back(i);
    }
    return columns;
}

}  // namespace

RespelledRecords::RespelledRecords(std::vector<ColumnType> types, SqlSyntax syntax, bool headerLine,
                                   TabKernel tabs, RecordEndKernel recordEnds)
    : m_types(std::move(types)),
      m_syntax(syntax),
      m_header(headerLine),
      m_findTabs(tabs),
      m_findRecordEnds(recordEnds) {
    for (const ColumnType& type : m_types) m_visit.push_back(type.respelled);
    m_visited = Columns(m_visit);
}

bool RespelledRecords::Needed(const std::vector<ColumnType>& types) {
    return std::any_of(types.begin(), types.end(),
                       [](const ColumnType& type) { return type.respelled; });
}

void RespelledRecords::Guess() {
    m_guessing = true;
    for (const ColumnType& type : m_types) {
        const Spelling& s = type.spelling;
        Plan plan = Plan::Any;
        if (RespelledAsWritten(type)) {
            plan = Plan::AsWritten;
        } else if (type.kind == ColumnKind::Date) {
            plan = s.order == DateOrder::YearMonthDay && s.dateSeparator == '-' ? Plan::IsoDate
                                                                                : Plan::TenByteDate;
        } else if (type.kind != ColumnKind::Boolean && s.decimalMark == ',' && s.groupMark == 0) {
            plan = Plan::DecimalComma;
        }
        m_plans.push_back(plan);
    }
    m_guess.types = m_types;
    m_guess.empties.assign(m_types.size(), false);
    m_guess.changed.assign(m_types.size(), false);
    m_nulls.assign(m_types.size(), false);
}

void RespelledRecords::TakeBack(RespelledGuess guess) {
    m_takingBack = true;
    m_earlier = std::move(guess);
    const std::size_t guessed = m_earlier.types.size();
    m_earlier.empties.resize(guessed);
    m_earlier.changed.resize(guessed);
    m_visit.resize(std::max(m_visit.size(), guessed));
    m_kept.assign(guessed, false);
    m_beforeStop = m_visit;
    for (std::size_t i = 0; i < guessed; ++i) {
        const ColumnType& early = m_earlier.types[i];
        if (!early.respelled) continue;
        const bool respelled = i < m_types.size() && m_types[i].respelled;
        // Where the guess wrote the fields as the types do, they stay as they
        // are: before its stop only the columns it wrote otherwise are read.
        m_kept[i] = respelled ? RespellsAlike(early, m_types[i]) : !m_earlier.changed[i];
        m_beforeStop[i] = !m_kept[i];
    }
    VisitFor(0);
}

void RespelledRecords::VisitFor(std::uint64_t record) {
    // From the guess's stop on, the fields are as converted: only the
    // columns the types respell are read there, so that a long field of
    // another is never held.
    const std::uint64_t stop = m_earlier.stopRecord;
    for (std::size_t i = 0; i < m_visit.size(); ++i) {
        const bool respelled = i < m_types.size() && m_types[i].respelled;
        const bool before = record < stop || (record == stop && i < m_earlier.stopColumn);
        m_visit[i] = before ? m_beforeStop[i] : respelled;
    }
    m_visited = Columns(m_visit);
}

void RespelledRecords::Grow(std::size_t size) {
    m_out.resize(std::max(2 * m_out.size(), m_used + size));
}

void RespelledRecords::Copy(const char* data, std::size_t to) {
    if (to <= m_copied) return;
    const std::size_t size = to - m_copied;
    char* const out = Room(std::max<std::size_t>(size, 16));
    // Most runs between the fields looked at are a TAB or a few bytes: one
    // move of 16, where the piece holds them.
    if (size <= 16 && m_copied + 16 <= m_size) {
        std::memcpy(out, data + m_copied, 16);
    } else {
        std::memcpy(out, data + m_copied, size);
    }
    m_used += size;
    m_copied = to;
}

void RespelledRecords::Stop(std::size_t column) {
    m_guess.stopRecord = m_record;
    m_guess.stopColumn = column;
    m_visit.assign(m_visit.size(), false);
    m_visited.clear();
}

bool RespelledRecords::Takes(std::size_t column, const char* field, std::size_t size) {
    // An empty field and \N both go out as \N: a column may hold one of them.
    if (size == 0) {
        if (m_nulls[column]) return false;
        m_guess.empties[column] = true;
        return true;
    }
    if (size == 2 && field[0] == '\\' && field[1] == 'N') {
        if (m_guess.empties[column]) return false;
        m_nulls[column] = true;
        return true;
    }
    return CanTakeBack(m_types[column], m_syntax, field, size);
}

void RespelledRecords::WriteGuessed(std::size_t column, const char* field, std::size_t size) {
    char* const out = Room(RespelledRoom(size));
    std::size_t written = kNotTakenBack;
    if (size == 0 || field[0] == '\\') {
        if (Takes(column, field, size))
            written = RespellField(m_types[column], m_syntax, field, size, out);
    } else {
        written = RespellGuessed(m_types[column], m_syntax, field, size, out);
    }
    if (written == kNotTakenBack) {
        Stop(column);
        std::memcpy(out, field, size);
        m_used += size;
        return;
    }
    if (!m_guess.changed[column]) {
        m_guess.changed[column] = written != size || std::memcmp(out, field, size) != 0;
    }
    m_used += written;
}

void RespelledRecords::Write(std::size_t column, const char* field, std::size_t size) {
    if (m_guessing) {
        WriteGuessed(column, field, size);
        return;
    }
    const char* value = field;
    std::size_t length = size;
    if (m_takingBack && column < m_earlier.types.size() && m_earlier.types[column].respelled &&
        (m_record < m_earlier.stopRecord ||
         (m_record == m_earlier.stopRecord && column < m_earlier.stopColumn))) {
        if (m_kept[column]) {
            std::memcpy(Room(size), field, size);
            m_used += size;
            return;
        }
        if (m_takenBack.size() < TakenBackRoom(size)) m_takenBack.resize(TakenBackRoom(size));
        length = ::TakeBack(m_earlier.types[column], m_earlier.empties[column], field, size,
                            m_takenBack.data());
        value = m_takenBack.data();
    }
    if (column >= m_types.size() || !m_types[column].respelled) {
        std::memcpy(Room(length), value, length);
        m_used += length;
        return;
    }
    m_used += RespellField(m_types[column], m_syntax, value, length, Room(RespelledRoom(length)));
}

void RespelledRecords::EndRecord() {
    if (m_header) {
        m_header = false;
    } else {
        ++m_record;
        if (m_takingBack && m_earlier.Stopped() &&
            (m_record == m_earlier.stopRecord || m_record == m_earlier.stopRecord + 1)) {
            VisitFor(m_record);
        }
    }
    m_column = 0;
}

void RespelledRecords::EndField(const char* data, std::size_t end, bool last) {
    if (Visited(m_column)) {
        const char* field = data + m_fieldStart;
        std::size_t size = end - m_fieldStart;
        if (!m_held.empty()) {
            m_held.append(data, end);
            field = m_held.data();
            size = m_held.size();
        }
        // A record ends with LF or CR LF; a CR of data goes out as \r.
        const bool cr = last && size != 0 && field[size - 1] == '\r';
        Copy(data, m_fieldStart);
        Write(m_column, field, cr ? size - 1 : size);
        if (cr) *Room(1) = '\r', ++m_used;
        m_held.clear();
        m_copied = end;
    }
    if (last) {
        EndRecord();
    } else {
        ++m_column;
    }
    m_fieldStart = end + 1;
}

bool RespelledRecords::Quick(std::size_t column, const char* data, std::size_t from,
                             std::size_t size) {
    const char* const field = data + from;
    // An empty field, \N, and a field of any other shape: Write.
    if (size == 0 || field[0] == '\\') return false;
    switch (m_plans[column]) {
        case Plan::AsWritten:
            // It stays in the run of bytes copied.
            return true;
        case Plan::IsoDate:
            return size == 10 && TenByteDate(m_types[column].spelling, field);
        case Plan::TenByteDate: {
            // Written over itself: the runs of bytes around it are copied as they are.
            char date[10];
            if (!m_writable || size != 10 ||
                !RespellTenByteDate(m_types[column].spelling, field, date)) {
                return false;
            }
            std::memcpy(m_writable + from, date, 10);
            m_guess.changed[column] = true;
            return true;
        }
        case Plan::DecimalComma: {
            if (!m_writable) return false;
            // A field with a point stays for Write, which takes it as a whole.
            bool comma = false;
            for (std::size_t i = 0; i < size; ++i) {
                if (field[i] == '.') return false;
                comma = comma || field[i] == ',';
            }
            if (!comma) return true;
            char* const value = m_writable + from;
            for (std::size_t i = 0; i < size; ++i) {
                if (value[i] == ',') value[i] = '.';
            }
            m_guess.changed[column] = true;
            return true;
        }
        case Plan::Any:
            break;
    }
    return false;
}

void RespelledRecords::Record(const char* data, const std::uint32_t* tabs, std::size_t count,
                              std::size_t end) {
    if (!m_header) {
        // Only the fields of the columns looked at: the bytes between go in runs.
        for (std::size_t i = 0; i < m_visited.size(); ++i) {
            const std::size_t column = m_visited[i];
            if (column > count) break;
            const std::size_t from = column == 0 ? m_fieldStart : tabs[column - 1] + std::size_t{1};
            const std::size_t to = column == count ? end : tabs[column];
            const bool cr = column == count && to != from && data[to - 1] == '\r';
            if (m_guessing && Quick(column, data, from, to - from - (cr ? 1 : 0))) continue;
            Copy(data, from);
            Write(column, data + from, to - from - (cr ? 1 : 0));
            if (cr) *Room(1) = '\r', ++m_used;
            m_copied = to;
        }
    }
    EndRecord();
    m_fieldStart = end + 1;
}

void RespelledRecords::Begin(std::size_t size, char* writable) {
    m_size = size;
    m_writable = writable;
    m_used = 0;
    m_copied = 0;
    m_fieldStart = 0;
}

void RespelledRecords::Slice(const char* data, const std::uint32_t* recordEnds,
                             const std::uint32_t* tabCounts, std::size_t records,
                             const std::uint32_t* tabs, std::size_t after) {
    for (std::size_t i = 0; i < records; ++i) {
        const std::uint32_t count = tabCounts[i];
        if (m_column == 0 && m_held.empty()) {
            // The record begins in this piece: its TABs are all in this slice.
            Record(data, tabs, count, recordEnds[i]);
        } else {
            for (std::uint32_t t = 0; t < count; ++t) EndField(data, tabs[t], false);
            EndField(data, recordEnds[i], true);
        }
        tabs += count;
    }
    for (std::size_t t = 0; t < after; ++t) EndField(data, tabs[t], false);
}

std::string_view RespelledRecords::End(const char* data, std::size_t size) {
    // The field at hand goes on in the next piece.
    bool held = Visited(m_column);
    if (held && m_guessing && m_held.size() + (size - m_fieldStart) > kHeldMost) {
        // Longer than any value the guess respells: it goes out as written,
        // what was held of it first.
        Copy(data, m_fieldStart);
        std::memcpy(Room(m_held.size()), m_held.data(), m_held.size());
        m_used += m_held.size();
        m_held.clear();
        Stop(m_column);
        held = false;
    }
    const std::size_t kept = held ? m_fieldStart : size;
    if (held) m_held.append(data + m_fieldStart, size - m_fieldStart);
    // Where no field was written otherwise, the bytes as they are.
    if (m_used == 0 && m_copied == 0) return {data, kept};
    Copy(data, kept);
    return {m_out.data(), m_used};
}

std::string_view RespelledRecords::Respell(const char* data, std::size_t size) {
    Begin(size);
    for (std::size_t slice = 0; slice < size; slice += kSlice) {
        const std::size_t length = std::min(kSlice, size - slice);
        if (m_recordEnds.size() < length + 64) {
            m_recordEnds.resize(length + 64);
            m_tabCounts.resize(length + 64);
            m_tabs.resize(length + 64);
        }
        const auto offset = static_cast<std::uint32_t>(slice);
        std::size_t after = 0;
        const std::size_t records = m_findRecordEnds(data + slice, length, m_recordEnds.data(),
                                                     m_tabCounts.data(), offset, after);
        m_findTabs(data + slice, length, m_tabs.data(), offset);
        Slice(data, m_recordEnds.data(), m_tabCounts.data(), records, m_tabs.data(), after);
    }
    return End(data, size);
}

std::string_view RespelledRecords::Finish() {
    // A last field without a line feed.
    if (!Visited(m_column) || m_held.empty()) return {};
    const std::string held = std::move(m_held);
    m_held.clear();
    Begin(held.size());
    EndField(held.data(), held.size(), true);
    return {m_out.data(), m_used};
}

bool RespellFile(FileSystem& files, const std::string& fromPath, OutputFile& to,
                 RespelledRecords& records, std::string& failedPath, std::string& reason) {
    const std::unique_ptr<InputFile> from = files.OpenForReading(fromPath, reason);
    if (!from) {
        failedPath = fromPath;
        return false;
    }
    constexpr std::size_t kPiece = 1024 * 1024;
    std::string piece(kPiece, '\0');
    for (;;) {
        std::size_t got = 0;
        if (!from->Read(piece.data(), kPiece, got, reason)) {
            failedPath = fromPath;
            return false;
        }
        const std::string_view out =
            got == 0 ? records.Finish() : records.Respell(piece.data(), got);
        if (!out.empty() && !to.Append(out.data(), out.size(), reason)) return false;
        if (got == 0) return true;
    }
}
