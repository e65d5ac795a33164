#include "SampleRecords.h"

#include <algorithm>

#include "QuotedConverter.h"

SampleRecords ReadSample(std::string_view sample, bool wholeInput, const InputFormat& format) {
    InputFormat quoted = format;
    quoted.fields = FieldRules::Quoted;
    OutputFormat lines;
    lines.lfOnly = true;
    // The one-byte-at-a-time kernel: a sample is small, and it is the rule itself.
    const Dialect dialect(quoted, lines);
    QuotedConverter converter(format.codePage, dialect,
                              dialect.quotes ? ConvertQuotedScalar : ConvertUnquotedScalar);
    SampleRecords read;
    read.text.resize(converter.MaxOutput(sample.size()) + converter.MaxOutput(0));
    std::size_t size = converter.Convert(sample.data(), sample.size(), read.text.data());
    if (wholeInput) {
        size += converter.Finish(read.text.data() + size);
        read.unclosedQuote = converter.UnclosedQuoteLine() != 0;
    }
    read.text.resize(size);
    const std::string_view text = read.text;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) break;
        read.records.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return read;
}

std::vector<std::string_view> SplitFields(std::string_view record) {
    std::vector<std::string_view> fields;
    for (std::size_t begin = 0;;) {
        const std::size_t end = record.find('\t', begin);
        fields.push_back(record.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return fields;
        begin = end + 1;
    }
}

std::size_t CountFields(std::string_view record) {
    return 1 + static_cast<std::size_t>(std::count(record.begin(), record.end(), '\t'));
}
