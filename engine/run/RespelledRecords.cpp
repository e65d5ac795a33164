#include "RespelledRecords.h"

#include <algorithm>
#include <cstring>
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

char* RespelledRecords::EndField(const char* data, std::size_t end, bool last, std::size_t& copied,
                                 char* out) {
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
        std::memcpy(out, data + copied, m_fieldStart - copied);
        out += m_fieldStart - copied;
        out += RespellField(m_types[m_column], m_syntax, field, size, out);
        if (cr) *out++ = '\r';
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
    return out;
}

void RespelledRecords::Respell(const char* data, std::size_t size, std::string& out) {
    // Each field grows by a few bytes at most (an empty one becomes \N): three
    // times the bytes, and a field held from before, leave room enough.
    const std::size_t room = 3 * size + RespelledRoom(m_held.size()) + 64;
    if (m_out.size() < room) m_out.resize(room);
    char* const start = m_out.data();
    char* at = start;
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
                at = EndField(data, m_tabs[tab++], false, copied, at);
            }
            at = EndField(data, m_recordEnds[i], true, copied, at);
        }
        for (std::size_t t = 0; t < after; ++t)
            at = EndField(data, m_tabs[tab++], false, copied, at);
    }
    // The field at hand goes on in the next piece.
    const std::size_t kept = RespelledColumn() ? m_fieldStart : size;
    std::memcpy(at, data + copied, kept - copied);
    at += kept - copied;
    if (RespelledColumn()) m_held.append(data + m_fieldStart, size - m_fieldStart);
    out.append(start, static_cast<std::size_t>(at - start));
}

void RespelledRecords::Finish(std::string& out) {
    if (m_held.empty() && !RespelledColumn()) return;
    // A last field without a line feed: one that is empty is a field too.
    const std::string held = std::move(m_held);
    m_held.clear();
    std::size_t copied = 0;
    m_fieldStart = 0;
    if (RespelledColumn() && !held.empty()) {
        m_out.resize(std::max(m_out.size(), RespelledRoom(held.size()) + 1));
        const char* const end = EndField(held.data(), held.size(), true, copied, m_out.data());
        out.append(m_out.data(), static_cast<std::size_t>(end - m_out.data()));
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
