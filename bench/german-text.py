#!/usr/bin/env python3
"""German text for the benchmarks: umlauts, €, „…“, LF and CR LF lines, of about MIB MiB.

Usage: german-text.py PATH MIB
"""
import sys

LINES = [
    "Grüße aus Köln, Ärger über Öl – ein ganz gewöhnlicher Brief, Zeile %d\n",
    "„Das kostet 12,50 €“, sagte die Verkäuferin … und lächelte (Zeile %d)\r\n",
    "Straße, Maß und Fuß: %d Wörter, die ß enthalten\n",
]

with open(sys.argv[1], "w", encoding="utf-8", newline="") as f:
    size, i, target = 0, 0, int(sys.argv[2]) << 20
    while size < target:
        s = LINES[i % 3] % i
        f.write(s)
        size += len(s.encode("utf-8"))
        i += 1
