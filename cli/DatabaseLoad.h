#pragma once

#include <functional>

#include "CommandLine.h"
#include "ConversionOptions.h"
#include "ConversionOutcome.h"
#include "StandardStreams.h"

// --load URL: connects and looks at the table, converts the inputs into
// OUTPUT or, without one, a file of the run's own, and loads that into the
// table whole or not at all; says how it went on standard error and returns
// the exit status. `options` makes the conversion's options for a command
// line; `say` words what the conversion met and gives its exit status.
int LoadIntoDatabase(CommandLine& commandLine, StandardStreams& files, const CodePage& codePage,
                     const std::function<ConversionOptions(const CommandLine&)>& options,
                     const std::function<int(const ConversionOutcome&)>& say);
