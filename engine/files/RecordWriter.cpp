#include "RecordWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// How full a buffer gets before its records go to be written: large enough
// that handing it over costs little beside writing it.
constexpr std::size_t kHandOverSize = 1024 * 1024;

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
      m_largestPiece(largestPiece),
      // What moves to the next buffer is shorter than kWholeRecordSize.
      m_bufferSize(std::max(kHandOverSize, kWholeRecordSize + largestPiece)) {
    for (std::unique_ptr<Buffer>& buffer : m_buffers)
        buffer = std::make_unique<Buffer>(m_bufferSize);
}

RecordWriter::~RecordWriter() {
    m_thread.reset();
    std::string ignored;
    if (m_file) m_file->Close(ignored);
}

char* RecordWriter::Reserve(std::size_t size) {
    (void)size;  // at most m_largestPiece, for which Commit left room
    return m_buffers[m_current]->data() + m_used;
}

bool RecordWriter::Commit(std::size_t size) {
    const char* const added = m_buffers[m_current]->data() + m_used;
    const std::size_t lastLf = LastLineFeed(added, size);
    if (lastLf != size) m_whole = m_used + lastLf + 1;
    m_used += size;
    if (m_used + m_largestPiece <= m_bufferSize) return true;
    // Full: an unfinished record longer than kWholeRecordSize cannot stay whole.
    return HandOver(m_used - m_whole > kWholeRecordSize ? m_used : m_whole);
}

bool RecordWriter::Finish(bool keepUnfinished) {
    const std::size_t size = keepUnfinished ? m_used : m_whole;
    if (size != 0 && !HandOver(size)) return false;
    if (!m_thread) return true;
    const bool written = m_thread->Wait(0, m_problem.reason);
    m_thread.reset();
    if (!written) return Fail(WriteProblem::Kind::CannotWrite);
    const bool closed = m_file->Close(m_problem.reason);
    m_file.reset();
    return closed || Fail(WriteProblem::Kind::CannotWrite);
}

bool RecordWriter::Open() {
    if (m_file) return true;
    m_openedPath = m_outputName.empty() ? kDefaultOutputName : m_outputName;
    m_file = m_files.OpenForAppending(m_openedPath, m_problem.reason);
    if (!m_file) return Fail(WriteProblem::Kind::CannotOpen);
    if (m_file->Identity().SameFileAs(m_input)) {
        m_file.reset();
        return Fail(WriteProblem::Kind::SameFileAsInput);
    }
    m_thread = std::make_unique<AppendThread>(*m_file);
    return true;
}

bool RecordWriter::HandOver(std::size_t size) {
    if (!Open()) return false;
    const char* const full = m_buffers[m_current]->data();
    m_thread->Append(full, size);
    // The next buffer went to be written kBuffers - 1 hand-overs ago.
    m_current = (m_current + 1) % kBuffers;
    if (!m_thread->Wait(kBuffers - 1, m_problem.reason))
        return Fail(WriteProblem::Kind::CannotWrite);
    m_used -= size;
    std::memcpy(m_buffers[m_current]->data(), full + size, m_used);
    m_whole = 0;
    return true;
}

bool RecordWriter::Fail(WriteProblem::Kind kind) {
    m_problem.kind = kind;
    return false;
}
