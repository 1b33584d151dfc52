"""The matrix benchmark's peer: pandas' pivot_table of rows (UF, CIDADE) by
columns MES over the sum of VALOR, without margins (the matrix shows no
totals), on the first N seeded rows of scripts/bench-cube-peers' generator.
Making the rows is not timed.

Usage: matrix_peer.py N
Prints: seconds"""
import importlib.machinery
import os
import sys
import time

PEERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "bench-cube-peers")
peers = importlib.machinery.SourceFileLoader("bench_cube_peers", PEERS).load_module()
peers.ROWS = int(sys.argv[1])
frame = peers.seeded_rows()
start = time.perf_counter()
frame.pivot_table(index=["UF", "CIDADE"], columns="MES", values="VALOR", aggfunc="sum")
print(time.perf_counter() - start)
