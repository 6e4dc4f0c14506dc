#!/usr/bin/python3
"""Prints what openpyxl finds in a workbook copy of the peer grid, as JSON:
readsnapshot.py FILE -> {"rtl", "cells": {"A1": {"value", "color"}}, "widths"}
Font colours are "RRGGBB", or null for the default; widths are in 1/256 of a
character."""
import json
import sys

import openpyxl
from openpyxl.utils import column_index_from_string


def colour(cell):
    c = cell.font.color if cell.font else None
    if c is None or c.type != "rgb" or not isinstance(c.rgb, str):
        return None
    return c.rgb[-6:].upper()


def main(path):
    book = openpyxl.load_workbook(path)
    ws = book.worksheets[0]
    cells = {}
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[cell.coordinate] = {"value": cell.value, "color": colour(cell)}
    widths = {}
    for key, dim in ws.column_dimensions.items():
        if dim.customWidth:
            for c in range(dim.min or column_index_from_string(key), (dim.max or column_index_from_string(key)) + 1):
                widths[str(c - 1)] = round(dim.width * 256)
    print(json.dumps({"rtl": bool(ws.sheet_view.rightToLeft), "cells": cells, "widths": widths}, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
