#include "RespelledRecords.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "FieldRespelling.h"

RespelledRecords::RespelledRecords(std::vector<ColumnType> types, SqlSyntax syntax, bool headerLine,
                                   TabKernel tabs, RecordEndKernel recordEnds)
    : m_types(std::move(types)),
      m_syntax(syntax),
      m_header(headerLine),
      m_findTabs(tabs),
      m_findRecordEnds(recordEnds) {
    for (const ColumnType& type : m_types) m_respelled.push_back(type.respelled);
}

bool RespelledRecords::Needed(const std::vector<ColumnType>& types) {
    return std::any_of(types.begin(), types.end(),
                       [](const ColumnType& type) { return type.respelled; });
}

void RespelledRecords::EndField(const char* data, std::size_t end, bool last, std::size_t& copied,
                                std::string& out) {
    if (RespelledColumn()) {
        const char* field = data + m_fieldStart;
        std::size_t size = end - m_fieldStart;
        if (!m_held.empty()) {
            m_held.append(data, end);
            field = m_held.data();
            size = m_held.size();
        }
        // A record ends with LF or CR LF; a CR of data goes out as \r.
        const bool cr = last && size != 0 && field[size - 1] == '\r';
        if (cr) --size;
        out.append(data + copied, m_fieldStart - copied);
        m_value.resize(RespelledRoom(size));
        out.append(m_value.data(),
                   RespellField(m_types[m_column], m_syntax, field, size, m_value.data()));
        if (cr) out += '\r';
        m_held.clear();
        copied = end;
    }
    if (last) {
        m_column = 0;
        m_header = false;
    } else {
        ++m_column;
    }
    m_fieldStart = end + 1;
}

void RespelledRecords::Respell(const char* data, std::size_t size, std::string& out) {
    std::size_t copied = 0;
    m_fieldStart = 0;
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
        std::size_t tab = 0;
        for (std::size_t i = 0; i < records; ++i) {
            for (std::uint32_t t = 0; t < m_tabCounts[i]; ++t) {
                EndField(data, m_tabs[tab++], false, copied, out);
            }
            EndField(data, m_recordEnds[i], true, copied, out);
        }
        for (std::size_t t = 0; t < after; ++t) EndField(data, m_tabs[tab++], false, copied, out);
    }
    // The field at hand goes on in the next piece.
    if (RespelledColumn()) {
        out.append(data + copied, m_fieldStart - copied);
        m_held.append(data + m_fieldStart, size - m_fieldStart);
    } else {
        out.append(data + copied, size - copied);
    }
}

void RespelledRecords::Finish(std::string& out) {
    if (m_held.empty() && !RespelledColumn()) return;
    // A last field without a line feed: one that is empty is a field too.
    const std::string held = std::move(m_held);
    m_held.clear();
    std::size_t copied = 0;
    m_fieldStart = 0;
    if (RespelledColumn() && !held.empty()) {
        EndField(held.data(), held.size(), true, copied, out);
    }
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
    std::string out;
    for (;;) {
        std::size_t got = 0;
        if (!from->Read(piece.data(), kPiece, got, reason)) {
            failedPath = fromPath;
            return false;
        }
        out.clear();
        if (got == 0) {
            records.Finish(out);
        } else {
            records.Respell(piece.data(), got, out);
        }
        if (!out.empty() && !to.Append(out.data(), out.size(), reason)) return false;
        if (got == 0) return true;
    }
}
