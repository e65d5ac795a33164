#pragma once

#include <array>
#include <string>
#include <string_view>

// Everything kestrova knows of a code page by its Windows number, in one
// table: its names, how its text is written, what the databases call it. What
// each byte means is in CodePageTables; the words kestrova says of a page are
// the hosts' own.

// How a page writes its characters, as the conversion cares.
enum class PageKind : unsigned char {
    SingleByte,  // a byte is a character
    DoubleByte,  // a lead byte and the byte after it, which may be below 0x80, are one character
    // Characters of more than one byte whose lead bytes kestrova does not know:
    // read a byte at a time, as no byte of a character is a comma, quote or
    // line end (EUC's are all from 0x80 up; Big5's and Shift_JIS's second bytes
    // are 0x40 and up).
    MultiByte,
    Utf8,
    // Refused as --codepage: in these a comma is not always the byte 0x2C.
    Utf16,    // read only with --to-utf8, from its byte-order mark
    Utf32,    // never read
    Utf7,     // a comma may be written in base 64
    Ebcdic,   // the comma is another byte
    Iso2022,  // 0x2C between escape sequences is half a character
    Hz,       // 0x2C between ~{ and ~} is half a character
};

// The bytes from `first` to `last`.
struct ByteRange {
    unsigned char first = 0;
    unsigned char last = 0;
};

struct CodePageEntry {
    unsigned number = 0;
    unsigned last = 0;  // a run of like pages up to this number, none named; 0: `number` alone
    PageKind kind = PageKind::SingleByte;
    const char* name = nullptr;  // for people: "Shift_JIS", "Windows Cyrillic"
    // Names that carry no number of their own, as iconv and Python know them,
    // folded (lower case, without '-', '_', ' ' and '.'), a space between two.
    std::string_view aliases = {};
    const char* iconv = nullptr;  // iconv's name, where iconv knows the page
    // The database's name for text in the page, where the server reads every
    // byte the page defines as the page means it (or refuses it); null where it
    // has none, or reads some byte as another character. What each server does
    // stands beside each row.
    const char* postgres = nullptr;  // PostgreSQL's client encoding
    const char* mariadb = nullptr;   // MariaDB's character set
    bool ansi = false;               // one of Windows' ANSI code pages (GetACP)
    // DoubleByte: the bytes that open a pair, and those that may be its second,
    // as each page's standard and Windows have them.
    std::array<ByteRange, 3> leads{};
    std::array<ByteRange, 3> seconds{};
    // GB18030: a lead byte and a digit, twice, are one character.
    bool fourBytes = false;
};

// Each byte, whether it is in one of `ranges`.
std::array<bool, 256> BytesIn(const std::array<ByteRange, 3>& ranges);

// The page numbered `number`, or null where Windows knows no such page.
const CodePageEntry* FindCodePage(unsigned number);

// The number of the page named `name` as iconv and Python name them
// (shift_jis, cp1252, windows-1251, ibm850, utf-8, latin1, iso-8859-2,
// koi8-r, ...; case, '-', '_', ' ' and '.' do not matter), or 0.
unsigned CodePageNamed(std::string_view name);

// Whether --to-utf8 reads text in page `number`: it has a table, or it is UTF-8.
bool ReadsIntoUtf8(unsigned number);

// What a run's outcome calls text in page `number`: "UTF-8", "UTF-16LE", ...
// for Unicode, "code page N" for the others.
std::string TextEncodingName(unsigned number);

// The page of what a run writes: the input's, or UTF-8 (65001) with --to-utf8.
unsigned WrittenCodePage(unsigned inputPage, bool toUtf8);

// The databases' names for text in page `number` (CodePageEntry's postgres
// and mariadb), or null.
const char* PostgresEncoding(unsigned number);
const char* MariadbCharacterSet(unsigned number);
