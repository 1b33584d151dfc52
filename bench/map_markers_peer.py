"""Peer of MarkersText: json.dumps of the same marker lists, timed in-process.

The lists are made as the benchmark makes its places (same cities, positions,
tooltips and values); only json.dumps is timed. Prints the seconds it took.
"""
import json
import sys
import time

CITIES = ["S\u00e3o Paulo", "Rio de Janeiro", "Recife", "Pau d'Alho", "Bel\u00e9m", "Curitiba", "Manaus", "Macei\u00f3"]


def markers(count):
    rows = []
    for i in range(count):
        city = CITIES[i % len(CITIES)]
        value = str(i % 997)
        tooltip = "<b>" + city + ",SP,Brasil</b><br><br>Vendas&nbsp; : &nbsp;" + value
        lat = -(i % 3000) / 100.0
        lng = -35.0 - (i % 2000) / 100.0
        rows.append([lat, lng, tooltip, None, int(value)])
    return rows


def main():
    rows = markers(int(sys.argv[1]))
    start = time.perf_counter()
    text = json.dumps(rows)
    seconds = time.perf_counter() - start
    assert len(text) > 0
    print(seconds)


main()
