#!/usr/bin/python3
"""Talks to a remote-control server with pyvisa (pure-Python backend) as a real client would.

    scpi_table_test.py [--suite table|example] [--example PATH] -- COMMAND [ARGS...]

COMMAND starts the server; it must print the TCP port it serves on as a line of digits alone on
stdout (remote_test_host does; so does `rodedu --headless --port PTY --remote 0`). The server is
killed at the end. Exit code 0 when every check passed.
"""
import argparse
import csv
import os
import random
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

import pyvisa

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, flush=True)
    return condition


def start_server(command):
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
    port = []

    def read():
        for line in proc.stdout:
            if re.fullmatch(r"\d+", line.strip()):
                port.append(int(line))
                break
        # Keep draining so the server never blocks on a full pipe.
        for _ in proc.stdout:
            pass

    threading.Thread(target=read, daemon=True).start()
    deadline = time.monotonic() + 60
    while not port and time.monotonic() < deadline and proc.poll() is None:
        time.sleep(0.02)
    if not port:
        proc.kill()
        sys.exit("the server printed no port: %s" % " ".join(command))
    return proc, port[0]


def open_instrument(rm, port):
    inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % port)
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = 30000
    return inst


NUMBER = r"-?\d+(\.\d+)?"
# (line, answer, error): answer None for a line without an answer, a string to match whole, or a
# compiled pattern; error is the code :SYSTem:ERRor? must give first afterwards.
TABLE = [
    ("*CLS", None, 0),
    ("*IDN?", re.compile(r"Zoraruva,Rodedu,0,\S+"), 0),
    (":ABORt", None, 0),
    (":FREQuency:CENTer 100 MHz", None, 0),
    (":FREQ:CENT?", "100000000", 0),
    (":freq:span 20e6", None, 0),
    (":FREQ:SPAN?", "20000000", 0),
    # The virtual analyzer has a carrier at 88 MHz in this range, so the sweep below has a marker.
    (":FREQ:STAR 80MHZ;STOP 110MHZ", None, 0),
    (":FREQ:CENT?;SPAN?", "95000000;30000000", 0),
    (":SENSe:FREQuency:STARt?;:FREQ:STOP?", "80000000;110000000", 0),
    (":FREQ:SPAN 2 GHz", None, -222),
    (":FREQ:SPAN?", "30000000", 0),
    (":FREQ:CENT 5 dB", None, -131),
    (":SWEep:POINts 1000", None, 0),
    (":SWE:POIN?", "1000", 0),
    (":SWE:POIN -5", None, -222),
    (":BANDwidth 30 kHz", None, 0),
    (":BAND?", "30000", 0),
    (":BAND:RES 100000;:BAND?", "100000", 0),
    (":BAND 50kHz", None, -224),
    (":BAND AUTO;:BAND?", "AUTO", 0),
    (":INPut:ATTenuation 10", None, 0),
    (":INP:ATT?", "10", 0),
    (":INP:ATT 40", None, -222),
    (":INP:ATT AUTO;ATT?", "AUTO", 0),
    (":TRACe:MODE MAXHold;MODE?", "MAXH", 0),
    (":AVERage:COUNt 8;COUNt?", "8", 0),
    (":TRAC:MODE AVER;MODE?", "AVER", 0),
    (":AVER:COUN?", "8", 0),
    (":AVER:COUN 5", None, -224),
    (":TRAC:MODE WRIT;MODE?", "WRIT", 0),
    (":CALCulate:MARKer:COUNt 4", None, 0),
    (":CALC:MEASurement MINMax;MEAS?", "MINM", 0),
    (":FORMat?", "ASC", 0),
    (":FORM:BORD?", "NORM", 0),
    (":INIT:CONT?", "0", 0),
    (":INIT;*OPC?", "1", 0),
    (":CALC:MARK:COUN?", re.compile(r"[1-4]"), 0),
    (":CALC:MARK1:X?", re.compile(r"\d+"), 0),
    (":CALC:MARK1:Y?", re.compile(NUMBER), 0),
    (":CALC:MEAS:RES?", re.compile(r'"Min=.*dB, Max=.*dB, Range=.*dB"'), 0),
    (":CALC:MEAS CPOWer;MEAS?", "CPOW", 0),
    (":INIT;*OPC?", "1", 0),
    (":CALC:MEAS:RES?", re.compile(NUMBER), 0),
    (":CALC:MEAS OBWidth;MEAS?", "OBW", 0),
    (":INIT;*OPC?", "1", 0),
    (":CALC:MEAS:RES?", re.compile(r"\d+,\d+,\d+"), 0),
    (":CALC:MEAS ACPR;MEAS?", "ACPR", 0),
    (":INIT;*OPC?", "1", 0),
    # A channel without points answers the SCPI not-a-number.
    (":CALC:MEAS:RES?", re.compile(",".join([rf"(?:{NUMBER}|9\.91E\+37)"] * 5)), 0),
    (":CALC:MEAS OFF;MEAS?", "OFF", 0),
    (":CALC:MARK60:X?", None, -114),
    (":NOPE", None, -113),
    (":FREQ:CENT 1 2", None, -102),
    ("*IDN?;:NOPE;*OPC?", re.compile(r"Zoraruva,Rodedu,0,\S+;1"), -113),
    (":SYST:ERR?", '0,"No error"', 0),
]


def error_code(inst):
    answer = inst.query(":SYST:ERR?")
    inst.query("*CLS;*OPC?")
    return int(answer.split(",")[0])


def run_table(inst):
    for line, answer, error in TABLE:
        if answer is None:
            inst.write(line)
        else:
            got = inst.query(line)
            ok = got == answer if isinstance(answer, str) else answer.fullmatch(got)
            check(ok, "%r answered %r" % (line, got))
        code = error_code(inst)
        check(code == error, "%r left error %d, not %d" % (line, code, error))


def run_traces(inst):
    # The new point count shows only in a trace that a finished sweep made, so *OPC? must
    # have waited for that sweep's end.
    inst.write(":SWE:POIN 500")
    check(inst.query(":INIT;*OPC?") == "1", "*OPC? after :INIT")
    inst.write(":FORM ASC")
    ascii_levels = inst.query_ascii_values(":TRAC?")
    check(len(ascii_levels) == 500, "the trace after :INIT;*OPC? has %d points" % len(ascii_levels))
    hz = inst.query_ascii_values(":TRAC:X?", converter="d")
    check(len(hz) == 500 and hz == sorted(hz), ":TRAC:X? gives 500 rising frequencies")
    stored = inst.query_ascii_values(":TRAC? TRACE2")
    check(len(stored) == 500, ":TRAC? TRACE2 has the live trace's length")
    for fmt, datatype, width, tolerance in (("REAL,32", "f", 4, 1e-3), ("REAL,64", "d", 8, 1e-3)):
        for order, big in (("NORM", True), ("SWAP", False)):
            inst.write(":FORM %s;:FORM:BORD %s" % (fmt, order))
            levels = inst.query_binary_values(":TRAC?", datatype=datatype, is_big_endian=big)
            check(len(levels) == 500 and all(abs(a - b) <= tolerance for a, b in zip(levels, ascii_levels)),
                  ":TRAC? as %s %s matches the ASCII answer" % (fmt, order))
            x = inst.query_binary_values(":TRAC:X?", datatype=datatype, is_big_endian=big)
            check(len(x) == 500 and all(abs(a - b) <= max(1.0, b * 1e-7) for a, b in zip(x, hz)),
                  ":TRAC:X? as %s %s matches the ASCII answer" % (fmt, order))
    inst.write(":FORM ASC;:FORM:BORD NORM")
    png = inst.query_binary_values(":HCOP:SDUM:DATA?", datatype="B", container=bytes)
    check(png.startswith(b"\x89PNG\r\n\x1a\n"), ":HCOP:SDUM:DATA? is a PNG")
    check(error_code(inst) == 0, "no error after the traces")


def raw(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    return s


def read_line(s):
    data = b""
    while not data.endswith(b"\n"):
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def closed_by_server(s):
    try:
        while True:
            if not s.recv(65536):
                return True
    except (ConnectionResetError, socket.timeout):
        return False


def run_clients(rm, port, first):
    idn = first.query("*IDN?")
    others = [open_instrument(rm, port) for _ in range(7)]
    for i, inst in enumerate(others):
        check(inst.query("*IDN?") == idn, "client %d of 8 answered" % (i + 2))
    ninth = raw(port)
    check(closed_by_server(ninth), "the ninth client is refused")
    # Each client has its own error queue and format.
    others[0].write(":NOPE;:FORM REAL")
    check(others[1].query(":SYST:ERR?") == '0,"No error"', "error queues are per client")
    check(others[1].query(":FORM?") == "ASC", "formats are per client")
    check(others[0].query(":SYST:ERR?").startswith("-113,"), "the error stays with its client")
    for inst in others:
        inst.close()


def run_abuse(port, inst):
    idn = inst.query("*IDN?")
    rng = random.Random(7)
    # Binary garbage in lines under the limit.
    garbage = raw(port)
    blob = bytearray(rng.getrandbits(8) for _ in range(200000))
    for i in range(3000, len(blob), 3000):
        blob[i] = 10
    garbage.sendall(bytes(blob) + b"\n:SYST:ERR?\n")
    # A flood of queries, not read until the end.
    flood = raw(port)
    flood.sendall(b"*IDN?\n" * 5000)
    for _ in range(5):
        check(inst.query("*IDN?") == idn, "a bystander is served during garbage and flood")
    data = b""
    while data.count(b"\n") < 5000:
        chunk = flood.recv(1 << 20)
        if not chunk:
            break
        data += chunk
    check(data.count(idn.encode() + b"\n") == 5000, "the flood is answered line for line")
    flood.close()
    answer = read_line(garbage)
    check(answer.startswith(b"-10"), "garbage costs its sender syntax errors (%r)" % answer[:40])
    garbage.close()
    # Over-long line: -102, then the server hangs up.
    long_line = raw(port)
    long_line.sendall(b"A" * (64 * 1024 + 100))
    check(read_line(long_line).startswith(b"-102,"), "an over-long line gives -102")
    check(closed_by_server(long_line), "and the client is disconnected")
    # Disconnect in the middle of an answer.
    for _ in range(3):
        leaver = raw(port)
        leaver.sendall(b":TRAC?;:TRAC:X?;:TRAC?\n:TRAC?\n")
        leaver.recv(100)
        leaver.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        leaver.close()
    check(inst.query("*IDN?") == idn, "a client leaving mid-answer harms nobody")
    check(inst.query(":INIT;*OPC?") == "1", "the sweep goes on")


def run_example(port, example):
    with tempfile.TemporaryDirectory(prefix="remote_sweep_") as tmp:
        out = os.path.join(tmp, "sweep.csv")
        done = subprocess.run([sys.executable, example, "--port", str(port), "--center", "100e6",
                               "--span", "50e6", "--points", "400", "--csv", out],
                              capture_output=True, text=True, timeout=120)
        check(done.returncode == 0, "the example ran (%s)" % done.stderr.strip())
        print(done.stdout, end="")
        check("Marker 1:" in done.stdout, "the example printed the markers")
        with open(out, newline="") as f:
            rows = list(csv.reader(f))
        check(rows[0] == ["Hz", "dB"], "the CSV has its header")
        check(len(rows) == 401, "the CSV has one row per point (%d)" % (len(rows) - 1))
        hz = [float(r[0]) for r in rows[1:]]
        check(abs(hz[0] - 75e6) <= 1 and abs(hz[-1] - 125e6) <= 130e3, "the CSV spans the range asked for")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--suite", choices=("table", "example"), default="table")
    parser.add_argument("--example", default=None)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    proc, port = start_server(args.command)
    try:
        rm = pyvisa.ResourceManager("@py")
        if args.suite == "example":
            run_example(port, args.example)
        else:
            inst = open_instrument(rm, port)
            run_table(inst)
            run_traces(inst)
            run_clients(rm, port, inst)
            run_abuse(port, inst)
            inst.close()
        rm.close()
    finally:
        proc.kill()
        proc.wait()
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
