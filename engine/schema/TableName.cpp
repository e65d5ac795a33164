#include "TableName.h"

#include <string_view>

#include "CodePageCharacters.h"

namespace {

// PostgreSQL takes 63 bytes of a name, MariaDB 64 characters.
constexpr std::size_t kLongest = 63;

// The words neither database takes for an unquoted table name, each with a
// space on either side: PostgreSQL 15's reserved keywords (pg_get_keywords()
// categories R and T) and the keywords MariaDB 10.11 refuses in CREATE TABLE,
// INSERT INTO or SELECT ... FROM, each tried on the servers.
constexpr std::string_view kReserved =
    " accessible add all alter analyse analyze and any array as asc asensitive asymmetric"
    " authorization before between bigint binary blob both by call cascade case cast change char"
    " character check collate collation column concurrently condition constraint continue"
    " convert create cross current_catalog current_date current_role current_schema current_time"
    " current_timestamp current_user cursor databases day_hour day_microsecond day_minute"
    " day_second dec decimal declare default deferrable delayed delete delete_domain_id desc"
    " describe deterministic distinct distinctrow div do do_domain_ids double drop dual each"
    " else elseif enclosed end escaped except exists exit explain false fetch float float4"
    " float8 for force foreign freeze from full fulltext grant group having high_priority"
    " hour_microsecond hour_minute hour_second if ignore ignore_domain_ids ilike in index infile"
    " initially inner inout insensitive insert int int1 int2 int3 int4 int8 integer intersect"
    " interval into is isnull iterate join key keys kill lateral leading leave left like limit"
    " linear lines load localtime localtimestamp lock long longblob longtext loop low_priority"
    " master_demote_to_replica master_demote_to_slave master_ssl_verify_server_cert match"
    " maxvalue mediumblob mediumint mediumtext middleint minute_microsecond minute_second mod"
    " modifies natural no_write_to_binlog not notnull null numeric offset on only optimize"
    " optionally or order out outer outfile over overlaps page_checksum parse_vcol_expr"
    " partition placing portion precision primary procedure purge range read read_write reads"
    " real recursive ref_system_id references regexp release rename repeat replace require"
    " resignal restrict return returning revoke right rlike row_number rows schemas"
    " second_microsecond select sensitive separator session_user set show signal similar"
    " smallint some spatial specific sql sql_big_result sql_calc_found_rows sql_small_result"
    " sqlexception sqlstate sqlwarning ssl starting stats_auto_recalc stats_persistent"
    " stats_sample_pages straight_join symmetric table tablesample terminated then tinyblob"
    " tinyint tinytext to trailing trigger true undo union unique unlock unsigned update usage"
    " use user using utc_date utc_time utc_timestamp value values varbinary varchar varcharacter"
    " variadic varying verbose when where while window with write xor year_month zerofill"
    " ";

// U+00C0 to U+017F as letters without their marks, sixteen a row: '_' where
// the character is no letter, '*' where it is two (TwoLetters).
constexpr std::string_view kLatinLetters =
    "aaaaaa*ceeeeiiii"   // U+00C0: À ... Æ Ç ... Ï
    "dnooooo_ouuuuy**"   // U+00D0: Ð Ñ ... × Ø ... Ý Þ ß
    "aaaaaa*ceeeeiiii"   // U+00E0
    "dnooooo_ouuuuy*y"   // U+00F0: ... þ ÿ
    "aaaaaaccccccccdd"   // U+0100: Ā ... Č č Ď ď
    "ddeeeeeeeeeegggg"   // U+0110: Đ đ Ē ... ě Ĝ ... ğ
    "gggghhhhiiiiiiii"   // U+0120
    "ii**jjkkklllllll"   // U+0130: İ ı Ĳ ĳ Ĵ ĵ Ķ ķ ĸ Ĺ ... Ŀ
    "lllnnnnnnnnnoooo"   // U+0140: ŀ Ł ł Ń ... ŋ Ō ... ŏ
    "oo**rrrrrrssssss"   // U+0150: Ő ő Œ œ Ŕ ... ş
    "ssttttttuuuuuuuu"   // U+0160: Š š Ţ ... ŧ Ũ ... ů
    "uuuuwwyyyzzzzzzs";  // U+0170: Ű ... ų Ŵ ŵ Ŷ ŷ Ÿ Ź ... ž ſ

std::string_view TwoLetters(char32_t c) {
    switch (c) {
        case 0xC6:
        case 0xE6:
            return "ae";
        case 0xDE:
        case 0xFE:
            return "th";
        case 0xDF:
            return "ss";
        case 0x132:
        case 0x133:
            return "ij";
        default:
            return "oe";  // Œ œ
    }
}

// The ASCII letters a character above ASCII stands for in a plain name; "_"
// for none.
std::string_view Letters(char32_t c) {
    if (c >= 0xC0 && c < 0x180) {
        const std::string_view letter = kLatinLetters.substr(c - 0xC0, 1);
        return letter == "*" ? TwoLetters(c) : letter;
    }
    // Romanian's S and T with a comma below.
    if (c == 0x218 || c == 0x219) return "s";
    if (c == 0x21A || c == 0x21B) return "t";
    return "_";
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string PlainTableName(const std::string& stem) {
    const CodePageCharacters reader(65001);
    std::string name;
    const auto add = [&name](std::string_view letters) {
        for (const char letter : letters) {
            if (letter != '_' || (!name.empty() && name.back() != '_')) name += letter;
        }
    };
    for (std::size_t i = 0; i < stem.size();) {
        const CodePageCharacter c = reader.Next(stem.data() + i, stem.size() - i);
        const char byte = stem[i];
        i += c.size;
        if (byte >= 'A' && byte <= 'Z') {
            add(std::string(1, static_cast<char>(byte - 'A' + 'a')));
        } else if (IsLetter(byte) || (byte >= '0' && byte <= '9')) {
            add(std::string(1, byte));
        } else {
            // Bytes that are not UTF-8 are no letters either.
            add(c.text && c.known ? Letters(c.codePoint) : "_");
        }
    }
    if (name.empty() || !IsLetter(name[0])) name.insert(0, name.empty() ? "t" : "t_");
    if (name.size() > kLongest) name.resize(kLongest);
    while (name.back() == '_') name.pop_back();
    if (kReserved.find(" " + name + " ") != std::string_view::npos) name += '_';
    return name;
}
