"""The page layout benchmark's peer: the same paragraphs laid out with
ReportLab on A4 inside 10 mm margins at 8 points, each paragraph wrapped
and split across pages. Only the layout loop is timed.

Usage: doc_render_layout.py TEXTFILE PARAGRAPHS
Prints: pages seconds words"""
import collections
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.styles import ParagraphStyle
from reportlab.lib.units import mm
from reportlab.platypus import Paragraph


def main():
    text = open(sys.argv[1], encoding="cp1252").read().strip()
    count = int(sys.argv[2])
    style = ParagraphStyle("body", fontName="Helvetica", fontSize=8, leading=9.6)
    width, height = A4[0] - 20 * mm, A4[1] - 20 * mm
    start = time.perf_counter()
    queue = collections.deque(Paragraph(text, style) for _ in range(count))
    pages, room = 1, height
    while queue:
        paragraph = queue.popleft()
        _, needed = paragraph.wrap(width, room)
        if needed <= room:
            room -= needed
            continue
        parts = paragraph.split(width, room)
        if len(parts) > 1:
            parts[0].wrap(width, room)
            queue.extendleft(reversed(parts[1:]))
        else:
            queue.appendleft(paragraph)
        pages, room = pages + 1, height
    seconds = time.perf_counter() - start
    print(pages, seconds, len(text.split()) * count)


main()
