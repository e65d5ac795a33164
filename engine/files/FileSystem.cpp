#include "FileSystem.h"

// Files that only read and append, such as most test doubles, have no room
// for a file beside another: the runs that need one say so.
std::unique_ptr<OutputFile> FileSystem::CreateNear(const std::string&, std::string&,
                                                   std::string& reason) {
    reason = "no file can be created beside it here";
    return nullptr;
}

bool FileSystem::Replace(const std::string&, const std::string&, std::string& reason) {
    reason = "no file can be replaced here";
    return false;
}

void FileSystem::Remove(const std::string&) {}
