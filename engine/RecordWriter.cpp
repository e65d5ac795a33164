#include "RecordWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Where the last LF in `data` is, or `size` if there is none. Eight bytes at a
// time: a record longer than a piece leaves the whole piece to search.
std::size_t LastLineFeed(const char* data, std::size_t size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::size_t end = size;
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data + end - 8, 8);
        const std::uint64_t zeroWhereLf = word ^ (kOnes * '\n');
        if (((zeroWhereLf - kOnes) & ~zeroWhereLf & (kOnes * 0x80)) != 0) break;
        end -= 8;
    }
    while (end > 0) {
        if (data[--end] == '\n') return end;
    }
    return size;
}

}  // namespace

RecordWriter::RecordWriter(std::string outputName, FileSystem& files, const FileIdentity& input,
                           std::size_t largestPiece)
    : m_outputName(std::move(outputName)),
      m_files(files),
      m_input(input),
      // What is held back is shorter than kWholeRecordSize or than one piece.
      m_buffer(std::make_unique<Buffer>(std::max(kWholeRecordSize, largestPiece) + largestPiece)) {}

RecordWriter::~RecordWriter() {
    std::string ignored;
    if (m_file) m_file->Close(ignored);
}

char* RecordWriter::Reserve(std::size_t size) {
    if (m_buffer->size() - m_held < size) {
        // Only a piece larger than promised gets here.
        auto larger = std::make_unique<Buffer>(m_held + size);
        std::memcpy(larger->data(), m_buffer->data(), m_held);
        m_buffer = std::move(larger);
    }
    return m_buffer->data() + m_held;
}

bool RecordWriter::Commit(std::size_t size) {
    char* const buffer = m_buffer->data();
    // What was held back holds no LF, so only the new bytes can end a record.
    const std::size_t lastLf = LastLineFeed(buffer + m_held, size);
    const std::size_t used = m_held + size;
    std::size_t whole = 0;
    if (lastLf != size) {
        whole = m_held + lastLf + 1;
    } else if (used >= kWholeRecordSize) {
        // A record longer than that cannot go out whole: send what there is.
        whole = used;
    }
    m_held = used;
    if (whole == 0) return true;
    if (!Write(buffer, whole)) return false;
    m_held = used - whole;
    std::memmove(buffer, buffer + whole, m_held);
    return true;
}

bool RecordWriter::Finish(bool keepUnfinished) {
    const std::size_t held = keepUnfinished ? m_held : 0;
    m_held = 0;
    if (!Write(m_buffer->data(), held)) return false;
    if (!m_file) return true;
    const bool closed = m_file->Close(m_problem.reason);
    m_file.reset();
    return closed || Fail(WriteProblem::Kind::CannotWrite);
}

bool RecordWriter::Write(const char* data, std::size_t size) {
    if (size == 0) return true;
    if (!m_file) {
        m_openedPath = m_outputName.empty() ? kDefaultOutputName : m_outputName;
        m_file = m_files.OpenForAppending(m_openedPath, m_problem.reason);
        if (!m_file) return Fail(WriteProblem::Kind::CannotOpen);
        if (m_file->Identity().SameFileAs(m_input)) {
            m_file.reset();
            return Fail(WriteProblem::Kind::SameFileAsInput);
        }
    }
    return m_file->Append(data, size, m_problem.reason) || Fail(WriteProblem::Kind::CannotWrite);
}

bool RecordWriter::Fail(WriteProblem::Kind kind) {
    m_problem.kind = kind;
    return false;
}
