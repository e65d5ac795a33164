/*
 * Records the line where an unclosed quoted field opened, before closing resets the field state.
 */
#include "QuotedConverter.h"

std::size_t QuotedConverter::Finish(char* out) {
    if (m_state.field == QuotedState::Field::Quoted) m_unclosedQuoteLine = m_state.quoteLine;
    return FinishQuoted(out, m_state, m_codePage, m_dialect);
}
