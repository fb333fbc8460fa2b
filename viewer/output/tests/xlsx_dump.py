#!/usr/bin/env python3
"""Prints what a test needs of an .xlsx workbook's first sheet, one fact a line, fields
separated by TABs: sheet, orientation, freeze, merge, width, rowstyle and cell lines
(a date cell's value as "dd.mm.yyyy hh:mm:ss")."""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def color(c):
    if c is None:
        return "-"
    if c.type == "rgb" and c.rgb not in (None, "00000000"):
        return c.rgb[-6:]
    if c.type == "indexed" and c.indexed is not None:
        return "i%d" % c.indexed
    return "-"


def main(path):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out = ["sheet\t%s\t%d" % (ws.title, len(wb.worksheets)),
           "sheets\t%s" % ",".join(w.title for w in wb.worksheets),
           "orientation\t%s" % (ws.page_setup.orientation or "-"),
           "freeze\t%s" % (ws.freeze_panes or "-")]
    for m in sorted(ws.merged_cells.ranges, key=lambda r: (r.min_row, r.min_col)):
        out.append("merge\t%s" % m.coord)
    for key, dim in sorted(ws.column_dimensions.items()):
        if dim.width:
            # A range of columns is one entry (min..max).
            for col in range(dim.min or 1, (dim.max or dim.min or 1) + 1):
                out.append("width\t%s\t%.2f" % (get_column_letter(col), dim.width))
    for r, dim in sorted(ws.row_dimensions.items()):
        if dim.s and dim.customFormat:
            st = wb._cell_styles[dim.s]
            font = wb._fonts[st.fontId]
            fill = wb._fills[st.fillId]
            out.append("rowstyle\t%d\tb=%d\tg=%s" % (r, 1 if font.b else 0,
                                                     color(getattr(fill, "fgColor", None))))
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is None and not cell.has_style:
                continue
            v = cell.value
            if isinstance(v, datetime.datetime):
                v = v.strftime("%d.%m.%Y %H:%M:%S")
            value = "null" if v is None else json.dumps(v, ensure_ascii=False)
            out.append("cell\t%s\t%s\t%s\tb=%d\tf=%s\tg=%s\tl=%s\th=%s\tv=%s\tn=%s" % (
                cell.coordinate, cell.data_type, value, 1 if cell.font.b else 0,
                color(cell.font.color),
                color(cell.fill.fgColor) if cell.fill.fill_type == "solid" else "-",
                cell.border.left.style or "-", cell.alignment.horizontal or "-",
                cell.alignment.vertical or "-", cell.number_format))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
