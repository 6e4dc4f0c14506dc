#!/usr/bin/python3
"""Prints what a reader we did not write finds in a workbook, as JSON:
readsheet.py FILE -> {"rtl", "merges", "heights", "widths", "cells": {"A1": value}}
openpyxl reads .xlsx, xlrd reads .xls; cells are named A1-style, widths are in
1/256 of a character, heights in twips."""
import json
import sys


def name(row, col):
    letters = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        letters = chr(65 + rem) + letters
    return "%s%d" % (letters, row + 1)


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)
    cells = {}
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER):
                cells[name(r, c)] = cell.value
    return {
        "rtl": bool(sh.columns_from_right_to_left),
        "merges": sorted("%s:%s" % (name(a, c), name(b - 1, d - 1)) for a, b, c, d in sh.merged_cells),
        "heights": {str(r): i.height for r, i in sh.rowinfo_map.items()},
        "widths": {str(c): i.width for c, i in sh.colinfo_map.items()},
        "cells": cells,
    }


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    book = openpyxl.load_workbook(path)
    ws = book.worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = float(cell.value) if isinstance(cell.value, (int, float)) else cell.value
    widths = {}
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth:
            for c in range(dim.min or column_index_from_string(key), (dim.max or column_index_from_string(key)) + 1):
                widths[str(c - 1)] = round(dim.width * 256)
    return {
        "rtl": bool(ws.sheet_view.rightToLeft),
        "merges": sorted(str(m) for m in ws.merged_cells.ranges),
        "heights": {str(r - 1): round(d.height * 20) for r, d in ws.row_dimensions.items() if d.height},
        "widths": widths,
        "cells": cells,
    }


path = sys.argv[1]
print(json.dumps(read_xls(path) if path.lower().endswith(".xls") else read_xlsx(path), ensure_ascii=False))
