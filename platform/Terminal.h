#pragma once

#include <cstddef>
#include <string>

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

// Calls `tidy` when SIGINT, SIGTERM or SIGHUP (on Windows Ctrl+C, Ctrl+Break
// or the console closing) ends the program, which then ends as it would have
// (status 130 for SIGINT, 129 for SIGHUP). `tidy` runs in a signal handler or
// on a thread of its own: it may only write with WriteToStandardErrorNow and
// touch atomics. A signal that the program was started with ignored stays
// ignored.
void CallOnInterruption(void (*tidy)());

// The file at `path` is removed too when an interruption ends the program:
// a file of the run's own that nobody else should find (up to 32 at a time,
// paths under 4 KiB; SystemFiles' drafts are each such a file until put in
// place). Catches the interruptions from then on.
void RemoveOnInterruption(const std::string& path);
// ... until it is put in place or removed.
void KeepOnInterruption(const std::string& path);

// From now on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break or
// the console closing) do not end the program at once: the first one calls
// `notice`, under the same rules as `tidy` above (it may also shut down
// sockets), and the program goes on to undo what it began and then calls
// EndIfInterrupted. A second one ends it at once.
void DeferInterruption(void (*notice)());

// Whether a deferred interruption came.
bool Interrupted();

// After a deferred interruption: tidies up as CallOnInterruption's `tidy`
// does and ends the program as the interruption would have. Returns when
// none came.
void EndIfInterrupted();

// For a run whose result is not what it says (a load): from now on a
// standard error that is gone, a pipe nobody reads any more or never open,
// neither ends the program (SIGPIPE) nor is taken by a file opened later.
// What is written to it is lost.
void OutliveStandardError();
