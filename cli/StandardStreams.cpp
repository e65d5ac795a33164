#include "StandardStreams.h"

#include "ReplayedInput.h"
#include "SystemFiles.h"

std::unique_ptr<InputFile> StandardStreams::OpenForReading(const std::string& path,
                                                           std::string& reason) {
    if (path != "-") return Files().OpenForReading(path, reason);
    if (!m_standardStart) return OpenStandardInput();
    return std::make_unique<ReplayedInput>(*m_standardStart, OpenStandardInput());
}

bool StandardStreams::ReadStart(const std::string& path, std::size_t limit, std::string& start,
                                bool& whole, bool& opened, std::string& reason) {
    std::unique_ptr<InputFile> input = OpenForReading(path, reason);
    opened = input != nullptr;
    if (!input) return false;
    const bool read = ::ReadStart(*input, limit, start, whole, reason);
    if (path == "-") m_standardStart = start;
    return read;
}

std::unique_ptr<OutputFile> StandardStreams::OpenForAppending(const std::string& path,
                                                              std::string& reason) {
    return path == "-" ? OpenStandardOutput() : Files().OpenForAppending(path, reason);
}
