#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "Terminal.h"

namespace {

std::atomic<void (*)()> g_tidy{nullptr};

void TidyAndEnd(int signal) {
    if (void (*const tidy)() = g_tidy.load()) tidy();
    // Ended by the signal itself, as the shell expects.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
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
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = TidyAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
