#include "QuotedConverter.h"

namespace {

constexpr const char* kByteOrderMark = kUtf8ByteOrderMark.data();

}  // namespace

std::size_t QuotedConverter::ReleaseMarkStart(char* out) {
    m_markChecked = true;
    return m_kernel(kByteOrderMark, m_markMatched, out, m_state, m_codePage, m_dialect);
}

std::size_t QuotedConverter::Convert(const char* in, std::size_t size, char* out) {
    if (m_markChecked) return m_kernel(in, size, out, m_state, m_codePage, m_dialect);
    // The mark may come in pieces: its bytes are held until it is whole or is not one.
    std::size_t at = 0;
    while (at < size && m_markMatched < kByteOrderMarkSize &&
           in[at] == kByteOrderMark[m_markMatched]) {
        ++at;
        ++m_markMatched;
    }
    if (m_markMatched == kByteOrderMarkSize) {
        m_markChecked = true;
        return m_kernel(in + at, size - at, out, m_state, m_codePage, m_dialect);
    }
    if (at == size) return 0;
    const std::size_t released = ReleaseMarkStart(out);
    return released + m_kernel(in + at, size - at, out + released, m_state, m_codePage, m_dialect);
}

std::size_t QuotedConverter::Finish(char* out) {
    const std::size_t released = m_markChecked ? 0 : ReleaseMarkStart(out);
    if (m_state.InsideQuotes()) m_unclosedQuoteLine = m_state.quoteLine;
    return released + FinishQuoted(out + released, m_state, m_dialect);
}
