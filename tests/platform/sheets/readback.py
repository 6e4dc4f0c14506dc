#!/usr/bin/python3
"""Reads a workbook with a reader we did not write and prints what it found as JSON.

readback.py xlsx|xls FILE   -> sheets, cells, formats, merges, widths, heights, view
readback.py stream FILE     -> size and SHA-256 of the compound file's "Workbook" stream

Colours are "RRGGBB" or "auto"; widths are in 1/256 of a character, heights in
twips, cells are named A1-style. Both formats give the same shape, so that a test
compares one with the other and with what it wrote.
"""
import hashlib
import json
import sys


def col_name(col):
    name = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def cell_name(row, col):
    return "%s%d" % (col_name(col), row + 1)


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True, ragged_rows=True)

    def colour(index):
        rgb = book.colour_map.get(index)
        return "auto" if rgb is None else "%02X%02X%02X" % rgb

    def font_colour(index):
        return "auto" if index == 0x7FFF else colour(index)

    hor = {0: "general", 1: "left", 2: "center", 3: "right"}
    ver = {0: "top", 1: "center", 2: "bottom"}
    line = {0: None, 1: "thin"}

    def fmt(xf_index):
        xf = book.xf_list[xf_index]
        font = book.font_list[xf.font_index]
        bg = xf.background
        b = xf.border
        borders = {}
        for side in ("left", "right", "top", "bottom"):
            style = line.get(getattr(b, side + "_line_style"), "other")
            if style:
                borders[side] = {"style": style, "colour": colour(getattr(b, side + "_colour_index"))}
        return {
            "font": {"name": font.name, "size": font.height / 20.0, "bold": font.weight >= 700,
                     "colour": font_colour(font.colour_index)},
            "fill": colour(bg.pattern_colour_index) if bg.fill_pattern == 1 else None,
            "borders": borders,
            "halign": hor.get(xf.alignment.hor_align, "other"),
            "valign": ver.get(xf.alignment.vert_align, "other"),
            "wrap": bool(xf.alignment.text_wrapped),
        }

    sheets = []
    for sh in book.sheets():
        cells = {}
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                kind = {xlrd.XL_CELL_TEXT: "s", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_BLANK: "b"}.get(cell.ctype, "?")
                cells[cell_name(r, c)] = {"t": kind, "v": cell.value if kind != "b" else None,
                                          "fmt": fmt(cell.xf_index)}
        sheets.append({
            "name": sh.name,
            "rtl": bool(sh.columns_from_right_to_left),
            "gridlines": bool(sh.show_grid_lines),
            "headings": bool(sh.show_sheet_headers),
            "zeros": bool(sh.show_zero_values),
            "merges": sorted("%s:%s" % (cell_name(rlo, clo), cell_name(rhi - 1, chi - 1))
                             for rlo, rhi, clo, chi in sh.merged_cells),
            "widths": {str(c): info.width for c, info in sh.colinfo_map.items()},
            "heights": {str(r): info.height for r, info in sh.rowinfo_map.items() if info.height_mismatch},
            "cells": cells,
        })
    return {"sheets": sheets}


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import column_index_from_string
    book = openpyxl.load_workbook(path)

    def colour(c):
        if c is None or c.type != "rgb" or not isinstance(c.rgb, str):
            return "auto"
        return c.rgb[-6:].upper()

    def fmt(cell):
        f = cell.font
        borders = {}
        for side in ("left", "right", "top", "bottom"):
            s = getattr(cell.border, side)
            if s is not None and s.style:
                c = s.color
                auto = c is None or (c.type == "indexed" and c.indexed == 64)
                borders[side] = {"style": s.style, "colour": "auto" if auto else colour(c)}
        fill = cell.fill
        return {
            "font": {"name": f.name, "size": float(f.sz), "bold": bool(f.b), "colour": colour(f.color)},
            "fill": colour(fill.fgColor) if fill.fill_type == "solid" else None,
            "borders": borders,
            "halign": cell.alignment.horizontal or "general",
            "valign": cell.alignment.vertical or "bottom",
            "wrap": bool(cell.alignment.wrap_text),
        }

    sheets = []
    for ws in book.worksheets:
        cells = {}
        # The stored cells only: a sheet with one cell far down is not walked row by row.
        for _, cell in sorted(ws._cells.items()):
            if cell.value is None and not cell.has_style:
                continue
            if cell.value is None:
                kind = "b"
            elif isinstance(cell.value, str):
                kind = "s"
            elif isinstance(cell.value, (int, float)):
                kind = "n"
            else:
                kind = "?"
            value = float(cell.value) if kind == "n" else cell.value
            cells[cell.coordinate] = {"t": kind, "v": value, "fmt": fmt(cell)}
        view = ws.sheet_view
        widths = {}
        for key, dim in ws.column_dimensions.items():
            if dim.customWidth:
                for c in range(dim.min or column_index_from_string(key), (dim.max or column_index_from_string(key)) + 1):
                    widths[str(c - 1)] = round(dim.width * 256)
        heights = {str(r - 1): round(dim.height * 20) for r, dim in ws.row_dimensions.items()
                   if dim.customHeight and dim.height is not None}
        sheets.append({
            "name": ws.title,
            "rtl": bool(view.rightToLeft),
            "gridlines": view.showGridLines is not False,
            "headings": view.showRowColHeaders is not False,
            "zeros": view.showZeros is not False,
            "merges": sorted(str(r) if ":" in str(r) else "%s:%s" % (r, r) for r in ws.merged_cells.ranges),
            "widths": widths,
            "heights": heights,
            "cells": cells,
        })
    return {"sheets": sheets}


def read_stream(path):
    from xlrd import compdoc
    with open(path, "rb") as f:
        data = f.read()
    doc = compdoc.CompDoc(data, logfile=sys.stderr)
    stream = doc.get_named_stream("Workbook")
    return {"size": len(stream), "sha256": hashlib.sha256(stream).hexdigest()}


def main(argv):
    readers = {"xlsx": read_xlsx, "xls": read_xls, "stream": read_stream}
    if len(argv) != 3 or argv[1] not in readers:
        sys.stderr.write(__doc__)
        return 2
    out = readers[argv[1]](argv[2])
    json.dump(out, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
