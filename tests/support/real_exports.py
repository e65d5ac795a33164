"""Exports written by the real tools, sniffed, converted and loaded: the round trip that
tests/postgres and tests/mariadb share.

A source table of varied values is exported by the database under test (PostgreSQL's COPY
... TO and psql's \\copy; MariaDB's SELECT ... INTO OUTFILE and mariadb-dump --tab), and
Python's csv module writes the same values as Excel saves a sheet. For each export,
kestrova --sniff FILE must exit with 0; the command line its report ends with is run as a
shell splits it, with --schema S added, S is run with the database's own client, and the new
table is read back and compared value for value with the values exported: NULL and the
empty string apart wherever the export writes them apart.

The database test hands run_exports() the object it hands tests/support/schema_load.py, on a
database of its own, with these too:
  query(sql)              runs SQL with the database's client, UTF-8, and returns what it
                          printed (bytes or text)
  export_folder           a folder the server may write files into (INTO OUTFILE)
  dump_program            MariaDB only: mariadb-dump's command line, connection included
"""

import csv
import io
import os
import shlex
import subprocess

import meaning
import schema_load

POSTGRESQL = schema_load.POSTGRESQL
MARIADB = schema_load.MARIADB
EXCEL = "excel"  # Python's csv module, dialect excel

# The source table: each column's name and its type in PostgreSQL and in MariaDB.
COLUMNS = [("id", "integer", "INT"), ("amount", "numeric(12,2)", "DECIMAL(12,2)"),
           ("day", "date", "DATE"), ("at", "timestamp", "DATETIME(3)"),
           ("flag", "boolean", "BOOLEAN"), ("code", "text", "TEXT"), ("note", "text", "TEXT"),
           ("name", "text", "TEXT")]

# The values: id, amount, day, at, flag, code, note; each row's name comes from its text set.
# Row 2 is NULL throughout, row 3 empty strings; codes keep their leading zeros.
ROWS = [
    (1, "1.50", "2024-02-29", "2024-02-29 13:45:00", True, "007", "Smith, John"),
    (2, None, None, None, None, None, None),
    (3, "-0.25", "1999-12-31", "1999-12-31 23:59:59.125", False, "", ""),
    (4, "0.00", "2000-01-01", "2000-01-01 00:00:00", False, "00123", 'say "hi"; then "bye"'),
    (5, "1234567.89", "2024-01-15", "2024-01-15 08:00:00.5", True, "1e5", "two\nlines"),
    (6, "-1.00", "1970-01-01", "1970-01-01 00:00:01", False, "0", "CR LF\r\ninside"),
    (7, "10.10", "2023-06-30", "2023-06-30 12:00:00", True, "0042", "tab\there, C:\\temp\\new"),
    (8, "99.99", "2024-12-31", "2024-12-31 23:59:59", False, "-0", "back\\slash\\"),
    (9, "5.00", "2010-10-10", "2010-10-10 10:10:10", True, "+1", '"'),
    (10, "0.01", "2020-02-02", "2020-02-02 02:02:02", None, "1.50", "a;b,c"),
    (11, "-3.30", "2015-05-05", "2015-05-05 05:05:05", False, "\\N", ' padded '),
    (12, "7.00", "2001-09-09", "2001-09-09 01:46:40", True, "x", ",;\r\n\t\"\\"),
    (13, "-0.50", "1988-08-08", "1988-08-08 18:08:08.25", False, "A-01",
     '{"path": "C:\\\\temp", "say": "\\"hi\\""}'),
]

# Text of one language in each encoding, as an export of real data holds, and enough of it for
# the code page to be told; one for every row but the NULL one and the empty one.
TEXTS = {
    "utf-8": ["Zürich", "Málaga, España", "表示 ソフト", "Привет, мир", "😀 smile", "Ελληνικά",
              "naïve façade", "Straße", "東京; 大阪", "Ærø \"ø\"", "€ 5",
              "Köln"],
    "cp1252": ["Zürich", "Müller GmbH, Köln", "Größe: 1,5 m", "Bäckerei „Schäfer“", "Düsseldorf",
               "Grüße aus Österreich", "Hauptstraße 5; Würzburg", "Preis: 12 €", "schöne Grüße",
               "Löwenbräu", "Fußgängerzone", "Äpfel und Birnen"],
    "cp1251": ["Москва", "Привет, мир", "Ёжик в тумане", "Санкт-Петербург", "Новосибирск",
               "улица Ленина, дом 5", "Ольга Петрова", "Екатеринбург; Казань", "«Щука»",
               "съешь же ещё этих мягких булок", "№ 5", "Жёлтый"],
    "shift_jis": ["東京都", "こんにちは、世界", "ソフト, 能力", "予定表を表示します", "ｶﾀｶﾅ",
                  "ありがとうございます", "日本語のテキスト", "大阪; 京都", "能力が十分です",
                  "漢字とひらがな", "表", "お問い合わせ"],
}


def source_rows(texts):
    names = iter(TEXTS[texts])
    return [row + (None if row[0] == 2 else "" if row[0] == 3 else next(names),)
            for row in ROWS]


def shown(value, column, writer):
    """A value as the writer prints it: the text the export holds for it, None for NULL."""
    if value is None:
        return "" if writer == EXCEL else None
    if isinstance(value, bool):
        return {POSTGRESQL: "t", MARIADB: "1"}.get(writer, "TRUE") if value else \
            {POSTGRESQL: "f", MARIADB: "0"}.get(writer, "FALSE")
    if isinstance(value, int):
        return str(value)
    if column == "at" and writer == MARIADB:  # DATETIME(3) prints its three digits
        whole, _, fraction = value.partition(".")
        return whole + "." + fraction.ljust(3, "0")
    return value


def expected_rows(texts, writer):
    return [[shown(value, name, writer) for value, (name, _, _) in zip(row, COLUMNS)]
            for row in source_rows(texts)]


# The writers' names for the encodings, and the set of text each of them holds.
PYTHON_ENCODINGS = {"UTF8": "utf-8", "WIN1252": "cp1252", "SJIS": "shift_jis",
                    "WIN1251": "cp1251", "utf8mb4": "utf-8", "cp1251": "cp1251",
                    "sjis": "shift_jis", "cp932": "shift_jis", "latin1": "cp1252"}

# Each export: its name (the file's, and so the table's), its writer, the encoding it is
# written in, the writer's options, and the set of text where the encoding does not say it.
EXPORTS = [
    # PostgreSQL: COPY ... TO STDOUT, and psql's \copy to a file.
    dict(name="pg_csv", writer=POSTGRESQL, encoding="UTF8", header=True, options=""),
    dict(name="pg_semicolons_quoted_1252", writer=POSTGRESQL, encoding="WIN1252", header=True,
         options=", DELIMITER ';', FORCE_QUOTE *"),
    dict(name="pg_sjis", writer=POSTGRESQL, encoding="SJIS", header=True, options=""),
    dict(name="pg_quoted_1251", writer=POSTGRESQL, encoding="WIN1251", header=True,
         options=", FORCE_QUOTE *"),
    dict(name="pg_client_copy", writer=POSTGRESQL, encoding="UTF8", header=False,
         options=", DELIMITER ';'", client=True),
    # MariaDB: SELECT ... INTO OUTFILE, a header through a UNION of the names, mariadb-dump.
    dict(name="my_lf", writer=MARIADB, encoding="utf8mb4", separator=",", line_end="\\n"),
    dict(name="my_1251_semicolons_crlf", writer=MARIADB, encoding="cp1251", separator=";",
         line_end="\\r\\n", header=True),
    dict(name="my_sjis_crlf", writer=MARIADB, encoding="sjis", separator=",",
         line_end="\\r\\n"),
    dict(name="my_cp932", writer=MARIADB, encoding="cp932", separator=",", line_end="\\n",
         texts="shift_jis"),
    dict(name="my_latin1", writer=MARIADB, encoding="latin1", separator=",", line_end="\\n",
         header=True),
    dict(name="my_dump_tab", writer=MARIADB, encoding="utf8mb4", separator=",",
         line_end="\\r\\n", dump=True),
    # Excel's "CSV UTF-8" and its plain "CSV" on a Western Windows, as Python's csv writes them.
    dict(name="excel_utf8_bom", writer=EXCEL, encoding="utf-8-sig", texts="utf-8", header=True),
    dict(name="excel_1252", writer=EXCEL, encoding="cp1252", texts="cp1252", header=True),
]


def texts_of(export):
    return export.get("texts") or PYTHON_ENCODINGS[export["encoding"]]


# Where a value does not come back as exported and the cause is known: which exports it
# touches, what it makes of a value, and why. The changes are listed in the order they happen
# to a value (the writer's character set, then its escapes), and a value may go through
# several. A listed change that no longer happens fails the test, so that the list is mended.
def _text_change(old, new):
    return lambda value: value.replace(old, new) if isinstance(value, str) else value


KNOWN_FAULTS = [
    dict(exports=lambda export: export["writer"] == MARIADB and export["encoding"] == "sjis",
         change=_text_change("\\", "\uff3c"),
         why="MariaDB's sjis is JIS Shift_JIS, whose 0x5C is the yen sign: it writes a "
             "backslash as 0x81 0x5F, which code page 932 reads as U+FF3C (＼); cp932 "
             "writes 0x5C"),
    dict(exports=lambda export: (export["writer"] == POSTGRESQL
                                 and "FORCE_QUOTE" not in export["options"]),
         change=lambda value: None if value == "\\N" else value,
         why="PostgreSQL's CSV writes the text \\N without quotes (its NULL is the empty "
             "field; FORCE_QUOTE * quotes it); --nulls reads an unquoted \\N as NULL, and no "
             "option reads the empty field alone so"),
]


def known_changes(want, got, known):
    """The numbers of the known faults whose changes, in their order, make got of want (each
    of them changing it), or None."""
    for mask in range(1, 1 << len(known)):
        value, used = want, []
        for bit, (number, change) in enumerate(known):
            if mask >> bit & 1:
                changed = change(value)
                if changed == value:
                    break
                value = changed
                used.append(number)
        else:
            if value == got:
                return used
    return None


def sql_literal(value, dialect):
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, int):
        return str(value)
    if dialect == MARIADB:
        # Its client drops a CR before a line's end: \r and \n keep both.
        value = value.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
    return "'" + value.replace("'", "''") + "'"


def create_sources(database):
    """The source tables, one for each set of text: src_utf_8, src_cp1252, ..."""
    dialect = database.dialect
    statements = []
    for texts in TEXTS:
        table = "src_" + texts.replace("-", "_")
        types = ", ".join(f"{name} {postgres if dialect == POSTGRESQL else maria}"
                          for name, postgres, maria in COLUMNS)
        charset = " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin" if dialect == MARIADB else ""
        values = ",\n".join("(" + ", ".join(sql_literal(value, dialect) for value in row) + ")"
                            for row in source_rows(texts))
        statements.append(f"CREATE TABLE {table} ({types}){charset};\n"
                          f"INSERT INTO {table} VALUES\n{values};\n")
    database.query("".join(statements))


def write_export(database, export, path):
    """Has the export's writer write it to path."""
    writer = export["writer"]
    source = "src_" + texts_of(export).replace("-", "_")
    names = ", ".join(name for name, _, _ in COLUMNS)
    if writer == POSTGRESQL:
        options = (f"FORMAT csv, HEADER {'true' if export.get('header') else 'false'}, "
                   f"ENCODING '{export['encoding']}'{export['options']}")
        select = f"(SELECT {names} FROM {source} ORDER BY id)"
        if export.get("client"):
            database.query(f"\\copy {select} TO '{path}' WITH ({options})\n")
        else:
            data = database.query(f"COPY {select} TO STDOUT WITH ({options});\n")
            with open(path, "wb") as file:
                file.write(data)
        return
    if writer == MARIADB:
        fields = (f"FIELDS TERMINATED BY '{export['separator']}' OPTIONALLY ENCLOSED BY '\"' "
                  f"ESCAPED BY '\\\\' LINES TERMINATED BY '{export['line_end']}'")
        if export.get("dump"):
            folder = os.path.join(database.export_folder, export["name"])
            os.mkdir(folder)
            os.chmod(folder, 0o777)
            subprocess.run(database.dump_program + [
                f"--tab={folder}", f"--default-character-set={export['encoding']}",
                f"--fields-terminated-by={export['separator']}",
                '--fields-optionally-enclosed-by="', "--fields-escaped-by=\\",
                "--lines-terminated-by=" + export["line_end"].replace("\\r", "\r")
                .replace("\\n", "\n"), database.database, source],
                check=True, timeout=60, stdout=subprocess.DEVNULL)
            os.rename(os.path.join(folder, source + ".txt"), path)
            return
        header = ""
        if export.get("header"):
            header = "SELECT " + ", ".join(f"'{name}'" for name, _, _ in COLUMNS) + " UNION ALL "
        database.query(f"{header}SELECT {names} FROM {source} INTO OUTFILE '{path}' "
                       f"CHARACTER SET {export['encoding']} {fields};\n")
        return
    rows = expected_rows(texts_of(export), EXCEL)
    text = io.StringIO(newline="")
    records = csv.writer(text, dialect="excel")
    if export.get("header"):
        records.writerow([name for name, _, _ in COLUMNS])
    records.writerows(rows)
    with open(path, "wb") as file:
        file.write(text.getvalue().encode(export["encoding"]))


def by_id(rows):
    """The rows in the order of their ids; a row whose id is no number comes last."""
    def key(row):
        return int(row[0]) if row and row[0] and row[0].isdigit() else float("inf")
    return sorted(rows, key=key)


def same_meaning(got, want, kind, comment, dialect):
    """Whether a value of a typed column, read back, is the one exported: NULL for an empty
    field, and where the column's comment names the export's spelling, written again in it."""
    if kind == ("text",) or want is None:
        return False
    if want == "":
        return got is None
    if not comment or got is None:
        return False
    spelling = meaning.spelling_from_comment(kind, comment)
    return spelling.format(meaning.read_printed(kind, got, dialect)) == want


def compare(export, got, want, kinds, comments, dialect):
    """The faults in the loaded rows, and the known faults seen."""
    faults, seen = [], set()
    known = [(number, fault["change"]) for number, fault in enumerate(KNOWN_FAULTS)
             if fault["exports"](export)]
    if len(got) != len(want):
        faults.append(f"{len(got)} rows loaded, {len(want)} exported")
    for row_got, row_want in zip(by_id(got), by_id(want)):
        if len(row_got) != len(row_want):
            faults.append(f"row {row_want[0]}: {len(row_got)} fields, {len(row_want)} exported:"
                          f" {row_got!r}")
            continue
        for (name, _, _), value_got, value_want, kind, comment in zip(COLUMNS, row_got, row_want,
                                                                     kinds, comments):
            if value_got == value_want or same_meaning(value_got, value_want, kind, comment,
                                                       dialect):
                continue
            explained = known_changes(value_want, value_got, known)
            if explained:
                seen.update(explained)
            else:
                faults.append(f"row {row_want[0]}, {name}: exported {value_want!r}, "
                              f"loaded {value_got!r}")
    for number, _ in known:
        if number not in seen:
            faults.append(f"the known fault no longer shows, mend KNOWN_FAULTS: "
                          f"{KNOWN_FAULTS[number]['why']}")
    return faults, seen


def run_export(database, kestrova, folder, export):
    """Writes, sniffs, converts, loads and reads back one export; returns its faults and the
    known faults it showed."""
    dialect = database.dialect
    path = os.path.join(folder, export["name"] + ".csv")
    write_export(database, export, path)
    sniffed = subprocess.run([kestrova, "--sniff", path], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=60)
    report = sniffed.stdout.decode("utf-8", "replace")
    if sniffed.returncode != 0:
        return [f"kestrova --sniff exited with {sniffed.returncode}: {report}"
                f"{sniffed.stderr.decode('utf-8', 'replace')}"], set()
    words = shlex.split(report.rstrip("\n").split("\n")[-1])
    if words[:1] != ["kestrova"]:
        return [f"the report's last line is no kestrova command: {report}"], set()
    schema = os.path.join(folder, export["name"] + ".sql")
    command = [kestrova, "--schema", schema] + (["--sql", "mysql"] if dialect == MARIADB
                                                else []) + words[1:]
    converted = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=60)
    if converted.returncode != 0:
        return [f"{shlex.join(words)} exited with {converted.returncode}: "
                f"{converted.stdout.decode('utf-8', 'replace').strip()}"], set()
    status, printed = database.run_script(schema)
    if status != 0:
        return [f"the script failed (exit status {status}): {printed.strip()[-1500:]}"], set()
    table = export["name"]
    columns = database.columns(table)
    if columns is None:
        return [f"the script made no table {table}"], set()
    faults = []
    names = [name for name, _ in columns]
    if export.get("header") and names != [name for name, _, _ in COLUMNS]:
        faults.append(f"the columns are {names!r}, the header's {[c[0] for c in COLUMNS]!r}")
    loaded = [[None if value is None else value.decode("utf-8") for value in row]
              for row in database.read(database.dump(table, "utf-8"), b"\n", False)]
    more, seen = compare(export, loaded, expected_rows(texts_of(export), export["writer"]),
                         [kind for _, kind in columns], database.comments(table), dialect)
    return faults + more, seen


def check_sources(database):
    """The source tables give back the values meant, as the exports' expectations say."""
    faults = []
    for texts in TEXTS:
        table = "src_" + texts.replace("-", "_")
        got = [[None if value is None else value.decode("utf-8") for value in row]
               for row in database.read(database.dump(table, "utf-8"), b"\n", False)]
        want = expected_rows(texts, database.dialect)
        for row_got, row_want in zip(by_id(got), by_id(want)):
            if row_got != row_want:
                faults.append(f"the source table {table} holds {row_got!r}, not {row_want!r}")
        if len(got) != len(want):
            faults.append(f"the source table {table} holds {len(got)} rows, not {len(want)}")
    return faults


def run_exports(database, kestrova, folder):
    """Runs every export the database writes and every one Python writes; returns how many
    failed."""
    create_sources(database)
    failures = 0
    for fault in check_sources(database):
        failures += 1
        print(f"FAILED: real exports: {fault}")
    for export in EXPORTS:
        if export["writer"] not in (database.dialect, EXCEL):
            continue
        try:
            faults, seen = run_export(database, kestrova, folder, export)
        except subprocess.SubprocessError as error:  # a query that failed or hung
            faults, seen = [str(error)], set()
        label = f"real export {export['name']}"
        if faults:
            failures += 1
            print(f"FAILED: {label}:\n    " + "\n    ".join(faults))
        else:
            known = "".join(f"; known fault: {KNOWN_FAULTS[number]['why']}"
                            for number in sorted(seen))
            print(f"ok: {label}{known}")
    return failures
