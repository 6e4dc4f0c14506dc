#!/usr/bin/python3
"""Prints the cells of the first sheet of a workbook as JSON, read with openpyxl
(.xlsx) or xlrd (.xls): {"cells": {"A1": value, ...}, "merges": ["A1:K1"], "rtl": bool,
"widths": {"A": 1280}, "fills": {"A1": "RRGGBB"}}. Empty cells are left out; widths
are those set on the columns, in 1/256 of a character (the stored width, padding
included)."""
import json
import sys


def col_name(col):
    name = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    ws = openpyxl.load_workbook(path).worksheets[0]
    cells, fills, widths = {}, {}, {}
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth:
            first = dim.min or column_index_from_string(key)
            last = dim.max or column_index_from_string(key)
            for c in range(first, last + 1):
                widths[col_name(c - 1)] = round(dim.width * 256)
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None and c.value != "":
                cells[c.coordinate] = c.value
                if c.fill is not None and c.fill.fill_type == "solid":
                    fills[c.coordinate] = str(c.fill.fgColor.rgb)[-6:]
    return {"cells": cells, "fills": fills, "widths": widths,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "rtl": bool(ws.sheet_view.rightToLeft)}


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sh = book.sheet_by_index(0)
    cells, fills = {}, {}
    for r in range(sh.nrows):
        for c in range(sh.row_len(r)):
            cell = sh.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_NUMBER) and cell.value != "":
                name = "%s%d" % (col_name(c), r + 1)
                cells[name] = cell.value
                bg = book.xf_list[cell.xf_index].background
                rgb = book.colour_map.get(bg.pattern_colour_index)
                if bg.fill_pattern == 1 and rgb:
                    fills[name] = "%02X%02X%02X" % rgb
    merges = sorted("%s%d:%s%d" % (col_name(c1), r1 + 1, col_name(c2 - 1), r2)
                    for r1, r2, c1, c2 in sh.merged_cells)
    widths = {col_name(c): info.width for c, info in sh.colinfo_map.items()}
    return {"cells": cells, "fills": fills, "widths": widths, "merges": merges,
            "rtl": bool(sh.columns_from_right_to_left)}


if __name__ == "__main__":
    path = sys.argv[1]
    data = read_xls(path) if path.lower().endswith(".xls") else read_xlsx(path)
    json.dump(data, sys.stdout, ensure_ascii=False)
