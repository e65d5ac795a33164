#include "PostgresConnection.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "OneLine.h"
#include "SessionSettings.h"

namespace {

constexpr std::size_t kPiece = 256 * 1024;  // the most bytes handed to libpq at a time
constexpr std::size_t kLeastPiece = 16 * 1024;
// Why kestrova ends a copy early, in the server's error when nothing else was.
constexpr const char* kStopped = "kestrova stopped sending";

// Frees a result when it goes out of scope.
struct Result {
    explicit Result(PGresult* r) : result(r) {}
    ~Result() { PQclear(result); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* result;
};

// "COPY t, line 12, column n: ..." names the record by its line in the text sent.
std::uint64_t LineInContext(const char* context) {
    if (context == nullptr) return 0;
    const char* const found = std::strstr(context, ", line ");
    if (found == nullptr) return 0;
    return std::strtoull(found + 7, nullptr, 10);
}

class PostgresConnection final : public TableConnection {
public:
    explicit PostgresConnection(PGconn* connection) : m_connection(connection) {
        // libpq would print the server's notices on standard error: they are
        // counted instead, so that a copy tells them from the server's error.
        PQsetNoticeProcessor(
            m_connection,
            [](void* self, const char*) { ++static_cast<PostgresConnection*>(self)->m_notices; },
            this);
    }
    ~PostgresConnection() override { PQfinish(m_connection); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    bool Execute(const std::string& statement, LoadProblem& problem) override {
        const Result result(PQexec(m_connection, statement.c_str()));
        return Succeeded(result.result, problem);
    }

    bool Exists(const std::string& table, bool& exists, LoadProblem& problem) override {
        const Result result(Query("SELECT to_regclass($1) IS NOT NULL", {table}));
        if (!Succeeded(result.result, problem)) return false;
        exists = std::strcmp(PQgetvalue(result.result, 0, 0), "t") == 0;
        return true;
    }

    bool Columns(const std::string& table, std::vector<ExistingColumn>& columns,
                 LoadProblem& problem) override {
        const Result result(
            Query("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                  "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
                  "ORDER BY a.attnum",
                  {table}));
        if (!Succeeded(result.result, problem)) return false;
        columns.clear();
        for (int row = 0; row < PQntuples(result.result); ++row) {
            columns.push_back(
                {PQgetvalue(result.result, row, 0), PQgetvalue(result.result, row, 1)});
        }
        return true;
    }

    // The lock's key is the 64 bits the name ends in: a session lock, which
    // the server lets go of when the session ends, however it ends.
    bool Hold(const std::string& work, LoadProblem& problem) override {
        const Result result(
            Query("SELECT pg_advisory_lock(('x' || substr($1, 15))::bit(64)::bigint)", {work}));
        return Succeeded(result.result, problem);
    }

    bool DropLeftovers(std::vector<std::string>& dropped, LoadProblem& problem) override {
        std::vector<std::string> found;
        {
            const Result result(
                Query("SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' "
                      "AND c.relnamespace = current_schema()::regnamespace "
                      "AND c.relname ~ '^kestrova_load_[0-9a-f]{16}$' "
                      "AND pg_has_role(c.relowner, 'USAGE')",
                      {}));
            if (!Succeeded(result.result, problem)) return false;
            for (int row = 0; row < PQntuples(result.result); ++row) {
                found.emplace_back(PQgetvalue(result.result, row, 0));
            }
        }
        for (const std::string& work : found) {
            const Result held(Query(
                "SELECT pg_try_advisory_lock(('x' || substr($1, 15))::bit(64)::bigint)", {work}));
            if (!Succeeded(held.result, problem)) return false;
            if (std::strcmp(PQgetvalue(held.result, 0, 0), "t") != 0) continue;  // a load under way
            // The name is the server's own, of the form checked above.
            const bool ok = Execute("DROP TABLE IF EXISTS \"" + work + "\"", problem);
            const Result released(Query(
                "SELECT pg_advisory_unlock(('x' || substr($1, 15))::bit(64)::bigint)", {work}));
            if (!ok) return false;
            dropped.push_back(work);
        }
        return true;
    }

    bool Copy(const std::string& table, const std::string& columns, bool freeze, LoadSource& source,
              std::uint64_t& rows, LoadProblem& problem) override {
        const std::string statement = "COPY " + table +
                                      (columns.empty() ? "" : " (" + columns + ")") +
                                      " FROM STDIN (FORMAT text" + (freeze ? ", FREEZE" : "") + ")";
        {
            const Result started(PQexec(m_connection, statement.c_str()));
            if (PQresultStatus(started.result) != PGRES_COPY_IN) {
                Succeeded(started.result, problem);
                return false;
            }
        }
        std::string readFailure;
        std::vector<char> piece(m_stopAtRefusal ? PieceSize() : kPiece);
        bool spoke = false;
        for (;;) {
            std::size_t got = 0;
            if (!source.Read(piece.data(), piece.size(), got, readFailure)) break;
            if (got == 0) break;
            // The server refused a record: it reads no more of the copy, and
            // what is left of the text is not sent for nothing.
            if (m_stopAtRefusal && (spoke = ServerSpoke(true))) break;
            // -1: the connection broke.
            if (PQputCopyData(m_connection, piece.data(), static_cast<int>(got)) != 1) break;
            if (m_stopAtRefusal && (spoke = ServerSpoke(false))) break;
        }
        // Ended short of the text's end, the copy must not take a record cut short.
        PQputCopyEnd(m_connection, !readFailure.empty() ? readFailure.c_str()
                                   : spoke              ? kStopped
                                                        : nullptr);
        bool succeeded = false;
        bool failed = false;
        while (PGresult* const next = PQgetResult(m_connection)) {
            const Result result(next);
            if (PQresultStatus(next) == PGRES_COMMAND_OK) {
                rows = std::strtoull(PQcmdTuples(next), nullptr, 10);
                succeeded = true;
            } else if (!failed) {
                failed = true;
                Succeeded(next, problem);
            }
        }
        if (!readFailure.empty()) {
            problem = {readFailure, 0, false};
            return false;
        }
        if (failed && spoke && problem.message.find(kStopped) != std::string::npos) {
            // What the server sent was no refusal (a notice that had not come
            // whole, say): its error is the end kestrova gave the copy.
            problem.record = 0;
            problem.falseAlarm = true;
        }
        if (failed || succeeded) return !failed;
        problem = {OneLine(PQerrorMessage(m_connection)), 0,
                   PQstatus(m_connection) == CONNECTION_BAD};
        return false;
    }

    bool PutInPlace(const std::string& work, const std::string& table, bool replace,
                    LoadProblem& problem) override {
        if (replace && !Execute("DROP TABLE " + table, problem)) return false;
        return Execute("ALTER TABLE " + work + " RENAME TO " + table, problem);
    }

    bool TakesRowsBack(const std::string&, bool& takesBack, std::string& storage,
                       LoadProblem&) override {
        takesBack = true;
        storage.clear();
        return true;
    }

    void StopAtRefusal(bool stop) override { m_stopAtRefusal = stop; }

    bool TransactionalTables() const override { return true; }
    int Socket() const override { return PQsocket(m_connection); }

private:
    // A statement with text parameters.
    PGresult* Query(const char* statement, const std::vector<std::string>& parameters) {
        std::vector<const char*> values;
        for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
        return PQexecParams(m_connection, statement, static_cast<int>(values.size()), nullptr,
                            values.data(), nullptr, nullptr, 0);
    }

    // Whether the server sent something during a copy besides notices: in
    // the middle of a copy mostly its error, which libpq leaves unread until
    // the copy ends; the notices it reads are counted. It may be something
    // else (a notice that has not come whole): the copy's end tells
    // (LoadProblem::falseAlarm). `untilWritable`: waits
    // until the socket takes a piece, or the server speaks. libpq reads what
    // comes while a piece waits to go, where this cannot see it: a piece the
    // socket takes whole once it is writable does not wait.
    bool ServerSpoke(bool untilWritable) {
        pollfd ready{PQsocket(m_connection),
                     static_cast<short>(untilWritable ? POLLIN | POLLOUT : POLLIN), 0};
        if (poll(&ready, 1, untilWritable ? -1 : 0) <= 0 || (ready.revents & POLLIN) == 0) {
            return false;
        }
        const std::uint64_t notices = m_notices;
        if (PQconsumeInput(m_connection) == 0) return true;  // the connection broke
        PQisBusy(m_connection);  // reads the notices and notifications that came
        bool notified = false;
        while (PGnotify* const notify = PQnotifies(m_connection)) {
            PQfreemem(notify);
            notified = true;
        }
        return m_notices == notices && !notified;
    }

    // The bytes handed to libpq at a time: up to half the socket's send
    // buffer, which a socket that polls writable has room for.
    std::size_t PieceSize() const {
        int buffer = 0;
        socklen_t size = sizeof(buffer);
        if (getsockopt(PQsocket(m_connection), SOL_SOCKET, SO_SNDBUF, &buffer, &size) != 0) {
            return kPiece;
        }
        return std::clamp<std::size_t>(static_cast<std::size_t>(buffer) / 2, kLeastPiece, kPiece);
    }

    // True for a result without an error; otherwise fills `problem`.
    bool Succeeded(const PGresult* result, LoadProblem& problem) const {
        const ExecStatusType status = PQresultStatus(result);
        if (result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
            return true;
        }
        const char* const primary =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const char* const detail =
            result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
        problem.message = primary ? OneLine(primary) : OneLine(PQerrorMessage(m_connection));
        if (detail) problem.message += " (" + OneLine(detail) + ")";
        problem.record = result ? LineInContext(PQresultErrorField(result, PG_DIAG_CONTEXT)) : 0;
        problem.lost = PQstatus(m_connection) == CONNECTION_BAD;
        return false;
    }

    PGconn* m_connection;
    std::uint64_t m_notices = 0;
    bool m_stopAtRefusal = false;
};

}  // namespace

std::unique_ptr<TableConnection> ConnectToPostgres(const DatabaseUrl& url, const char* encoding,
                                                   LoadProblem& problem) {
    // The URL or connection string is expanded from dbname; what follows it
    // overrides it: the text's encoding must be the session's.
    const char* const keywords[] = {"dbname", "fallback_application_name", "client_encoding",
                                    nullptr};
    const char* const values[] = {url.text.c_str(), "kestrova", encoding, nullptr};
    PGconn* const connection = PQconnectdbParams(keywords, values, 1);
    if (connection == nullptr) {
        problem = {"libpq could not allocate a connection", 0, true};
        return nullptr;
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        problem = {OneLine(PQerrorMessage(connection)), 0, true};
        PQfinish(connection);
        return nullptr;
    }
    auto result = std::make_unique<PostgresConnection>(connection);
    if (!PinSession(*result, SqlSyntax::PostgreSql, problem)) return nullptr;
    return result;
}
