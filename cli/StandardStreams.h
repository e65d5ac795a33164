#pragma once

#include "FileSystem.h"

// The system's files, with "-" standing for standard input or standard output.
class StandardStreams final : public FileSystem {
public:
    explicit StandardStreams(FileSystem& files) : m_files(files) {}

    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              std::string& reason) override;
    std::unique_ptr<OutputFile> OpenForAppending(const std::string& path,
                                                 std::string& reason) override;
    std::unique_ptr<OutputFile> CreateNear(const std::string& near, std::string& path,
                                           std::string& reason) override {
        return m_files.CreateNear(near, path, reason);
    }
    bool Replace(const std::string& from, const std::string& to, std::string& reason) override {
        return m_files.Replace(from, to, reason);
    }
    void Remove(const std::string& path) override { m_files.Remove(path); }

private:
    FileSystem& m_files;
};
