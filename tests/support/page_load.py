"""Each code page's bytes, loaded as the --schema script names their text, keep their meaning:
tests/postgres and tests/mariadb share it.

For every code page below whose text the script loads without --to-utf8, the name it gives the
text (SET client_encoding TO ..., SET NAMES ...) is read from a script kestrova writes. Then
every character of the page (each byte from 0x80 up that the page defines, each lead byte's
pair with 0x40-0xFE, a few four-byte GB18030 and UTF-8 sequences) is handed to the server
under that name, as the load reads it (PostgreSQL: convert_from, the conversion \\copy makes
under SET client_encoding; MariaDB: LOAD DATA ... CHARACTER SET into a table of that set),
and read back as UTF-8. A character the server refuses is said at the load; one it reads as
another is changed without a word, and fails the page.

The database object is schema_load's; its query(sql) runs SQL with the database's client and
returns what it printed.
"""

import os
import re
import subprocess

import schema_load

# What each Windows code page means by its bytes, as Python's codecs have it, with Windows'
# own reading where it differs (936's 0x80 is the euro sign).
CODECS = {
    437: "cp437", 720: "cp720", 737: "cp737", 775: "cp775", 850: "cp850", 852: "cp852",
    855: "cp855", 857: "cp857", 858: "cp858", 860: "cp860", 861: "cp861", 862: "cp862",
    863: "cp863", 864: "cp864", 865: "cp865", 866: "cp866", 869: "cp869", 874: "cp874",
    932: "cp932", 936: "gbk", 949: "cp949", 950: "cp950", 1250: "cp1250", 1251: "cp1251",
    1252: "cp1252", 1253: "cp1253", 1254: "cp1254", 1255: "cp1255", 1256: "cp1256",
    1257: "cp1257", 1258: "cp1258", 1361: "johab", 10000: "mac_roman", 10007: "mac_cyrillic",
    10029: "mac_latin2", 10079: "mac_iceland", 10081: "mac_turkish", 20127: "ascii",
    20866: "koi8_r", 20932: "euc_jp", 21866: "koi8_u", 28591: "latin_1", 28592: "iso8859_2",
    28593: "iso8859_3", 28594: "iso8859_4", 28595: "iso8859_5", 28596: "iso8859_6",
    28597: "iso8859_7", 28598: "iso8859_8", 28599: "iso8859_9", 28603: "iso8859_13",
    28605: "iso8859_15", 51932: "euc_jp", 51949: "euc_kr", 54936: "gb18030", 65001: "utf-8",
}
WINDOWS = {936: {b"\x80": "\u20ac"}}


def meaning(page, data):
    """The one character `data` stands for in `page`, or None."""
    if data in WINDOWS.get(page, {}):
        return WINDOWS[page][data]
    try:
        text = data.decode(CODECS[page])
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def characters(page):
    """The page's characters beyond ASCII, as (bytes, character)."""
    found = []
    for lead in range(0x80, 0x100):
        alone = meaning(page, bytes([lead]))
        if alone is not None:
            found.append((bytes([lead]), alone))
            continue
        for trail in range(0x40, 0xFF):
            pair = bytes([lead, trail])
            if meaning(page, pair) is not None:
                found.append((pair, meaning(page, pair)))
    if page in (54936, 65001):
        for code in list(range(0x80, 0x3000, 37)) + [0xFFFD, 0x10000, 0x1F600, 0x10FFFF]:
            data = chr(code).encode(CODECS[page])
            if len(data) > 2:
                found.append((data, chr(code)))
    return found


def named_encoding(database, kestrova, folder, page):
    """The name kestrova's script gives text in `page`, or None where it refuses the page."""
    source = os.path.join(folder, "page.csv")
    script = os.path.join(folder, "page.sql")
    with open(source, "wb") as file:
        file.write(b"a\n")
    if os.path.exists(script):
        os.remove(script)
    ran = subprocess.run([kestrova, "--quoted-fields", "--codepage", str(page), "--schema",
                          script, "--types", "exact"] + database.sql_options(1) + ["--replace",
                         "-o", os.path.join(folder, "page.tab"), source],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    said = ran.stderr.decode("utf-8", "replace")
    if ran.returncode == 2 and "as it is written; give --to-utf8" in said:
        return None
    if ran.returncode != 0:
        raise AssertionError(f"kestrova --codepage {page} --schema exited with {ran.returncode}: "
                             f"{said.strip()!r}")
    with open(script, encoding="latin-1") as file:
        text = file.read()
    found = re.search(r"SET client_encoding TO '([^']+)'|SET NAMES (\S+);", text)
    return found.group(1) or found.group(2)


def read_by_postgresql(database, found, name):
    """What PostgreSQL reads each of `found` as under client encoding `name`: the text, or
    None where it refuses the bytes."""
    values = ",\n".join(f"({k}, decode('{data.hex()}', 'hex'))" for k, (data, _) in
                        enumerate(found))
    printed = database.query(
        "CREATE FUNCTION pg_temp.kestrova_read(b bytea, e text) RETURNS text AS $$\n"
        "BEGIN RETURN convert_from(b, e); EXCEPTION WHEN others THEN RETURN NULL; END\n"
        "$$ LANGUAGE plpgsql;\n"
        "SELECT k, coalesce(encode(convert_to(pg_temp.kestrova_read(b, '" + name + "'), "
        "'UTF8'), 'hex'), '-') FROM (VALUES " + values + ") AS v(k, b) ORDER BY k;\n")
    read = {}
    for line in printed.decode("utf-8").splitlines():
        k, text = line.split("|")
        read[int(k)] = None if text == "-" else bytes.fromhex(text).decode("utf-8")
    return read


def read_by_mariadb(database, found, name, folder):
    """The same for MariaDB's character set `name`; None where LOAD DATA warns."""
    path = os.path.join(folder, "page.txt")
    with open(path, "wb") as file:
        for k, (data, _) in enumerate(found):
            file.write(str(k).encode() + b"\t" + data + b"\n")
    printed = database.query(
        "SET SESSION max_error_count = 65535;\n"
        "DROP TABLE IF EXISTS kestrova_page;\n"
        f"CREATE TABLE kestrova_page (k INT, b TEXT) DEFAULT CHARSET={name};\n"
        f"LOAD DATA LOCAL INFILE '{path}' INTO TABLE kestrova_page CHARACTER SET {name}\n"
        "  FIELDS TERMINATED BY '\\t' ENCLOSED BY '' ESCAPED BY '' LINES TERMINATED BY '\\n';\n"
        "SHOW WARNINGS;\n"
        "SELECT CONCAT('read ', k, ' ', HEX(CONVERT(b USING utf8mb4))) FROM kestrova_page;\n"
        "DROP TABLE kestrova_page;\n")
    read = {}
    warned = set()
    for line in printed.splitlines():
        if line.startswith("read "):
            _, k, text = line.split(" ")
            read[int(k)] = bytes.fromhex(text).decode("utf-8", "replace")
        elif " at row " in line:
            warned.add(int(line.rsplit(" at row ", 1)[1].split()[0]) - 1)
    for k in warned:
        read[k] = None
    return read


def page_fault(database, kestrova, folder, page):
    """The name kestrova gives the page's text (None where it refuses the page), and what the
    load under that name changes (None for nothing)."""
    name = named_encoding(database, kestrova, folder, page)
    if name is None:
        return None, None
    found = characters(page)
    if not found:  # US-ASCII: nothing beyond ASCII to keep
        return name, None
    if database.dialect == schema_load.POSTGRESQL:
        read = read_by_postgresql(database, found, name)
    else:
        read = read_by_mariadb(database, found, name, folder)
    changed = [f"{data.hex()} ({want!r} read as {read[k]!r})"
               for k, (data, want) in enumerate(found)
               if k not in read or (read[k] is not None and read[k] != want)]
    if changed:
        return name, (f"{name} reads {len(changed)} of {len(found)} characters as others: "
                      + ", ".join(changed[:6]))
    return name, None


def run_pages(database, kestrova, folder):
    """Checks every page of CODECS for the database; returns how many failed."""
    place = os.path.join(folder, "pages")
    os.makedirs(place, exist_ok=True)
    failures = 0
    for page in CODECS:
        name = None
        try:
            name, fault = page_fault(database, kestrova, place, page)
        except (subprocess.SubprocessError, AssertionError) as error:
            fault = str(error)
        if fault:
            failures += 1
            print(f"FAILED: --schema: code page {page}'s characters: {fault}")
        else:
            print(f"ok: --schema: code page {page}'s characters "
                  f"({name + ' keeps them' if name else 'refused: no name keeps them'})")
    return failures
