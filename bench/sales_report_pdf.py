"""The sales PDF benchmark's peer: the rows of the sales-by-state report
built into a PDF by ReportLab's SimpleDocTemplate (A4, 10 mm margins, the
tables of sales_report_layout.py: 8 points, header row repeated on every
page, a total row per customer). Only the build is timed; the file is
written to memory.

Usage: sales_report_pdf.py ROWSFILE
Prints: pages seconds rows peak_kb (the process's maximum resident set)"""
import io
import resource
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.platypus import SimpleDocTemplate

from sales_report_layout import read_groups, tables


def main():
    groups = read_groups(sys.argv[1])
    out = io.BytesIO()
    doc = SimpleDocTemplate(out, pagesize=A4, leftMargin=10 * mm, rightMargin=10 * mm, topMargin=10 * mm,
                            bottomMargin=10 * mm, title="Vendas por UF")
    start = time.perf_counter()
    doc.build(list(tables(groups)))
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(doc.page, seconds, sum(len(rows) for rows in groups.values()), peak)


if __name__ == "__main__":
    main()
