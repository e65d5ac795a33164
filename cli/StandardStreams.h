#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ForwardingFileSystem.h"

// The system's files, with "-" standing for standard input or standard output.
class StandardStreams final : public ForwardingFileSystem {
public:
    explicit StandardStreams(FileSystem& files) : ForwardingFileSystem(files) {}

    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              std::string& reason) override;
    std::unique_ptr<OutputFile> OpenForAppending(const std::string& path,
                                                 std::string& reason) override;

    // Reads the first `limit` bytes of the input at `path` into `start`, and
    // whether that is `whole`; on a failure `opened` tells whether the open
    // or a read failed. Standard input's are read again by its conversion: it
    // cannot be opened twice.
    bool ReadStart(const std::string& path, std::size_t limit, std::string& start, bool& whole,
                   bool& opened, std::string& reason);

private:
    // Standard input's start, once read: every later opening of "-" reads it
    // again first (the system's handle is past it).
    std::optional<std::string> m_standardStart;
};
