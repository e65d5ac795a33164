#pragma once

#include <string>
#include <string_view>

#include "ConversionReporter.h"
#include "FileSystem.h"

// Appends one record (bytes up to and including its LF) to the output file, with
// the LF written as CR LF, and shows "Save to File" if the file cannot be written.
// An empty `outputPath` becomes "db.csv" once the record is written there.
void AppendRecord(std::string& outputPath, std::string_view record, ConversionReporter& reporter,
                  FileSystem& files);
