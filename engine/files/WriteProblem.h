#pragma once

#include <string>

// Why a writer stopped, as the writer saw it; the run words it for the person.
struct WriteProblem {
    enum class Kind { None, CannotOpen, SameFileAsInput, CannotWrite };

    Kind kind = Kind::None;
    std::string reason;  // the system's words for the cause, without a final period
    std::string file;    // a file other than the output that failed, where one did
};
