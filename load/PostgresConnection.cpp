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

// A quoted identifier's name: its quotes taken off, a doubled one one. A
// quote is never a byte of another character in PostgreSQL's client encodings.
std::string Unquoted(const std::string& quoted) {
    std::string name;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        name += quoted[i];
        if (quoted[i] == '"') ++i;
    }
    return name;
}

// Whether an error of this SQLSTATE is the fault of the values of a record:
// data exceptions (class 22: a value of the wrong form, a byte sequence of no
// character, a missing or extra column) and integrity constraint violations
// (class 23).
bool RecordAtFault(const char* state) {
    return state != nullptr &&
           (std::strncmp(state, "22", 2) == 0 || std::strncmp(state, "23", 2) == 0);
}

// Whether an error of this SQLSTATE ended the session: the connection failed
// (class 08), or the server is stopping or went away (class 57's 57P0x).
bool SessionEnded(const char* state) {
    return state != nullptr &&
           (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0);
}

// The line of the copy's text that a context names: its line "COPY t, line
// 12, column n: ..." of the relation `relation` that the copy went into, as
// the server prints its name. 0 where none does.
std::uint64_t LineInContext(const char* context, const std::string& relation) {
    if (context == nullptr || relation.empty()) return 0;
    const std::string prefix = "COPY " + relation + ", line ";
    for (const char* line = context; *line != '\0';) {
        const char* const end = std::strchr(line, '\n');
        const std::size_t size = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        if (size > prefix.size() && std::strncmp(line, prefix.c_str(), prefix.size()) == 0) {
            const char* const digits = line + prefix.size();
            char* after = nullptr;
            const std::uint64_t number = std::strtoull(digits, &after, 10);
            if (after != digits && *digits >= '0' && *digits <= '9' &&
                (after == line + size || *after == ',' || *after == ':')) {
                return number;
            }
        }
        if (end == nullptr) break;
        line = end + 1;
    }
    return 0;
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
                Succeeded(started.result, problem, Unquoted(table));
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
                Succeeded(next, problem, Unquoted(table));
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

    // A table's rows, a partitioned one's too, go with the transaction; a
    // foreign table's are another server's, and a view's go where its rules
    // or triggers send them.
    bool Stores(const std::string& table, RowStore& store, LoadProblem& problem) override {
        store = {};
        const Result result(Query(
            "SELECT c.relkind, (SELECT f.relname FROM pg_partition_tree(c.oid) p JOIN pg_class f "
            "ON f.oid = p.relid WHERE f.relkind = 'f' ORDER BY p.level, f.relname LIMIT 1) FROM "
            "pg_class c WHERE c.oid = to_regclass($1)",
            {table}));
        if (!Succeeded(result.result, problem)) return false;
        if (PQntuples(result.result) != 1) {
            store.unseen = "a table kestrova cannot see";
            return true;
        }
        const std::string kind = PQgetvalue(result.result, 0, 0);
        if (kind == "v") {
            store.unseen = "a view";
        } else if (kind == "f") {
            store.unseen = "a foreign table";
        } else if (!PQgetisnull(result.result, 0, 1)) {
            store.unseen = std::string("a table with the foreign table \"") +
                           PQgetvalue(result.result, 0, 1) + "\" among its partitions";
        } else if (kind != "r" && kind != "p") {
            store.unseen = "no ordinary table";
        }
        return true;
    }

    bool Dependents(const std::string& table, std::vector<Dependent>& dependents,
                    LoadProblem& problem) override {
        dependents.clear();
        const Result result(Query(
            "SELECT false, c.conname, t.relname FROM pg_constraint c JOIN pg_class t ON t.oid = "
            "c.conrelid WHERE c.contype = 'f' AND c.confrelid = to_regclass($1) AND c.conrelid "
            "<> c.confrelid UNION SELECT true, v.relname, '' FROM pg_depend d JOIN pg_rewrite r "
            "ON r.oid = d.objid JOIN pg_class v ON v.oid = r.ev_class WHERE d.classid = "
            "'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass AND d.refobjid = "
            "to_regclass($1) AND v.oid <> d.refobjid ORDER BY 1, 3, 2",
            {table}));
        if (!Succeeded(result.result, problem)) return false;
        for (int row = 0; row < PQntuples(result.result); ++row) {
            dependents.push_back({std::strcmp(PQgetvalue(result.result, row, 0), "t") == 0,
                                  PQgetvalue(result.result, row, 1),
                                  PQgetvalue(result.result, row, 2)});
        }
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

    // True for a result without an error; otherwise fills `problem`. Where
    // it is a copy's into `relation` (its name unquoted), the record the
    // server refused, by its line.
    bool Succeeded(const PGresult* result, LoadProblem& problem,
                   const std::string& relation = "") const {
        const ExecStatusType status = PQresultStatus(result);
        if (result != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) {
            return true;
        }
        const auto field = [&](int code) {
            return result ? PQresultErrorField(result, code) : nullptr;
        };
        const char* const primary = field(PG_DIAG_MESSAGE_PRIMARY);
        const char* const detail = field(PG_DIAG_MESSAGE_DETAIL);
        const char* const state = field(PG_DIAG_SQLSTATE);
        problem.message = primary ? OneLine(primary) : OneLine(PQerrorMessage(m_connection));
        if (detail) problem.message += " (" + OneLine(detail) + ")";
        problem.lost = PQstatus(m_connection) == CONNECTION_BAD || SessionEnded(state);
        problem.record = !problem.lost && RecordAtFault(state)
                             ? LineInContext(field(PG_DIAG_CONTEXT), relation)
                             : 0;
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
