#pragma once

#include <cstddef>
#include <memory>

// A lock and the conditions that threads sleep on under it. On Windows it is
// the system's slim lock and condition variables, which wait in user space
// where they can; the C++ library's mutex and condition variable go through
// kernel objects there, and under Wine every sleep and wake-up is a round trip
// to the Wine server. Elsewhere it is the C++ library's own.
// lock() and unlock() make it BasicLockable, for std::unique_lock<Monitor>.
class Monitor {
public:
    static constexpr std::size_t kConditions = 2;

    Monitor();
    ~Monitor();

    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    void lock();
    void unlock();

    // With the lock held: releases it, sleeps until `done()` holds after a
    // wake-up on `condition`, and holds the lock again.
    template <class Done>
    void SleepUntil(std::size_t condition, Done done) {
        while (!done()) SleepOn(condition);
    }
    // Wakes one thread sleeping on `condition`, if there is one.
    void WakeOne(std::size_t condition);

private:
    // May also return without a wake-up, as condition variables do.
    void SleepOn(std::size_t condition);

    struct State;
    std::unique_ptr<State> m_state;
};
