#include "RespellingOutput.h"

#include <algorithm>
#include <utility>

#include "ColumnTypes.h"
#include "RespellingGuess.h"

// What the writing thread writes: the respelled form of each piece handed
// over, read with the places kept for it.
class RespellingOutput::Respelled final : public OutputFile {
public:
    Respelled(OutputFile& file, RespelledRecords& records, Piece* pieces)
        : m_file(file), m_records(records), m_pieces(pieces) {}

    bool Append(const char* data, std::size_t size, std::string& reason) override {
        // Pieces are handed over in turn, from the first.
        Piece* const piece = m_pieces + m_turn;
        m_turn = (m_turn + 1) % kPieces;
        // The piece is a copy of the run's own: its values are respelled in place.
        m_records.Begin(size, piece->bytes.data());
        piece->places.Replay(data, m_records);
        const std::string_view out = m_records.End(data, size);
        return out.empty() || m_file.Append(out.data(), out.size(), reason);
    }
    bool Close(std::string&) override { return true; }
    FileIdentity Identity() const override { return m_file.Identity(); }

private:
    OutputFile& m_file;
    RespelledRecords& m_records;
    Piece* m_pieces;
    std::size_t m_turn = 0;  // the piece the next Append writes
};

RespellingOutput::RespellingOutput(ColumnTypes& types, SqlSyntax syntax, bool headerLine,
                                   TabKernel tabs, RecordEndKernel recordEnds, Fit fit)
    : m_types(types),
      m_fields(types, tabs, recordEnds, headerLine),
      m_syntax(syntax),
      m_headerLine(headerLine),
      m_findTabs(tabs),
      m_findRecordEnds(recordEnds),
      m_fit(std::move(fit)) {}

RespellingOutput::~RespellingOutput() = default;

bool RespellingOutput::Append(OutputFile& file, const char* data, std::size_t size,
                              std::string& reason) {
    if (m_thread) {
        // The piece to fill was written: only the two after it may wait.
        if (!m_thread->Wait(kPieces - 1, reason)) return false;
        Piece& piece = m_pieces[m_next];
        piece.places.Clear();
        m_fields.Read(data, size, &piece.places);
        piece.bytes.assign(data, size);
        HandOver(piece);
        return true;
    }
    if (m_started) {
        m_fields.Read(data, size);
        return file.Append(data, size, reason);
    }
    m_started = true;
    Piece& piece = m_pieces[m_next];
    m_fields.Read(data, size, &piece.places);
    // The types have heard the first piece: they are the guess.
    if (!file.Identity().known) return file.Append(data, size, reason);
    std::vector<ColumnType> guess = m_types.Types();
    if (m_fit) m_fit(guess);
    for (ColumnType& type : guess) type = GuessedType(type);
    if (!RespelledRecords::Needed(guess)) return file.Append(data, size, reason);
    m_records.emplace(std::move(guess), m_syntax, m_headerLine, m_findTabs, m_findRecordEnds);
    m_records->Guess();
    m_respelled = std::make_unique<Respelled>(file, *m_records, m_pieces);
    m_thread.emplace(*m_respelled);
    piece.bytes.assign(data, size);
    HandOver(piece);
    return true;
}

void RespellingOutput::HandOver(Piece& piece) {
    m_thread->Append(piece.bytes.data(), piece.bytes.size());
    m_next = (m_next + 1) % kPieces;
}

bool RespellingOutput::Finish(OutputFile& file, std::string& reason) {
    if (!m_records) return true;
    if (!m_thread->Wait(0, reason)) return false;
    const std::string_view out = m_records->Finish();
    return out.empty() || file.Append(out.data(), out.size(), reason);
}

bool RespellingOutput::Settled(const std::vector<ColumnType>& types) const {
    if (!m_records) return !RespelledRecords::Needed(types);
    const RespelledGuess& guess = m_records->Guessed();
    const ColumnType none;
    for (std::size_t i = 0; i < std::max(types.size(), guess.types.size()); ++i) {
        const ColumnType& guessed = i < guess.types.size() ? guess.types[i] : none;
        const ColumnType& type = i < types.size() ? types[i] : none;
        if (type.respelled) {
            // After a stop the fields are as written: only a column that
            // respells nothing leaves them so.
            if (guess.Stopped() || !RespellsAlike(guessed, type)) return false;
        } else if (guessed.respelled && guess.changed[i]) {
            return false;
        }
    }
    return true;
}

const RespelledGuess* RespellingOutput::Guessed() const {
    return m_records ? &m_records->Guessed() : nullptr;
}
