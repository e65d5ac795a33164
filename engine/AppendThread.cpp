#include "AppendThread.h"

AppendThread::AppendThread(OutputFile& file) : m_file(file), m_thread([this] { Run(); }) {}

AppendThread::~AppendThread() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_handedOver.notify_one();
    m_thread.join();
}

void AppendThread::Append(const char* data, std::size_t size) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pieces[(m_first + m_pending) % kMostPending] = {data, size};
        ++m_pending;
    }
    m_handedOver.notify_one();
}

bool AppendThread::Wait(std::size_t pending, std::string& reason) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_written.wait(lock, [&] { return m_pending <= pending || m_failed; });
    if (m_failed) reason = m_reason;
    return !m_failed;
}

void AppendThread::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_handedOver.wait(lock, [this] { return m_pending != 0 || m_quit; });
        if (m_pending == 0) return;
        if (!m_failed) {
            const Piece piece = m_pieces[m_first];
            std::string reason;
            lock.unlock();
            const bool written = m_file.Append(piece.data, piece.size, reason);
            lock.lock();
            if (!written) {
                m_failed = true;
                m_reason = reason;
            }
        }
        m_first = (m_first + 1) % kMostPending;
        --m_pending;
        m_written.notify_one();
    }
}
