#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Buffer.h"
#include "FileSystem.h"
#include "WriteProblem.h"

// Where records go when no output file is named.
inline constexpr const char* kDefaultOutputName = "db.csv";

// Appends converted records to the output file. The file is opened at the first
// byte there is to write (so that an empty input creates no file), appended to
// and never truncated, and closed at the end. Each write hands the system whole
// records, as many as one piece gives, so that two converters appending to one
// file at once interleave records, never halves of them; only a record longer
// than kWholeRecordSize goes out in pieces.
class RecordWriter {
public:
    static constexpr std::size_t kWholeRecordSize = 256 * 1024;

    // `outputName` empty means "db.csv". `largestPiece` is the most any Reserve
    // asks for: the buffer is made once, for the whole run.
    RecordWriter(std::string outputName, FileSystem& files, const FileIdentity& input,
                 std::size_t largestPiece);
    ~RecordWriter();

    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // Room for `size` more bytes, after the unfinished record held back.
    char* Reserve(std::size_t size);
    // Takes `size` bytes put at Reserve's room and writes the whole records
    // among them; holds the unfinished one back for the next piece.
    bool Commit(std::size_t size);
    // Writes what is held back (`keepUnfinished`) or drops it (after a failed
    // read, whose record is cut), and closes the file.
    bool Finish(bool keepUnfinished);

    // The file the writer opened or tried to: the name it was given, or "db.csv"
    // for an empty one; empty while it had nothing to write.
    const std::string& OpenedPath() const { return m_openedPath; }
    const WriteProblem& Problem() const { return m_problem; }

private:
    bool Write(const char* data, std::size_t size);
    bool Fail(WriteProblem::Kind kind);

    std::string m_outputName;
    std::string m_openedPath;
    FileSystem& m_files;
    FileIdentity m_input;
    std::unique_ptr<OutputFile> m_file;
    std::unique_ptr<Buffer> m_buffer;
    std::size_t m_held = 0;  // bytes of an unfinished record at the buffer's start
    WriteProblem m_problem;
};
