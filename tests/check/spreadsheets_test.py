#!/usr/bin/env python3
"""zakromnik-check --csv and --ods read back by others: Python's csv module
reads the CSV, and Gnumeric (ssconvert) opens the .ods. Both must give back
the goods that the tool itself prints, cell for cell.

Usage: spreadsheets_test.py PATH-OF-ZAKROMNIK-CHECK
"""
import csv
import gzip
import io
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

TOOL = None
CAPTIONS = ["Наименование", "Страна-импортёр", "Количество"]
GNM = "{http://www.gnumeric.org/v10.dtd}"
# Gnumeric's value types of a cell.
FLOAT, STRING = "40", "60"


def cp1251_letters():
    """Every byte of code page 1251 above ASCII that has a character."""
    return bytes(b for b in range(0x80, 0x100) if b != 0x98)


def record(name, country, quantity):
    return name + b"\r\n" + country + b"\r\n" + quantity + b"\r\n"


def varied_register():
    """Names with commas, quotes, runs of spaces and a tab, and every letter
    of the code page, as the register stores them (code page 1251)."""
    def cp(text):
        return text.encode("cp1251")
    goods = [
        record(cp('Чай "Индийский", высший сорт'), cp("Индия"), b"120"),
        record(cp('"'), cp("Китай"), b"0"),
        record(cp("Мёд,  липовый   (3 кг)"), cp("Австрия"), b"2147483647"),
        record(cp("Соль\tкаменная"), cp("Беларусь, Минск"), b"7"),
        record(b"x" * 32, cp("Ёмен"), b"1000000"),
    ]
    letters = cp1251_letters()
    for at in range(0, len(letters), 30):
        goods.append(record(b"A" + letters[at:at + 30], cp("Страна ") + letters[at:at + 3], b"5"))
    return b"".join(goods)


class Spreadsheets(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zakromnik-spreadsheets-")
        self.path = os.path.join(self.folder.name, "goods.txt")

    def tearDown(self):
        self.folder.cleanup()

    def run_tool(self, *arguments):
        return subprocess.run([TOOL, *arguments], capture_output=True, check=False)

    def expected_rows(self, options, register):
        """The goods as the tool prints them in UTF-8: the oracle."""
        printed = self.run_tool(*options, "--utf8", self.path)
        lines = printed.stdout.decode("utf-8").split("\r\n")[:-1]
        return [lines[i:i + 3] for i in range(0, len(lines), 3)]

    def open_in_gnumeric(self, ods):
        """The sheets of the file as Gnumeric opens it, in its own format."""
        opened = os.path.join(self.folder.name, "opened.gnumeric")
        converted = subprocess.run(["ssconvert", "--export-type=Gnumeric_XmlIO:sax", ods, opened],
                                   capture_output=True, check=False)
        self.assertEqual(converted.returncode, 0, converted.stderr)
        with gzip.open(opened) as xml:
            return ET.parse(xml).getroot().find(GNM + "Sheets").findall(GNM + "Sheet")

    def check_both(self, register, options, status):
        with open(self.path, "wb") as file:
            file.write(register)
        expected = self.expected_rows(options, register)

        made = self.run_tool(*options, "--csv", self.path)
        self.assertEqual(made.returncode, status, made.stderr)
        self.assertTrue(made.stdout.endswith(b"\r\n"))
        rows = list(csv.reader(io.StringIO(made.stdout.decode("utf-8"), newline="")))
        self.assertEqual(rows, [CAPTIONS] + expected)

        ods = os.path.join(self.folder.name, "goods.ods")
        made = self.run_tool(*options, "--ods", self.path, ods)
        self.assertEqual(made.returncode, status, made.stderr)
        self.assertEqual(made.stdout, b"")
        sheets = self.open_in_gnumeric(ods)
        self.assertEqual([sheet.find(GNM + "Name").text for sheet in sheets], ["Товары"])
        cells = {}
        for cell in sheets[0].find(GNM + "Cells"):
            cells[(int(cell.get("Row")), int(cell.get("Col")))] = (cell.get("ValueType"), cell.text or "")
        wanted = {}
        for row, texts in enumerate([CAPTIONS] + expected):
            for column, text in enumerate(texts):
                number = row > 0 and column == 2
                wanted[(row, column)] = (FLOAT if number else STRING, text)
        self.assertEqual(cells, wanted)
        return sheets[0]

    def test_a_register_reads_back_cell_for_cell(self):
        sheet = self.check_both(varied_register(), [], 0)
        self.check_header_bold_and_columns_wide(sheet)

    def test_sorted(self):
        self.check_both(varied_register(), ["--sort"], 0)

    def test_empty_register_gives_the_header_alone(self):
        self.check_both(b"", [], 0)

    def test_a_failed_load_gives_the_goods_before_it(self):
        broken = varied_register() + record(b"Tea", b"Usa", b"-1") + record(b"Rice", b"Usa", b"1")
        self.check_both(broken, ["--sort"], 1)

    def test_the_rest_after_a_byte_26_is_left_out(self):
        self.check_both(varied_register() + b"\x1a" + record(b"Tea", b"Usa", b"1"), [], 1)

    def check_header_bold_and_columns_wide(self, sheet):
        """The header row bold, the rest not; each column at least as wide
        as its longest text takes in the default 10-point font, a quarter
        centimetre (7 points) a character at most."""
        for region in sheet.find(GNM + "Styles"):
            font = region.find(GNM + "Style").find(GNM + "Font")
            top, bottom = int(region.get("startRow")), int(region.get("endRow"))
            left = int(region.get("startCol"))
            if left > 2:
                continue
            if top == 0:
                self.assertEqual(bottom, 0)
                self.assertEqual(font.get("Bold"), "1")
            else:
                self.assertEqual(font.get("Bold"), "0")
        widths = {int(c.get("No")): float(c.get("Unit")) for c in sheet.find(GNM + "Cols")}
        longest = [32, len("Беларусь, Минск"), len("Количество")]
        for column, characters in enumerate(longest):
            self.assertGreaterEqual(widths[column], characters * 7.0, column)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
