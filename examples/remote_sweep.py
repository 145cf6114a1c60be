#!/usr/bin/python3
"""Makes one sweep on a Rodedu program served with --remote and saves the trace as CSV.

    rodedu --remote 5025 &
    examples/remote_sweep.py --port 5025 --center 100e6 --span 20e6 --points 1000 --csv sweep.csv

Needs pyvisa with its pure-Python backend (Debian: python3-pyvisa python3-pyvisa-py).
"""
import argparse
import csv

import pyvisa


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5025)
    parser.add_argument("--center", type=float, default=100e6, help="Hz")
    parser.add_argument("--span", type=float, default=20e6, help="Hz")
    parser.add_argument("--points", type=int, default=1000)
    parser.add_argument("--csv", default="sweep.csv")
    args = parser.parse_args()

    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource("TCPIP::%s::%d::SOCKET" % (args.host, args.port))
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = 60000  # ms; a sweep of many points at a narrow RBW takes a while

    print(inst.query("*IDN?"))
    inst.write("*CLS")
    inst.write(":FREQ:CENT %d;SPAN %d" % (args.center, args.span))
    inst.write(":SWE:POIN %d" % args.points)
    inst.query(":INIT;*OPC?")  # answers once the sweep has ended
    error = inst.query(":SYST:ERR?")
    if not error.startswith("0,"):
        raise SystemExit("the analyzer refused: " + error)

    inst.write(":FORM REAL,32;:FORM:BORD NORM")
    levels = inst.query_binary_values(":TRAC?", datatype="f", is_big_endian=True)
    inst.write(":FORM ASC")
    hz = inst.query_ascii_values(":TRAC:X?", converter="d")

    with open(args.csv, "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(["Hz", "dB"])
        for x, y in zip(hz, levels):
            out.writerow(["%d" % x, "%.3f" % y])
    print("%d points written to %s" % (len(levels), args.csv))

    for n in range(1, int(inst.query(":CALC:MARK:COUN?")) + 1):
        x = float(inst.query(":CALC:MARK%d:X?" % n))
        y = float(inst.query(":CALC:MARK%d:Y?" % n))
        print("Marker %d: %.6f MHz  %.2f dB" % (n, x / 1e6, y))
    inst.close()
    rm.close()


if __name__ == "__main__":
    main()
