#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

struct TerminalRun {
    int exitCode = -1;
    int signal = 0;       // that ended the program, if one did
    std::string written;  // everything the program wrote to the terminal
};

// Everything the terminal received until `done` holds or no one holds it any more.
template <class Done>
inline void ReadTerminal(int master, std::string& written, Done done) {
    char buffer[4096];
    while (!done()) {
        const ssize_t got = read(master, buffer, sizeof(buffer));
        if (got <= 0) return;
        written.append(buffer, static_cast<std::size_t>(got));
    }
}

// Runs a program with its standard error on a new pseudo-terminal `columns`
// wide (0: the system's default), its standard output on /dev/null and its
// standard input on /dev/null or, with `inputOnTerminal`, the terminal too;
// keeps what it wrote to the terminal. With `signal`, sends it once the first
// progress line has arrived.
inline TerminalRun RunOnTerminal(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 unsigned short columns = 0, int signal = 0,
                                 bool inputOnTerminal = false) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (columns != 0) {
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(terminal, TIOCSWINSZ, &size);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        close(master);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(inputOnTerminal ? terminal : nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        dup2(terminal, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // Once the child has ended, no one holds the terminal and reading it ends.
    close(terminal);
    if (signal != 0) {
        ReadTerminal(master, run.written,
                     [&] { return run.written.find('%') != std::string::npos; });
        kill(child, signal);
    }
    ReadTerminal(master, run.written, [] { return false; });
    close(master);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    }
    return run;
}

#endif
