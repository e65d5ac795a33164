#pragma once

#include <cstddef>

// What kestrova asks of the terminal it runs on: which standard streams a
// person sees or types at, how wide the screen is, and a way to tidy the
// screen when the program is interrupted.
enum class StandardStream { Input, Output, Error };

// Whether `stream` is a terminal (on Windows, a console); a pipe, a file or a
// device such as /dev/null or NUL is not.
bool IsTerminal(StandardStream stream);

// The columns of the terminal that standard error shows on; 0 when unknown.
std::size_t TerminalColumns();

// Writes to standard error through the system alone, with no buffer and no
// lock: safe inside `onInterruption` below.
void WriteToStandardErrorNow(const char* text, std::size_t size);

// Calls `tidy` when SIGINT or SIGTERM (on Windows Ctrl+C, Ctrl+Break or the
// console closing) ends the program, which then ends as it would have (status
// 130 for SIGINT). `tidy` runs in a signal handler or on a thread of its own:
// it may only write with WriteToStandardErrorNow and touch atomics. A signal
// that the program was started with ignored stays ignored.
void CallOnInterruption(void (*tidy)());
