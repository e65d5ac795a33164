#pragma once

#include <string>

// The names SystemFiles::CreateNear gives drafts, which carry the id of the
// process that made them, so that a later run can tell the drafts of a run
// that ended without removing them (SIGKILL, a crash): `kestrova.part-PID-N`
// in the folder for temporary files, and `.NAME.part-PID-N` beside the file
// NAME, where NAME may itself be such a draft of that process.
constexpr char kTemporaryDraftBase[] = "kestrova";

// The process id that `name`, a draft's file name beside the file named
// `base` (kTemporaryDraftBase: in the folder for temporary files), carries;
// 0 where `name` is no such draft.
unsigned long DraftProcess(const std::string& name, const std::string& base);
