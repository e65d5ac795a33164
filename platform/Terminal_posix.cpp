#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "Terminal.h"

namespace {

std::atomic<void (*)()> g_tidy{nullptr};
std::atomic<void (*)()> g_notice{nullptr};
std::atomic<int> g_deferred{0};  // the signal that came while deferred
// RemoveOnInterruption's path, where a signal handler can read it.
char g_removed[4096];
std::atomic<bool> g_removes{false};

// Inside the handler the signal waits until the handler returns, then ends
// the program.
void Tidy(int signal) {
    if (void (*const tidy)() = g_tidy.load()) tidy();
    if (g_removes) unlink(g_removed);
    // Ended by the signal itself, as the shell expects.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void TidyAndEnd(int signal) {
    if (void (*const notice)() = g_notice.load()) {
        int none = 0;
        if (g_deferred.compare_exchange_strong(none, signal)) {
            notice();
            return;
        }
    }
    Tidy(signal);
}

void CatchInterruptions() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = TidyAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

int Descriptor(StandardStream stream) {
    switch (stream) {
        case StandardStream::Input:
            return STDIN_FILENO;
        case StandardStream::Output:
            return STDOUT_FILENO;
        case StandardStream::Error:
            break;
    }
    return STDERR_FILENO;
}

}  // namespace

bool IsTerminal(StandardStream stream) { return isatty(Descriptor(stream)) == 1; }

std::size_t TerminalColumns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

void WriteToStandardErrorNow(const char* text, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written <= 0) return;
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

void CallOnInterruption(void (*tidy)()) {
    g_tidy = tidy;
    CatchInterruptions();
}

void RemoveOnInterruption(const std::string& path) {
    g_removes = false;
    if (path.empty() || path.size() >= sizeof(g_removed)) return;
    path.copy(g_removed, path.size());
    g_removed[path.size()] = '\0';
    g_removes = true;
    CatchInterruptions();
}

void DeferInterruption(void (*notice)()) {
    g_notice = notice;
    CatchInterruptions();
}

bool Interrupted() { return g_deferred != 0; }

void EndIfInterrupted() {
    if (const int signal = g_deferred.load()) {
        Tidy(signal);
        _exit(128 + signal);  // only if the signal did not end it
    }
}
