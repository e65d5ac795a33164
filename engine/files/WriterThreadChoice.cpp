#include "WriterThreadChoice.h"

#include <cstdlib>
#include <cstring>

namespace {

// A segment's pace counts as much as all the earlier ones of its way: the
// machine's load changes, and one noisy segment must not decide alone.
double Blend(double earlier, double latest) {
    return earlier == 0 ? latest : (earlier + latest) / 2;
}

}  // namespace

WriterThreadChoice::WriterThreadChoice(bool fixed, bool ownThread, std::uint64_t segmentBytes)
    : m_fixed(fixed), m_ownThread(ownThread), m_segmentBytes(segmentBytes) {}

WriterThreadChoice WriterThreadChoice::Chosen() {
    const char* const forced = std::getenv("KESTROVA_WRITER");
    if (forced && std::strcmp(forced, "thread") == 0) return Fixed(true);
    if (forced && std::strcmp(forced, "caller") == 0) return Fixed(false);
    return WithSegments(kSegmentBytes);
}

WriterThreadChoice WriterThreadChoice::Fixed(bool ownThread) {
    return WriterThreadChoice(true, ownThread, 0);
}

WriterThreadChoice WriterThreadChoice::WithSegments(std::uint64_t segmentBytes) {
    return WriterThreadChoice(false, true, segmentBytes);
}

bool WriterThreadChoice::Written(std::uint64_t bytes, Clock::time_point now) {
    if (m_fixed) return false;
    if (!m_started) {
        // The first bytes come before the clock starts: the time they took is not known.
        m_started = true;
        m_start = now;
        return false;
    }
    m_bytes += bytes;
    if (m_bytes < m_segmentBytes) return false;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    const double pace = seconds > 0 ? static_cast<double>(m_bytes) / seconds : 0;
    const double here = Blend(Pace(m_ownThread), pace);
    const double there = Pace(!m_ownThread);
    // After a trial the faster way; else the other way when it was faster, or
    // when it was last tried long enough ago.
    const bool other = there == 0 || there > here ||
                       (!m_trial && ++m_segmentsSinceTrial >= kSegmentsBetweenTrials);
    if (!other) {
        Pace(m_ownThread) = here;
        m_trial = false;
        m_bytes = 0;
        m_start = now;
        return false;
    }
    m_trial = there != 0 && there <= here;
    m_segmentsSinceTrial = 0;
    m_switching = true;
    return true;
}

void WriterThreadChoice::SegmentWritten(Clock::time_point now) {
    if (!m_switching) return;
    m_switching = false;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    if (seconds > 0)
        Pace(m_ownThread) = Blend(Pace(m_ownThread), static_cast<double>(m_bytes) / seconds);
    m_ownThread = !m_ownThread;
    m_bytes = 0;
    m_start = now;
}
