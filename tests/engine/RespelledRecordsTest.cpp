#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FaultyFiles.h"
#include "JoinedConversion.h"
#include "Kernels.h"
#include "RespelledRecords.h"
#include "TempFolder.h"

namespace {

using Call = FaultyFiles::Call;

// Each line end of `text` as CR LF.
std::string CrLf(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// The columns of the records below: text, a D/M/YYYY date, an integer as the
// database writes it, a number with a decimal comma.
std::vector<ColumnType> Types() {
    ColumnType date;
    date.kind = ColumnKind::Date;
    date.spelling.order = DateOrder::DayMonthYear;
    date.spelling.dateSeparator = '/';
    date.spelling.dayPadded = date.spelling.monthPadded = false;
    date.respelled = date.commented = true;
    ColumnType integer;
    integer.kind = ColumnKind::Integer;
    ColumnType number;
    number.kind = ColumnKind::Numeric;
    number.spelling.decimalMark = ',';
    number.respelled = number.commented = true;
    return {ColumnType{}, date, integer, number};
}

// Records as the first pass wrote them, and as the second must write them:
// respelled fields of every length and place, a long field of text that no
// piece holds whole, empty fields (NULL where typed), a NULL, a TAB of data.
const std::string kLong(5000, 'y');
const std::string kHeader = "name\tday\tn\tprice\n";
const std::string kWritten = "ann\t31/12/2024\t1\t1,5\n" + kLong + "\t1/2/2024\t22\t\n" +
                             "b\\tb\t\\N\t333\t-0,25\n\t\t\t\n" +
                             "c\t10/11/2024\t4444\t12345,678\n";
const std::string kRespelled = "ann\t2024-12-31\t1\t1.5\n" + kLong + "\t2024-02-01\t22\t\\N\n" +
                               "b\\tb\t\\N\t333\t-0.25\n\t\\N\t\t\\N\n" +
                               "c\t2024-11-10\t4444\t12345.678\n";

// Pieces cut anywhere, on every kernel, with and without a header line and
// with either line end: each byte as the rule says, the respelled fields put
// together where a cut fell in them.
TEST(RespelledRecordsTest, PiecesCutAnywhere) {
    for (const char* name : {"scalar", "avx2", "avx512"}) {
        const Kernels* set = KernelsNamed(name);
        if (set == nullptr) continue;
        for (const bool header : {false, true}) {
            for (const bool crLf : {false, true}) {
                std::string written = (header ? kHeader : "") + kWritten;
                std::string respelled = (header ? kHeader : "") + kRespelled;
                if (crLf) {
                    written = CrLf(written);
                    respelled = CrLf(respelled);
                }
                for (std::size_t cut = 1; cut <= written.size(); cut += cut < 60 ? 1 : 997) {
                    SCOPED_TRACE(std::string(name) + (header ? ", header" : "") +
                                 (crLf ? ", CR LF" : ", LF") + ", cut every " +
                                 std::to_string(cut));
                    RespelledRecords records(Types(), SqlSyntax::PostgreSql, header, set->tabs,
                                             set->recordEnds);
                    std::string out;
                    for (std::size_t at = 0; at < written.size(); at += cut) {
                        const std::string piece = written.substr(at, cut);
                        records.Respell(piece.data(), piece.size(), out);
                    }
                    records.Finish(out);
                    ASSERT_EQ(out, respelled);
                }
            }
        }
    }
}

TEST(RespelledRecordsTest, NeededOnlyWhereAColumnIsRespelled) {
    std::vector<ColumnType> types = Types();
    EXPECT_TRUE(RespelledRecords::Needed(types));
    types[1].respelled = types[3].respelled = false;
    EXPECT_FALSE(RespelledRecords::Needed(types));
    EXPECT_FALSE(RespelledRecords::Needed({}));
}

// Whole runs with --schema by meaning: a second pass where a column is
// respelled, none where none is.
class RespellRunTest : public testing::Test {
protected:
    ConversionOutcome Run(const std::vector<std::string>& inputs, bool replace,
                          HeaderPolicy header = HeaderPolicy::Skip) {
        ConversionOptions options;
        options.input.fields = FieldRules::Quoted;
        options.input.separator = ';';
        options.input.header = true;
        options.input.codePage = CodePage::FromNumber(65001);
        options.header = header;
        options.checkFields = true;
        options.replace = replace;
        options.schema = SchemaRequest{script, SqlSyntax::PostgreSql, "t", output};
        std::string outputPath = output;
        return ConvertFiles(inputs, outputPath, files, options);
    }
    // What the folder holds besides the inputs: no file written beside OUTPUT is left.
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            if (!name.ends_with(".csv")) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    FaultyFiles files;
    std::string output = folder / "out.tab";
    std::string script = folder / "load.sql";
    const std::string dates = folder / "dates.csv";
    const std::string plain = folder / "plain.csv";
    const std::string more = folder / "more.csv";

    void SetUp() override {
        WriteBytes(dates, "id;day;price\r\n1;31/12/2024;1,5\r\n2;;\"2,25\"\r\n");
        WriteBytes(plain, "id;day;price\r\n1;2024-12-31;1.5\r\n2;2024-01-02;2.25\r\n");
        WriteBytes(more, "id;day;price\n3;1/2/2024;-0,5\n");
    }
};

TEST_F(RespellRunTest, RespelledColumnsAreWrittenAgainInTheDatabasesForm) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "--replace" : "new OUTPUT");
        std::filesystem::remove(output);
        if (replace) WriteBytes(output, "old\r\n");
        const ConversionOutcome outcome = Run({dates}, replace);
        ASSERT_TRUE(outcome.completed) << outcome.problem;
        EXPECT_EQ(ReadBytes(output), "1\t2024-12-31\t1.5\r\n2\t\\N\t2.25\r\n");
        const std::string sql = ReadBytes(script);
        EXPECT_NE(sql.find("\"day\" date"), std::string::npos) << sql;
        EXPECT_NE(sql.find("\"price\" numeric"), std::string::npos) << sql;
        EXPECT_EQ(Left(), (std::vector<std::string>{"load.sql", "out.tab"}));
    }
}

// A run whose columns need no respelling writes OUTPUT once: the only file
// made beside another is the script.
TEST_F(RespellRunTest, WithoutRespellingOneWrite) {
    files.FailAt(Call::CreateNear, 2);
    const ConversionOutcome outcome = Run({plain}, false);
    ASSERT_TRUE(outcome.completed) << outcome.problem;
    EXPECT_EQ(files.Failed(), Call::None);
    EXPECT_EQ(ReadBytes(output), "1\t2024-12-31\t1.5\r\n2\t2024-01-02\t2.25\r\n");
    files.FailAt(Call::CreateNear, 1);
    std::filesystem::remove(output);
    EXPECT_EQ(Run({plain}, false).file, script);
}

// --header-once over several inputs: the header line stays as it is, the
// records of every input are respelled, whatever their line ends.
TEST_F(RespellRunTest, HeaderOnceOverSeveralInputs) {
    const ConversionOutcome outcome = Run({dates, more}, false, HeaderPolicy::Once);
    ASSERT_TRUE(outcome.completed) << outcome.problem;
    EXPECT_EQ(ReadBytes(output),
              "id\tday\tprice\r\n1\t2024-12-31\t1.5\r\n2\t\\N\t2.25\r\n3\t2024-02-01\t-0.5\r\n");
    EXPECT_NE(ReadBytes(script).find("HEADER true"), std::string::npos);
}

// A second pass that fails leaves OUTPUT as it was before it (with --replace,
// as before the run), no file beside it, and no script.
TEST_F(RespellRunTest, FailedSecondPassLeavesOutputAsItWas) {
    const std::string first = "1\t31/12/2024\t1,5\r\n2\t\t2,25\r\n";
    struct Case {
        Call call;
        int count;
        bool replace;
        std::string left;  // OUTPUT after the run
    };
    const Case cases[] = {
        {Call::CreateNear, 1, false, first},
        {Call::Replace, 1, false, first},
        {Call::CreateNear, 2, true, "old\r\n"},
        {Call::Replace, 1, true, "old\r\n"},
        // The inputs, the old OUTPUT and the script are looked at first.
        {Call::OpenForReading, 5, true, "old\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + std::to_string(c.count) +
                     (c.replace ? " --replace" : ""));
        std::filesystem::remove(script);
        WriteBytes(output, c.replace ? "old\r\n" : "");
        files.FailAt(c.call, c.count, "No space left on device");
        const ConversionOutcome outcome = Run({dates}, c.replace);
        EXPECT_EQ(files.Failed(), c.call);
        EXPECT_FALSE(outcome.completed);
        EXPECT_EQ(outcome.file, output);
        EXPECT_EQ(outcome.reason, "No space left on device");
        EXPECT_EQ(ReadBytes(output), c.left);
        EXPECT_EQ(Left(), std::vector<std::string>{"out.tab"});
    }
}

}  // namespace
