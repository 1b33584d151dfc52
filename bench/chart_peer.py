"""The chart benchmark's peer: matplotlib (Agg) draws the benchmark's chart
to a PNG of 640 x 400 pixels: a bar chart of 12 categories by 4 series with
title, axis title and legend below, or a pie of 12 slices with its legend.
The data are the benchmark's. One drawing warms the fonts up; the second,
from the figure to the written file, is timed.

Usage: chart_peer.py bar|pie OUT.png
Prints: seconds"""
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PALETTE = ["#00b2f3", "#00b977", "#4f00c1", "#ffae1f", "#ac0072", "#bc76ff", "#ccd800", "#ff40aa", "#227cfe",
           "#00d191"]
MONTHS = ["JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"]
SERIES = ["S1", "S2", "S3", "S4"]


def value(category, series):
    return 100 + (category * 37 + series * 53) % 400


def bar(out):
    fig, ax = plt.subplots(figsize=(6.4, 4.0), dpi=100)
    width = 0.7 / len(SERIES)
    for s, name in enumerate(SERIES):
        xs = [k - 0.35 + width * (s + 0.5) for k in range(len(MONTHS))]
        ax.bar(xs, [value(k, s) for k in range(len(MONTHS))], width, color=PALETTE[s], label=name)
    ax.set_xticks(range(len(MONTHS)), MONTHS, rotation=90, color="gray")
    ax.set_ylabel("VALOR", color="gray")
    ax.set_title("Gráfico de VALOR", color=PALETTE[0])
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.15), ncol=len(SERIES), frameon=False)
    fig.savefig(out)
    plt.close(fig)


def pie(out):
    fig, ax = plt.subplots(figsize=(6.4, 4.0), dpi=100)
    ax.pie([value(k, 0) for k in range(len(MONTHS))], colors=PALETTE, startangle=90, counterclock=False)
    ax.set_title("Gráfico de VALOR", color=PALETTE[0])
    ax.legend(MONTHS, loc="center left", bbox_to_anchor=(1.0, 0.5), frameon=False)
    fig.savefig(out)
    plt.close(fig)


def main():
    draw = bar if sys.argv[1] == "bar" else pie
    draw(sys.argv[2])
    start = time.perf_counter()
    draw(sys.argv[2])
    print(time.perf_counter() - start)


main()
