#!/usr/bin/python3
"""Makes one sweep on a Rodedu program served with --remote and saves the trace as CSV.

    rodedu --remote 5025 &
    examples/remote_sweep.py --port 5025 --center 100e6 --span 20e6 --points 1000 --csv sweep.csv

Needs pyvisa with its pure-Python backend (Debian: python3-pyvisa python3-pyvisa-py) and
rodedu_remote.py beside this script.
"""
import argparse
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rodedu_remote import Rodedu, RemoteError  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5025)
    parser.add_argument("--center", type=float, default=100e6, help="Hz")
    parser.add_argument("--span", type=float, default=20e6, help="Hz")
    parser.add_argument("--points", type=int, default=1000)
    parser.add_argument("--csv", default="sweep.csv")
    args = parser.parse_args()

    with Rodedu(args.host, args.port) as analyzer:
        print(analyzer.identify())
        analyzer.clear_status()
        analyzer.set_range(center=args.center, span=args.span)
        analyzer.set_sweep(points=args.points)
        try:
            analyzer.check()
        except RemoteError as refused:
            raise SystemExit("the analyzer refused: %s" % refused)

        analyzer.set_format("REAL,32", "NORM")
        levels = analyzer.read_trace()  # makes the sweep and answers once it has ended
        hz = analyzer.frequencies()
        analyzer.set_format("ASC")

        with open(args.csv, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(["Hz", "dB"])
            for x, y in zip(hz, levels):
                out.writerow(["%d" % x, "%.3f" % y])
        print("%d points written to %s (%.3f s sweep)" % (len(levels), args.csv, analyzer.sweep_time()))

        for n, (x, y) in enumerate(analyzer.markers(), start=1):
            print("Marker %d: %.6f MHz  %.2f dB" % (n, x / 1e6, y))


if __name__ == "__main__":
    main()
