#pragma once

#include <optional>
#include <string>
#include <vector>

// The database that --load URL names, and how to show it without its password.
struct DatabaseUrl {
    enum class Kind { PostgreSql, MariaDb };
    Kind kind = Kind::PostgreSql;
    std::string text;   // as given: libpq takes it whole
    std::string shown;  // the same without the password, for any line kestrova prints
    // The password as written and as read (percent-decoded); empty: none given.
    std::vector<std::string> secrets;

    // MariaDB's parts; empty or 0 where the URL leaves them to the option files.
    std::string user;
    std::string password;
    bool passwordGiven = false;
    std::string host;
    unsigned port = 0;
    std::string database;
    // ?key=value pairs after the path: socket, ssl-ca, ssl-cert, ...
    std::vector<std::pair<std::string, std::string>> parameters;
};

// Reads `text`: postgresql://... or postgres://... (any libpq URI), a libpq
// connection string of key=value words, or mariadb://[user[:password]@][host
// [:port]]/[database][?key=value&...] (or mysql://). Null, with the reason in
// `problem`, for anything else.
std::optional<DatabaseUrl> ReadDatabaseUrl(const std::string& text, std::string& problem);

// `message` with every password of `url` taken out: what the servers and
// libraries say may repeat parts of the URL.
std::string WithoutSecrets(std::string message, const DatabaseUrl& url);
