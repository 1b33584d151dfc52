"""The sales table benchmark's peer: the rows of the sales-by-state report
(state, customer, date, product, quantity, value; sorted) laid out with
ReportLab on A4 inside 10 mm margins at 8 points, one Table per customer
with its header row, data rows and total row, each split across pages with
its header repeated. Only the layout loop is timed.

Usage: sales_report_layout.py ROWSFILE
ROWSFILE: one row per line, cells separated by " | " (as kuvhost script
prints them, after its heading and rule).
Prints: pages seconds rows"""
import collections
import sys
import time

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.platypus import Table, TableStyle

from reportlab_pages import lay_out

STYLE = TableStyle([
    ("FONT", (0, 0), (-1, -1), "Helvetica", 8),
    ("FONT", (0, 0), (-1, 0), "Helvetica-Bold", 8),
    ("FONT", (0, -1), (-1, -1), "Helvetica-Bold", 8),
    ("ALIGN", (2, 0), (-1, -1), "RIGHT"),
    ("GRID", (0, 0), (-1, -1), 0.25, colors.grey),
    ("TOPPADDING", (0, 0), (-1, -1), 1),
    ("BOTTOMPADDING", (0, 0), (-1, -1), 1),
])


def read_groups(path):
    groups = collections.OrderedDict()
    with open(path, encoding="utf-8") as rows:
        for number, line in enumerate(rows):
            if number < 2:  # the heading and its rule
                continue
            cells = [cell.strip() for cell in line.rstrip("\n").split(" | ")]
            if len(cells) != 6:
                continue
            state, customer, date, product, quantity, value = cells
            groups.setdefault((state, customer), []).append(
                [date, product, int(float(quantity)), float(value)])
    return groups


def tables(groups):
    width = (A4[0] - 20 * mm)
    widths = [width * share for share in (0.15, 0.45, 0.15, 0.25)]
    for (state, customer), rows in groups.items():
        data = [[state + " - " + customer, "Produto", "Quantidade", "Valor"]]
        data += [[date, product, f"{quantity:,}", f"{value:,.2f}"] for date, product, quantity, value in rows]
        data.append(["Total", "", f"{sum(r[2] for r in rows):,}", f"{sum(r[3] for r in rows):,.2f}"])
        yield Table(data, colWidths=widths, repeatRows=1, style=STYLE)


def main():
    groups = read_groups(sys.argv[1])
    width, height = A4[0] - 20 * mm, A4[1] - 20 * mm
    start = time.perf_counter()
    pages = lay_out(list(tables(groups)), width, height)
    seconds = time.perf_counter() - start
    print(pages, seconds, sum(len(rows) for rows in groups.values()))


if __name__ == "__main__":
    main()
