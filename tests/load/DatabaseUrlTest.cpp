#include <gtest/gtest.h>

#include <string>

#include "DatabaseUrl.h"

namespace {

TEST(DatabaseUrlTest, ShowsEveryFormWithoutItsPassword) {
    const struct {
        std::string text;
        DatabaseUrl::Kind kind;
        std::string shown;
        std::string password;  // as written in the text; "" for none
    } cases[] = {
        {"postgresql://ann:s%40cret@db:5433/shop?sslmode=require", DatabaseUrl::Kind::PostgreSql,
         "postgresql://ann@db:5433/shop?sslmode=require", "s%40cret"},
        {"postgres://ann@db/shop", DatabaseUrl::Kind::PostgreSql, "postgres://ann@db/shop", ""},
        {"postgresql:///shop?host=/run/pg&password=pw1&user=ann", DatabaseUrl::Kind::PostgreSql,
         "postgresql:///shop?host=/run/pg&user=ann", "pw1"},
        // libpq reads the user information up to the first @ before a /.
        {"postgresql://ann:a:b@db1:5432,db2:5433/shop", DatabaseUrl::Kind::PostgreSql,
         "postgresql://ann@db1:5432,db2:5433/shop", "a:b"},
        {"host=db dbname=shop password='it\\'s a pw' user=ann", DatabaseUrl::Kind::PostgreSql,
         "host=db dbname=shop user=ann", "'it\\'s a pw'"},
        {"host = db  password = pw2 dbname=shop", DatabaseUrl::Kind::PostgreSql,
         "host = db dbname=shop", "pw2"},
        {"mariadb://root:p%3Aw@127.0.0.1:3307/shop?ssl=1", DatabaseUrl::Kind::MariaDb,
         "mariadb://root@127.0.0.1:3307/shop?ssl=1", "p%3Aw"},
        {"mysql://root@localhost/shop?socket=/run/mysqld/s.sock&password=pw3",
         DatabaseUrl::Kind::MariaDb, "mysql://root@localhost/shop?socket=/run/mysqld/s.sock",
         "pw3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        const std::optional<DatabaseUrl> url = ReadDatabaseUrl(c.text, problem);
        ASSERT_TRUE(url) << problem;
        EXPECT_EQ(url->kind, c.kind);
        EXPECT_EQ(url->shown, c.shown);
        EXPECT_EQ(url->text, c.text);
        if (!c.password.empty()) {
            EXPECT_EQ(WithoutSecrets("failed for " + c.text, *url).find(c.password),
                      std::string::npos);
        }
    }
}

TEST(DatabaseUrlTest, TakesOutThePasswordAsWrittenAndAsRead) {
    std::string problem;
    const std::optional<DatabaseUrl> url =
        ReadDatabaseUrl("postgresql://ann:p%40ss%20w@db/shop", problem);
    ASSERT_TRUE(url);
    EXPECT_EQ(WithoutSecrets("token \"p%40ss%20w\" and p@ss w here", *url),
              "token \"***\" and *** here");
    const std::optional<DatabaseUrl> none = ReadDatabaseUrl("postgresql://db/shop", problem);
    ASSERT_TRUE(none);
    EXPECT_EQ(WithoutSecrets("nothing to take out", *none), "nothing to take out");
}

TEST(DatabaseUrlTest, ReadsTheMariadbParts) {
    std::string problem;
    const std::optional<DatabaseUrl> url = ReadDatabaseUrl(
        "mariadb://an%20n:p%40ss@[::1]:3307/my%20db?socket=%2Ftmp%2Fs&ssl-ca=ca.pem", problem);
    ASSERT_TRUE(url) << problem;
    EXPECT_EQ(url->user, "an n");
    EXPECT_TRUE(url->passwordGiven);
    EXPECT_EQ(url->password, "p@ss");
    EXPECT_EQ(url->host, "::1");
    EXPECT_EQ(url->port, 3307u);
    EXPECT_EQ(url->database, "my db");
    ASSERT_EQ(url->parameters.size(), 2u);
    EXPECT_EQ(url->parameters[0], (std::pair<std::string, std::string>{"socket", "/tmp/s"}));
    EXPECT_EQ(url->parameters[1], (std::pair<std::string, std::string>{"ssl-ca", "ca.pem"}));

    // What the URL leaves out is the option files'.
    const std::optional<DatabaseUrl> bare = ReadDatabaseUrl("mysql:///shop", problem);
    ASSERT_TRUE(bare) << problem;
    EXPECT_EQ(bare->user, "");
    EXPECT_FALSE(bare->passwordGiven);
    EXPECT_EQ(bare->host, "");
    EXPECT_EQ(bare->port, 0u);
    EXPECT_EQ(bare->database, "shop");
}

TEST(DatabaseUrlTest, RefusesWhatNamesNoDatabaseWithoutShowingIt) {
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"oracle://scott:tiger@db/orcl",
         "--load needs a URL that begins with postgresql://, postgres://, mariadb:// or "
         "mysql://, or a libpq connection string (dbname=... host=...)"},
        {"shop",
         "--load needs a URL that begins with postgresql://, postgres://, mariadb:// or "
         "mysql://, or a libpq connection string (dbname=... host=...)"},
        {"mariadb://root@db:0/shop", "the port in the URL is not a number from 1 to 65535"},
        {"mariadb://root@db:65536/shop", "the port in the URL is not a number from 1 to 65535"},
        {"mariadb://root@db:/shop", "the port in the URL is not a number from 1 to 65535"},
        {"mariadb://root:pw%zz@db/shop",
         "the password in the URL has a % without two hex digits after it"},
        {"mariadb://root@db1,db2/shop", "a mariadb:// URL names one host"},
        {"mariadb://root@[::1/shop", "the host in the URL has a [ without ]"},
        {"mariadb://root@db/shop/more", "the URL's path is one database name, with no / in it"},
        {"host=db password='secret", "the connection string has a quote that is not closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_FALSE(ReadDatabaseUrl(c.text, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
