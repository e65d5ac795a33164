#include "AppendRecord.h"

#include "ConversionOutcome.h"
#include "RecordWriter.h"

void AppendRecord(std::string& outputPath, std::string_view record, ConversionReporter& reporter,
                  FileSystem& files) {
    RecordWriter writer(outputPath, files, FileIdentity{}, 2 * record.size());
    char* out = writer.Reserve(2 * record.size());
    char* const start = out;
    for (char octet : record) {
        if (octet == '\n') *out++ = '\r';
        *out++ = octet;
    }
    const bool written =
        writer.Commit(static_cast<std::size_t>(out - start)) && writer.Finish(true);
    if (!writer.OpenedPath().empty()) outputPath = writer.OpenedPath();
    if (!written) {
        const ConversionOutcome failure = WriteFailure(writer.Problem(), outputPath);
        reporter.ShowMessage(failure.text, failure.caption);
    }
}
