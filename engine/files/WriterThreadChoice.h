#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Whether the output is written on a thread of its own, beside the conversion,
// or by the converting thread between its pieces. With a core to itself the
// writing thread hides the writes behind the conversion; when the machine has
// no free core the two threads take turns on one, and each turn costs more
// than it saves. Neither the processor count nor the load tells which holds
// for the next second, so the run times both as it goes: it writes segments
// of the output one way, tries the other way now and then, and keeps to the
// way that went faster.
class WriterThreadChoice {
public:
    using Clock = std::chrono::steady_clock;

    // The bytes of output timed one way at a time: long enough that a turn of
    // the system's scheduler is a small part of it.
    static constexpr std::uint64_t kSegmentBytes = 16 * 1024 * 1024;
    // Segments the faster way takes in a row before the other is tried again.
    static constexpr unsigned kSegmentsBetweenTrials = 4;

    // Chooses as the run goes, starting with the thread of its own;
    // KESTROVA_WRITER=thread or caller keeps to one way (for measurements).
    static WriterThreadChoice Chosen();
    // Always one way.
    static WriterThreadChoice Fixed(bool ownThread);
    // Chooses with segments of `segmentBytes` (for tests).
    static WriterThreadChoice WithSegments(std::uint64_t segmentBytes);

    bool OwnThread() const { return m_ownThread; }
    // `bytes` more of the output were written or handed to the thread, at `now`.
    // True when the segment ended and the next one goes the other way: before
    // it, what the thread holds must be written.
    bool Written(std::uint64_t bytes, Clock::time_point now);
    // The segment that ended with Written's true ends at `now`, all its bytes
    // written; the next starts.
    void SegmentWritten(Clock::time_point now);

private:
    WriterThreadChoice(bool fixed, bool ownThread, std::uint64_t segmentBytes);

    // Bytes per second of each way, 0 while it has not been timed.
    double& Pace(bool ownThread) { return ownThread ? m_ownPace : m_callerPace; }

    bool m_fixed;
    bool m_ownThread;
    std::uint64_t m_segmentBytes;
    std::uint64_t m_bytes = 0;  // of the segment so far
    bool m_started = false;     // the segment's start was taken
    Clock::time_point m_start;
    double m_ownPace = 0;
    double m_callerPace = 0;
    unsigned m_segmentsSinceTrial = 0;
    bool m_trial = false;  // the segment tries the slower way
    bool m_switching = false;
};
