#!/usr/bin/python3
"""Writes the screening sheet described by a JSON file with python3-xlsxwriter,
the same layout and formats as our export, and prints the median milliseconds.

xlsxwriter_peer.py TABLE.json OUT.xlsx RUNS
"""
import json
import statistics
import sys
import time

import xlsxwriter

NBSP = "\u00a0"


def write(table, path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet(table["sheetName"])
    base = {"font_name": "Tahoma", "align": "center", "valign": "vcenter"}
    title = book.add_format(dict(base, font_size=13, font_color="#FF0000", pattern=1, bg_color="#FFFACD"))
    credit = book.add_format(dict(base, font_size=11, font_color="#FF0000", pattern=1, bg_color="#FFFACD"))
    header = book.add_format(dict(base, font_size=9, font_color="#000000", pattern=1, bg_color="#D3D3D3", border=1))
    data = book.add_format(dict(base, font_size=9, font_color="#000000", pattern=1, bg_color="#FFFFFF", border=1))
    note = book.add_format(dict(base, font_size=8, font_color="#FF0000", pattern=1, bg_color="#FFFACD",
                                align="right", text_wrap=True))
    last = len(table["headers"]) - 1
    sheet.merge_range(0, 0, 0, last, table["title"], title)
    sheet.merge_range(1, 0, 1, last, table["credit"], credit)
    sheet.set_row(0, 25)
    sheet.set_row(1, 25)
    for c, text in enumerate(table["headers"]):
        sheet.write_string(2, c, text, header)
    sheet.set_row(2, 15)
    for c, width in enumerate(table["widths"]):
        sheet.set_column(c, c, width / 256.0 - 5.0 / 7.0)
    r = 3
    for values in table["rows"]:
        for c, v in enumerate(values):
            if isinstance(v, (int, float)):
                sheet.write_number(r, c, v, data)
            elif v == NBSP:
                sheet.write_string(r, c, "*", data)
            elif v:
                sheet.write_string(r, c, v, data)
            else:
                sheet.write_blank(r, c, None, data)
        sheet.set_row(r, 15)
        r += 1
    text = table["note"].replace("\r", "\n")
    sheet.merge_range(r, 0, r, last, text, note)
    sheet.set_row(r, 90)
    sheet.right_to_left()
    sheet.hide_gridlines(2)
    sheet.hide_zero()
    sheet.hide_row_col_headers()
    book.close()


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        table = json.load(f)
    times = []
    for _ in range(int(argv[3])):
        start = time.perf_counter()
        write(table, argv[2])
        times.append((time.perf_counter() - start) * 1000.0)
    print("%.3f" % statistics.median(times))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
