#include <gtest/gtest.h>

#include <string>

#include "TableName.h"

namespace {

TEST(TableNameTest, PlainNames) {
    struct Case {
        std::string stem;
        std::string name;
    };
    const Case cases[] = {
        {"people", "people"},
        {"congress-terms", "congress_terms"},
        {"Congress Terms (2024)", "congress_terms_2024"},
        {"data.2024", "data_2024"},
        {"__x--y__", "x_y"},
        {"a_b", "a_b"},
        // A name begins with a letter.
        {"2024", "t_2024"},
        {"2024-report", "t_2024_report"},
        {"_1", "t_1"},
        {"", "t"},
        {"---", "t"},
        // Reserved words: both databases', PostgreSQL's alone, MariaDB's alone.
        {"select", "select_"},
        {"Table", "table_"},
        {"window", "window_"},
        {"value", "value_"},
        {"in", "in_"},
        {"users", "users"},
        {"tables", "tables"},
        {"select-2", "select_2"},
        // Latin letters lose their marks.
        {"Größe (neu)", "grosse_neu"},
        {"Zoë", "zoe"},
        {"Łódź", "lodz"},
        {"Œuvre", "oeuvre"},
        {"Ærø", "aero"},
        {"Þór", "thor"},
        {"Ĳssel", "ijssel"},
        {"Şişli", "sisli"},
        {"Brașov", "brasov"},
        {"ÀÉÎÕÜÝÑÇ", "aeiouync"},
        {"a×b÷c", "a_b_c"},
        // Other characters are no letters here.
        {"Заказы", "t"},
        {"Заказы 2024", "t_2024"},
        {"売上_q1", "q1"},
        {"a😀b", "a_b"},
        {"\xff\xfe"
         "ab",
         "ab"},
        {"a\xc3", "a"},
        // At most 63 characters, with no '_' left at the end.
        {std::string(70, 'a'), std::string(63, 'a')},
        {std::string(62, 'a') + "-b", std::string(62, 'a')},
        {std::string(70, '1'), "t_" + std::string(61, '1')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainTableName(c.stem), c.name) << c.stem;
    }
}

}  // namespace
