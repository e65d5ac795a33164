/*
 * Tests that AppendRecord writes a record at the end of a file with each LF as CR LF, creates a
 * missing file, names an empty path db.csv and reports an unopenable path in a message box. They
 * also check that RecordWriter hands each Append only whole records, holding an unfinished tail
 * until a later piece ends it or Finish decides its fate. RecordingFiles wraps FaultyFiles so each
 * Append's bytes can be compared with the expected writes, while the wrapped FaultyFiles still
 * counts the opens.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppendRecord.h"
#include "FaultyFiles.h"
#include "RecordWriter.h"
#include "RecordingReporter.h"
#include "TempFolder.h"

namespace {

using namespace std::string_literals;

// The system's files, with every Append's bytes kept.
class RecordingFiles final : public FileSystem {
public:
    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              std::string& reason) override {
        return m_files.OpenForReading(path, reason);
    }
    std::unique_ptr<OutputFile> OpenForAppending(const std::string& path,
                                                 std::string& reason) override {
        auto file = m_files.OpenForAppending(path, reason);
        // A failed open stays null, so the caller gets the reason FaultyFiles set, and only a real
        // file is wrapped.
        return file ? std::make_unique<Output>(*this, std::move(file)) : nullptr;
    }
    int OutputOpens() const { return m_files.OutputOpens(); }

    // One entry per Append call, in call order, across every file opened through this object.
    std::vector<std::string> appends;

private:
    class Output final : public OutputFile {
    public:
        Output(RecordingFiles& files, std::unique_ptr<OutputFile> file)
            : m_files(files), m_file(std::move(file)) {}
        bool Append(const char* data, std::size_t size, std::string& reason) override {
            // The bytes are kept before the real append, so an Append that fails still shows up
            // here.
            m_files.appends.emplace_back(data, size);
            return m_file->Append(data, size, reason);
        }
        bool Close(std::string& reason) override { return m_file->Close(reason); }
        FileIdentity Identity() const override { return m_file->Identity(); }

    private:
        RecordingFiles& m_files;
        std::unique_ptr<OutputFile> m_file;
    };

    FaultyFiles m_files;
};

class AppendRecordTest : public testing::Test {
protected:
    TempFolder folder;
    FaultyFiles files;
    RecordingReporter reporter;
    std::string path = folder / "out.tab";
};

TEST_F(AppendRecordTest, WritesLineFeedsAsCrLf) {
    struct Case {
        std::string before;
        std::string record;
        std::string after;
    };
    const Case cases[] = {
        {"", "a\tb\n", "a\tb\r\n"},              // a missing file is created
        {"", "x\r\n", "x\r\r\n"},                // a lone CR stays before the pair
        {"old\r\n", "new\n", "old\r\nnew\r\n"},  // earlier content stays first
        {"old\x1A", "new\n", "old\x1Anew\r\n"},  // and so does an end-of-text byte
        {"", "a\0b\0\n"s, "a\0b\0\r\n"s},        // NUL bytes are written
    };
    for (const Case& c : cases) {
        // Each case starts with no file; an empty `before` is the case of a missing file.
        std::filesystem::remove(path);
        if (!c.before.empty()) WriteBytes(path, c.before);
        AppendRecord(path, c.record, reporter, files);
        EXPECT_EQ(ReadBytes(path), c.after);
    }
    EXPECT_TRUE(reporter.boxes.empty());
}

TEST_F(AppendRecordTest, EmptyOutputPathBecomesDbCsv) {
    // An empty path is taken relative to the current directory, so the test works inside the temp
    // folder and restores the old directory before checking.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::string output;
    AppendRecord(output, "a\tb\n", reporter, files);
    std::filesystem::current_path(previous);
    // AppendRecord writes the name it chose back into the caller's string.
    EXPECT_EQ(output, "db.csv");
    EXPECT_EQ(ReadBytes(folder / "db.csv"), "a\tb\r\n");
}

TEST_F(AppendRecordTest, UnopenableFileShowsSaveToFile) {
    std::string output = folder / "no-such-folder/out.tab";
    AppendRecord(output, "a\n", reporter, files);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, "Error Writing File");
    // 14 bytes: the 12 of "Save to File" and two LFs.
    EXPECT_EQ(reporter.boxes[0].text.substr(0, 14), "Save to File\n\n");
    EXPECT_NE(reporter.boxes[0].text.find(output), std::string::npos);
    // A failed open leaves the caller's path as it was.
    EXPECT_EQ(output, folder / "no-such-folder/out.tab");
}

// Each write holds whole records only: the unfinished one waits for the piece
// that ends it, however the pieces cut the records; a record longer than
// kWholeRecordSize goes out as it comes.
TEST(RecordWriterTest, WritesWholeRecordsAndHoldsBackTheRest) {
    // Ten bytes over kWholeRecordSize, so this record can never be held back whole.
    const std::string longRecord(RecordWriter::kWholeRecordSize + 10, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> writes;  // what each Append got, in order
        bool keepUnfinished;
    };
    // First case traced: "one\r\ntw" writes "one\r\n" and holds "tw"; the next piece ends two and
    // three, which go out in one write, holding "fo"; "ur" ends nothing, so nothing is written;
    // "\r\n" finishes "four".
    const Case cases[] = {
        {"records cut anywhere",
         {"one\r\ntw", "o\r\nthree\r\nfo", "ur", "\r\n"},
         {"one\r\n", "two\r\nthree\r\n", "four\r\n"},
         true},
        {"an unfinished last record is dropped after a failed read",
         {"one\r\ntw", "o\r\nthr"},
         {"one\r\n", "two\r\n"},
         false},
        {"an unfinished last record is written at the end",
         {"one\r\nlast"},
         {"one\r\n", "last"},
         true},
        {"a long record goes out in pieces",
         {"a\r\n" + longRecord.substr(0, 1000), longRecord.substr(1000), "\r\nb\r\n"},
         {"a\r\n", longRecord, "\r\nb\r\n"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingFiles files;
        RecordWriter writer(folder / "out.tab", files, FileIdentity{},
                            RecordWriter::kWholeRecordSize);
        std::string all;
        for (const std::string& piece : c.pieces) {
            // The piece is copied into the space Reserve hands out, and Commit counts those bytes
            // in.
            piece.copy(writer.Reserve(piece.size()), piece.size());
            ASSERT_TRUE(writer.Commit(piece.size()));
        }
        ASSERT_TRUE(writer.Finish(c.keepUnfinished));
        EXPECT_EQ(files.appends, c.writes);
        std::string expected;
        for (const std::string& write : c.writes) expected += write;
        EXPECT_EQ(ReadBytes(folder / "out.tab"), expected);
        // However many Appends a case makes, OUTPUT is opened once.
        EXPECT_EQ(files.OutputOpens(), 1);
    }
}

TEST(RecordWriterTest, NothingToWriteOpensNothing) {
    TempFolder folder;
    RecordingFiles files;
    std::string name;
    // The path is empty and nothing is ever committed, so no file should be opened.
    RecordWriter writer(name, files, FileIdentity{}, 16);
    writer.Reserve(16);
    // Reserving space and then committing zero bytes adds no data.
    ASSERT_TRUE(writer.Commit(0));
    ASSERT_TRUE(writer.Finish(true));
    EXPECT_EQ(files.OutputOpens(), 0);
    // OpenedPath stays empty while no file has been opened.
    EXPECT_EQ(writer.OpenedPath(), "");
}

}  // namespace
