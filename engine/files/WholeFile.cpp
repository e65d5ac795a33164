#include "WholeFile.h"

#include <memory>

bool ReplaceWholeFile(FileSystem& files, const std::string& path, const std::string& content,
                      std::string& reason) {
    std::string part;
    std::unique_ptr<OutputFile> file = files.CreateNear(path, part, reason);
    if (!file) return false;
    const bool written = file->Append(content.data(), content.size(), reason);
    const bool closed = file->Close(reason) && written;
    if (closed && files.Replace(part, path, reason)) return true;
    files.Remove(part);
    return false;
}
