"""The page layout benchmark's peer: the same paragraphs laid out with
ReportLab on A4 inside 10 mm margins at 8 points, each paragraph wrapped
and split across pages. Only the layout loop is timed.

Usage: doc_render_layout.py TEXTFILE PARAGRAPHS
Prints: pages seconds words"""
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import mm
from reportlab.platypus import Paragraph

from reportlab_pages import lay_out


def main():
    text = open(sys.argv[1], encoding="cp1252").read().strip()
    count = int(sys.argv[2])
    style = ParagraphStyle("body", fontName="Helvetica", fontSize=8, leading=9.6)
    width, height = A4[0] - 20 * mm, A4[1] - 20 * mm
    start = time.perf_counter()
    pages = lay_out([Paragraph(text, style) for _ in range(count)], width, height)
    seconds = time.perf_counter() - start
    print(pages, seconds, len(text.split()) * count)


main()
