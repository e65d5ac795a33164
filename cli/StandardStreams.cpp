#include "StandardStreams.h"

#include "SystemFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

std::unique_ptr<InputFile> StandardStreams::OpenForReading(const std::string& path,
                                                           std::string& reason) {
    return path == "-" ? OpenStandardInput() : m_files.OpenForReading(path, reason);
}

std::unique_ptr<OutputFile> StandardStreams::OpenForAppending(const std::string& path,
                                                              std::string& reason) {
    return path == "-" ? OpenStandardOutput() : m_files.OpenForAppending(path, reason);
}

bool StandardOutputIsOpen() {
#ifdef _WIN32
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output != nullptr && output != INVALID_HANDLE_VALUE;
#else
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
#endif
}
