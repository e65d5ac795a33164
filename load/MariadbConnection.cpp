#include "MariadbConnection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "OneLine.h"
#include "WorkTable.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long each try of a swap waits for the tables' locks (the least a
// metadata lock's wait can be, short of none), and the pause between tries,
// in which the readers that came meanwhile get in.
constexpr unsigned kSwapTry = 1;
constexpr std::chrono::milliseconds kSwapPause{250};
// When the operating system asks whether a quiet peer is there (TCP
// keepalives): after 60 s of quiet, then every 10 s, 6 times.
constexpr int kKeepalivesIdle = 60;
constexpr int kKeepalivesInterval = 10;
constexpr int kKeepalivesCount = 6;

// "... at row 12", "Row 3 was truncated ...": the record a warning names,
// counted from 1 in the rows of the statement.
std::uint64_t RowNamed(const char* message) {
    for (const char* at = message; (at = std::strpbrk(at, "rR")) != nullptr; ++at) {
        if (std::strncmp(at + 1, "ow ", 3) == 0 && at[4] >= '0' && at[4] <= '9') {
            return std::strtoull(at + 4, nullptr, 10);
        }
    }
    return 0;
}

// What LOAD DATA LOCAL reads: the load's source, through Connector/C's
// callbacks.
struct Infile {
    LoadSource* source = nullptr;
    std::string failure;
};

int InfileStart(void** handle, const char*, void* infile) {
    *handle = infile;
    return 0;
}

int InfileRead(void* handle, char* buffer, unsigned int capacity) {
    auto& infile = *static_cast<Infile*>(handle);
    std::size_t got = 0;
    if (!infile.source->Read(buffer, capacity, got, infile.failure)) return -1;
    return static_cast<int>(got);
}

void InfileEnd(void*) {}

int InfileError(void* handle, char* buffer, unsigned int capacity) {
    const std::string& failure = static_cast<Infile*>(handle)->failure;
    std::snprintf(buffer, capacity, "%s", failure.c_str());
    return CR_UNKNOWN_ERROR;
}

// Every row the warnings name, each with its first warning, where each warning
// names one; none where any names none (a duplicate key, ...).
std::vector<NamedRecord> NamedRows(const std::vector<std::vector<std::string>>& warnings) {
    std::vector<NamedRecord> named;
    for (const std::vector<std::string>& warning : warnings) {
        const std::string message = OneLine(warning.at(2));
        const std::uint64_t row = RowNamed(message.c_str());
        if (row == 0) return {};
        named.push_back({row, message});
    }
    std::stable_sort(named.begin(), named.end(), [](const NamedRecord& a, const NamedRecord& b) {
        return a.record < b.record;
    });
    named.erase(std::unique(named.begin(), named.end(),
                            [](const NamedRecord& a, const NamedRecord& b) {
                                return a.record == b.record;
                            }),
                named.end());
    return named;
}

// Hands out the pieces of a source, noting when: Connector/C asks for the
// next one once it has sent the last.
class Stamped final : public LoadSource {
public:
    Stamped(LoadSource& source, Clock::time_point& at) : m_source(source), m_at(at) {}
    bool Read(char* buffer, std::size_t capacity, std::size_t& got, std::string& reason) override {
        m_at = Clock::now();
        return m_source.Read(buffer, capacity, got, reason);
    }

private:
    LoadSource& m_source;
    Clock::time_point& m_at;
};

class MariadbConnection final : public TableConnection {
public:
    MariadbConnection(MYSQL* connection, std::string characterSet, bool lfOnly,
                      const WaitLimits& waits)
        : m_connection(connection),
          m_characterSet(std::move(characterSet)),
          m_lfOnly(lfOnly),
          m_waits(waits) {}
    ~MariadbConnection() override { mysql_close(m_connection); }
    MariadbConnection(const MariadbConnection&) = delete;
    MariadbConnection& operator=(const MariadbConnection&) = delete;

    bool Execute(const std::string& statement, LoadProblem& problem) override {
        if (Send(statement) != 0) {
            return Failed(problem);
        }
        // A statement that returns rows (SELECT GET_LOCK(...)) is read and dropped.
        if (MYSQL_RES* const rows = mysql_store_result(m_connection)) mysql_free_result(rows);
        return mysql_errno(m_connection) == 0 || Failed(problem);
    }

    bool Exists(const std::string& table, bool& exists, LoadProblem& problem) override {
        const std::string statement = "SELECT 1 FROM " + table + " LIMIT 0";
        if (Send(statement) != 0) {
            if (mysql_errno(m_connection) != ER_NO_SUCH_TABLE) return Failed(problem);
            exists = false;
            return true;
        }
        if (MYSQL_RES* const rows = mysql_store_result(m_connection)) mysql_free_result(rows);
        exists = true;
        return true;
    }

    bool Columns(const std::string& table, std::vector<ExistingColumn>& columns,
                 LoadProblem& problem) override {
        std::vector<std::vector<std::string>> rows;
        if (!Rows("SHOW COLUMNS FROM " + table, rows, problem)) return false;
        columns.clear();
        for (const auto& row : rows) columns.push_back({row.at(0), row.at(1)});
        return true;
    }

    // A named lock of the session: the server lets go of it when the session
    // ends, however it ends.
    bool Hold(const std::string& work, LoadProblem& problem) override {
        std::vector<std::vector<std::string>> rows;
        // The name is kestrova_load_ and hex digits, made here: nothing to escape.
        if (!Rows("SELECT GET_LOCK('" + work + "', 0)", rows, problem)) return false;
        if (rows.empty() || rows[0][0] != "1") {
            problem = {"another session holds the lock " + work, 0, false};
            return false;
        }
        return true;
    }

    bool DropLeftovers(std::vector<std::string>& dropped, LoadProblem& problem) override {
        std::vector<std::vector<std::string>> rows;
        if (!Rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                  "DATABASE() AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME REGEXP "
                  "'^kestrova_load_[0-9a-f]{16}$' AND IS_FREE_LOCK(TABLE_NAME) = 1",
                  rows, problem)) {
            return false;
        }
        for (const auto& row : rows) {
            // The name is the server's own, of the form checked above.
            if (!Execute("DROP TABLE IF EXISTS `" + row[0] + "`", problem)) return false;
            dropped.push_back(row[0]);
        }
        return true;
    }

    bool Copy(const std::string& table, const std::string& columns, bool, LoadSource& source,
              std::uint64_t& rows, LoadProblem& problem) override {
        // The same reading as the --schema script's LOAD DATA; the file's name
        // is none: the callbacks hand out the source.
        const std::string statement =
            "LOAD DATA LOCAL INFILE 'kestrova' INTO TABLE " + table + " CHARACTER SET " +
            m_characterSet +
            " FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY '\\\\' LINES TERMINATED BY " +
            (m_lfOnly ? "'\\n'" : "'\\r\\n'") + (columns.empty() ? "" : " (" + columns + ")");
        Stamped stamped(source, m_sent);
        Infile infile;
        infile.source = &stamped;
        mysql_set_local_infile_handler(m_connection, InfileStart, InfileRead, InfileEnd,
                                       InfileError, &infile);
        const int failed = Send(statement);
        mysql_set_local_infile_default(m_connection);
        if (failed != 0) {
            Failed(problem);
            if (!infile.failure.empty()) problem.message = infile.failure;
            return false;
        }
        rows = mysql_affected_rows(m_connection);
        // LOCAL makes the server's errors warnings, and it goes on: each is a failure.
        if (mysql_warning_count(m_connection) != 0) {
            std::vector<std::vector<std::string>> warnings;
            if (!Rows("SHOW WARNINGS", warnings, problem)) return false;
            const std::string message = warnings.empty() ? "a warning" : OneLine(warnings[0].at(2));
            problem = {message, RowNamed(message.c_str()), false};
            problem.named = NamedRows(warnings);
            return false;
        }
        return true;
    }

    // Rows a transaction adds to an InnoDB table go with it; a MyISAM or Aria
    // table keeps them.
    bool TakesRowsBack(const std::string& table, bool& takesBack, std::string& storage,
                       LoadProblem& problem) override {
        std::vector<std::vector<std::string>> rows;
        std::string name;
        for (std::size_t i = 1; i + 1 < table.size(); ++i) {
            name += table[i];
            if (table[i] == '`') ++i;
        }
        std::string escaped(name.size() * 2 + 1, '\0');
        escaped.resize(
            mysql_real_escape_string(m_connection, escaped.data(), name.data(), name.size()));
        if (!Rows("SELECT t.ENGINE, e.TRANSACTIONS FROM information_schema.TABLES t LEFT JOIN "
                  "information_schema.ENGINES e ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = "
                  "DATABASE() AND t.TABLE_NAME = '" +
                      escaped + "'",
                  rows, problem)) {
            return false;
        }
        // A view names no storage of its own: the server refuses what its tables cannot take back.
        takesBack = rows.empty() || rows[0].at(0).empty() || rows[0].at(1) == "YES";
        storage = takesBack ? "" : rows[0].at(0);
        return true;
    }

    bool PutInPlace(const std::string& work, const std::string& table, bool replace,
                    LoadProblem& problem) override {
        if (!replace) return Swap("RENAME TABLE " + work + " TO " + table, problem);
        // Both names change in one step; the old table, under a working name
        // this session holds, is dropped after, or by a later load.
        const std::string old = NewWorkTableName();
        if (!Hold(old, problem)) return false;
        if (!Swap("RENAME TABLE " + table + " TO `" + old + "`, " + work + " TO " + table,
                  problem)) {
            return false;
        }
        LoadProblem ignored;
        Execute("DROP TABLE `" + old + "`", ignored);
        return true;
    }

    bool TransactionalTables() const override { return false; }
    int Socket() const override { return static_cast<int>(mysql_get_socket(m_connection)); }
    std::uint64_t Session() const override { return mysql_thread_id(m_connection); }

    bool EndSessions(const std::vector<std::uint64_t>& sessions, LoadProblem& problem) override {
        for (const std::uint64_t session : sessions) {
            if (session == 0) continue;
            // A session that has ended already is no failure.
            if (!Execute("KILL CONNECTION " + std::to_string(session), problem) &&
                mysql_errno(m_connection) != ER_NO_SUCH_THREAD) {
                return false;
            }
        }
        return true;
    }

private:
    // Sends a statement, noting when: a statement that fails after the
    // server was quiet for its limit says so.
    int Send(const std::string& statement) {
        m_sent = Clock::now();
        return mysql_real_query(m_connection, statement.data(), statement.size());
    }

    // A statement that renames (RENAME TABLE ...): the tables' locks are taken
    // only for it, since one that waits makes every new reader of them wait
    // behind it. Each try waits a moment, until the lock limit is spent.
    bool Swap(const std::string& statement, LoadProblem& problem) {
        const Clock::time_point until = Clock::now() + std::chrono::seconds(m_waits.lock);
        if (!Execute("SET SESSION lock_wait_timeout = " + std::to_string(kSwapTry), problem)) {
            return false;
        }
        for (;;) {
            const bool swapped = Execute(statement, problem);
            if (swapped || !problem.lockWait || Clock::now() >= until) {
                LoadProblem ignored;
                Execute("SET SESSION lock_wait_timeout = " + std::to_string(m_waits.lock), ignored);
                return swapped;
            }
            std::this_thread::sleep_for(kSwapPause);
        }
    }

    bool Failed(LoadProblem& problem) {
        const unsigned number = mysql_errno(m_connection);
        problem.message = OneLine(mysql_error(m_connection));
        problem.record = RowNamed(problem.message.c_str());
        problem.lost = number == CR_SERVER_GONE_ERROR || number == CR_SERVER_LOST;
        problem.lockWait = number == ER_LOCK_WAIT_TIMEOUT;
        // Connector/C's read and write timeouts end a wait on a quiet server
        // as a lost connection, the one like the other.
        if (problem.lost && m_stalled.empty()) {
            const auto quiet = Clock::now() - m_sent;
            if (quiet >= std::chrono::seconds(std::min(m_waits.idle, m_waits.Silence()))) {
                const unsigned limit = quiet >= std::chrono::seconds(m_waits.Silence())
                                           ? m_waits.Silence()
                                           : m_waits.idle;
                m_stalled =
                    "the server took nothing and sent nothing for " + std::to_string(limit) + " s";
            }
        }
        if (!m_stalled.empty()) problem = {m_stalled, 0, true};
        return false;
    }

    // The rows of a statement, each field as text ("" for NULL).
    bool Rows(const std::string& statement, std::vector<std::vector<std::string>>& rows,
              LoadProblem& problem) {
        if (Send(statement) != 0) {
            return Failed(problem);
        }
        MYSQL_RES* const result = mysql_store_result(m_connection);
        if (result == nullptr) return mysql_errno(m_connection) == 0 || Failed(problem);
        const unsigned fields = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            const unsigned long* const lengths = mysql_fetch_lengths(result);
            std::vector<std::string> values;
            for (unsigned field = 0; field < fields; ++field) {
                values.emplace_back(row[field] ? row[field] : "", row[field] ? lengths[field] : 0);
            }
            rows.push_back(std::move(values));
        }
        mysql_free_result(result);
        return true;
    }

    MYSQL* m_connection;
    std::string m_characterSet;
    bool m_lfOnly;
    WaitLimits m_waits;
    Clock::time_point m_sent;
    // Why the connection was lost: the server went quiet past its limit.
    std::string m_stalled;
};

// TCP keepalives on the connection's socket, where it is one (not a Unix socket).
void KeepAlive(int socket) {
    int on = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) != 0) return;
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepalivesIdle, sizeof(kKeepalivesIdle));
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepalivesInterval,
               sizeof(kKeepalivesInterval));
    setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &kKeepalivesCount, sizeof(kKeepalivesCount));
}

// The URL's parameters that Connector/C has an option for.
bool SetParameter(MYSQL* connection, const std::string& key, const std::string& value,
                  std::string& socket, LoadProblem& problem) {
    const bool yes = value.empty() || value == "1" || value == "true" || value == "on";
    my_bool flag = yes ? 1 : 0;
    if (key == "socket") {
        socket = value;
        return true;
    }
    const struct {
        const char* key;
        mysql_option option;
    } kFiles[] = {
        {"ssl-ca", MYSQL_OPT_SSL_CA},     {"ssl-capath", MYSQL_OPT_SSL_CAPATH},
        {"ssl-cert", MYSQL_OPT_SSL_CERT}, {"ssl-key", MYSQL_OPT_SSL_KEY},
        {"ssl-crl", MYSQL_OPT_SSL_CRL},   {"ssl-cipher", MYSQL_OPT_SSL_CIPHER},
    };
    for (const auto& file : kFiles) {
        if (key == file.key) return mysql_optionsv(connection, file.option, value.c_str()) == 0;
    }
    if (key == "ssl") return mysql_optionsv(connection, MYSQL_OPT_SSL_ENFORCE, &flag) == 0;
    if (key == "ssl-verify-server-cert") {
        return mysql_optionsv(connection, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &flag) == 0;
    }
    problem = {"the URL's parameter " + key +
                   " is none of socket, ssl, ssl-ca, ssl-capath, ssl-cert, ssl-key, ssl-crl, "
                   "ssl-cipher and ssl-verify-server-cert",
               0, true};
    return false;
}

}  // namespace

std::unique_ptr<TableConnection> ConnectToMariadb(const DatabaseUrl& url, const char* characterSet,
                                                  bool lfOnly, const WaitLimits& waits,
                                                  LoadProblem& problem) {
    MYSQL* const connection = mysql_init(nullptr);
    if (connection == nullptr) {
        problem = {"Connector/C could not allocate a connection", 0, true};
        return nullptr;
    }
    // The option files' groups, as the mariadb client reads them.
    mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "mysql");
    unsigned int localInfile = 1;
    mysql_optionsv(connection, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, characterSet);
    // The connection and the server's greeting wait up to the connect limit;
    // every read and write after, the server's silence's.
    const unsigned connectTimeout = waits.connect;
    const unsigned readTimeout = waits.Silence();
    const unsigned writeTimeout = waits.idle;
    mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_optionsv(connection, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(connection, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    std::string socket;
    for (const auto& [key, value] : url.parameters) {
        if (!SetParameter(connection, key, value, socket, problem)) {
            if (problem.message.empty()) problem = {"the URL's " + key + " is refused", 0, true};
            mysql_close(connection);
            return nullptr;
        }
    }
    const auto given = [](const std::string& text) {
        return text.empty() ? nullptr : text.c_str();
    };
    const Clock::time_point started = Clock::now();
    if (mysql_real_connect(connection, given(url.host), given(url.user),
                           url.passwordGiven ? url.password.c_str() : nullptr, given(url.database),
                           url.port, given(socket), 0) == nullptr) {
        problem = {OneLine(mysql_error(connection)), 0, true};
        if (Clock::now() - started >= std::chrono::seconds(connectTimeout)) {
            problem.message = "no answer within " + std::to_string(connectTimeout) + " s";
        }
        mysql_close(connection);
        return nullptr;
    }
    KeepAlive(static_cast<int>(mysql_get_socket(connection)));
    // Option files read at the connection may name another character set.
    auto result = std::make_unique<MariadbConnection>(connection, characterSet, lfOnly, waits);
    if (mysql_set_character_set(connection, characterSet) != 0) {
        problem = {OneLine(mysql_error(connection)), 0, true};
        return nullptr;
    }
    // The statements here escape with backslashes, as the --schema script's do.
    // Every warning of a load is kept (the default keeps 64), so that one load
    // names all the records the table refuses.
    if (!result->Execute(
            "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', ''), "
            "max_error_count = 65535, lock_wait_timeout = " +
                std::to_string(waits.lock) +
                ", innodb_lock_wait_timeout = " + std::to_string(waits.lock),
            problem)) {
        return nullptr;
    }
    return result;
}
