#!/usr/bin/python3
"""Talks to a remote-control server with pyvisa (pure-Python backend) as a real client would.

    scpi_table_test.py [--suite table|example|lxi] [--example PATH] -- COMMAND [ARGS...]

COMMAND starts the server; it must print the TCP port it serves on as a line of digits alone on
stdout (remote_test_host does; so does `rodedu --headless --port PTY --remote 0`). The server runs
with a configuration folder of its own and is killed at the end. The table suite talks pyvisa
(partly through examples/rodedu_remote.py), the lxi suite runs the same table with `lxi scpi`, one
connection per line. Exit code 0 when every check passed.
"""
import argparse
import csv
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

import pyvisa

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples"))
from rodedu_remote import Rodedu, parse_errors  # noqa: E402

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, flush=True)
    return condition


def start_server(command, config_home):
    env = dict(os.environ, XDG_CONFIG_HOME=config_home)
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True, env=env)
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
# Short enough for lxi, which takes an answer in one read.
LEVELS_100 = re.compile(r"(-?\d+\.\d{3},){99}-?\d+\.\d{3}")
TABLE = [
    ("*CLS", None, 0),
    ("*IDN?", re.compile(r"Zoraruva,Rodedu,0,\S+"), 0),
    ("*RST", None, 0),
    ("*RST;:FREQ:CENT?;SPAN?;:SWE:POIN?;:FORM?;:FORM:BORD?;:INIT:CONT?", "150000000;300000000;300;ASC;NORM;0", 0),
    ("*TST?", "0", 0),
    ("*OPT?", "0", 0),
    ("*ESE 36;*ESE?", "36", 0),
    ("*SRE 48;*SRE?", "48", 0),
    ("*ESE 0;*SRE 0;*ESE?;*SRE?", "0;0", 0),
    ("*ESE 256", None, -222),
    ("*CLS;*OPC;*ESR?;*ESR?", "1;0", 0),
    ("*CLS;:NOPE;*ESR?;*ESR?", "32;0", -113),
    ("*CLS;:FREQ:SPAN 2 GHz;*STB?;*ESR?", "4;16", -222),
    ("*CLS;*STB?", "0", 0),
    (":SYST:VERS?", "1999.0", 0),
    (":NOPE;:SYST:ERR:COUN?", "1", -113),
    (":NOPE;:FREQ:SPAN 2 GHz;:SYST:ERR:ALL?", '-113,"Undefined header",-222,"Data out of range"', 0),
    (":SYST:ERR:ALL?", '0,"No error"', 0),
    (":STAT:OPER:ENAB 8;ENAB?", "8", 0),
    (":STAT:QUES:ENAB 512;ENAB?", "512", 0),
    (":STAT:PRES;:STAT:OPER:ENAB?;:STAT:QUES:ENAB?", "0;0", 0),
    (":STAT:OPER:COND?;:STAT:QUES:COND?", "0;0", 0),
    (":STAT:OPER?;:STAT:QUES?", re.compile(r"\d+;\d+"), 0),
    (":SYST:COMM:SER:STAT?", "CONN", 0),
    (":SYST:COMM:SER?", re.compile(r'"[^"]+"'), 0),
    (":SYST:COMM:SER:LIST?", re.compile(r'"[^"]+"(,"[^"]+")*'), 0),
    (':SYST:COMM:SER "/dev/null"', None, -224),
    (":SYST:COMM:SER /dev/null", None, -102),
    (":FREQ:CENT? MAX;CENT? MIN;CENT? DEF", "1000000000;-1000000000;150000000", 0),
    (":FREQ:SPAN? MAX;SPAN? MIN;:FREQ:STAR? DEF;:FREQ:STOP? DEF", "1000000000;0;0;300000000", 0),
    (":SWE:POIN? MAX;POIN? MIN;POIN? DEF", "100000;1;300", 0),
    (":BAND? MIN;:BAND? MAX;:BAND? DEF", "3000;600000;AUTO", 0),
    (":INP:ATT? MIN;ATT? MAX;ATT? DEF", "0;31;AUTO", 0),
    (":AVER:COUN? MIN;COUN? MAX;COUN? DEF", "2;32;4", 0),
    (":CALC:MARK:COUN? MIN;COUN? MAX;COUN? DEF", "0;50;4", 0),
    (":FREQ:CENT? BOGUS", None, -224),
    (":FREQ:SPAN MAX;SPAN?;SPAN DEF;SPAN?", "1000000000;300000000", 0),
    (":SWE:POIN MIN;POIN?;POIN DEF", "1", 0),
    (":BAND:AUTO OFF;AUTO?;:BAND?", "0;3000", 0),
    (":BAND:AUTO ON;AUTO?;:BAND?", "1;AUTO", 0),
    (":INP:ATT:AUTO OFF;AUTO?;:INP:ATT?", "0;0", 0),
    (":INP:ATT:AUTO ON;AUTO?;:INP:ATT?", "1;AUTO", 0),
    (":AVER ON;:AVER?;:TRAC:MODE?", "1;AVER", 0),
    (":AVER:STAT OFF;STAT?;:TRAC:MODE?", "0;WRIT", 0),
    (":AVER:STAT 2", None, -224),
    (':MMEM:STOR:STAT "../table.cfg"', None, -257),
    (':MMEM:STOR:STAT "/tmp/table.cfg"', None, -257),
    (':MMEM:LOAD:STAT "sub/table.cfg"', None, -257),
    (':MMEM:STOR:TRAC TRACE1,"..\\table.csv"', None, -257),
    (':MMEM:LOAD:TRAC TRACE2,"C:table.csv"', None, -257),
    (':MMEM:LOAD:TRAC TRACE2,".."', None, -257),
    (':MMEM:LOAD:STAT "never-stored.cfg"', None, -256),
    (':MMEM:STOR:TRAC TRACE9,"table.csv"', None, -224),
    (":MMEM:STOR:STAT table", None, -104),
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
    # Without a window there is no chart to draw.
    (":HCOP:SDUM:DATA? CHART", None, -200),
    (":HCOP:SDUM:DATA? PAPER", None, -224),
    (":CALC:MARK1:MAX", None, 0),
    (":CALC:MARK1:X 100 MHZ", None, 0),
    (":CALC:MARK3:MAX", None, -114),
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
    # Both long forms of the measurement node, and its short form.
    (":CALCulate:MEASure CPOWer;:CALCulate:MEASurement?", "CPOW", 0),
    (":INIT;*OPC?;:CALCulate:MEASure:RESult?", re.compile(r"1;" + NUMBER), 0),
    (":CALCulate:MEASurement OBWidth;:CALCulate:MEASure?", "OBW", 0),
    (":INIT;*OPC?;:CALCulate:MEASurement:RESult?", re.compile(r"1;\d+,\d+,\d+"), 0),
    (":CALCulate:MEASure ACPR;:CALC:MEAS?", "ACPR", 0),
    (":INIT;*OPC?;:CALCulate:MEASure:RESult?", re.compile("1;" + ",".join([rf"(?:{NUMBER}|9\.91E\+37)"] * 5)), 0),
    (":CALCulate:MEASur?", None, -113),
    # The band settings, their limits and refusals.
    (":CALC:MEAS:OBW:PERC 95;PERC?", "95.00", 0),
    (":CALC:MEAS:OBW:PERC? MIN;PERC? MAX;PERC? DEF", "1.00;99.99;99.00", 0),
    (":CALC:MEAS:OBW:PERC 100", None, -222),
    (":CALC:MEAS:OBW:PERC 50 HZ", None, -131),
    (":CALCulate:MEASurement:OBWidth:PERCent?", "95.00", 0),
    (":CALC:MEAS:ACPR:MAIN:WIDT 2 MHZ;WIDT?", "2000000", 0),
    (":CALC:MEAS:ACPR:SPAC 5 MHZ;SPAC?", "5000000", 0),
    (":CALC:MEAS:ACPR:ADJ:WIDT 1.5 MHZ;WIDT?", "1500000", 0),
    (":CALC:MEAS:ACPR:SPAC? MIN;SPAC? MAX;SPAC? DEF", "0;1000000000;0", 0),
    (":CALC:MEAS:ACPR:MAIN:WIDT? MAX;:CALC:MEAS:ACPR:ADJ:WIDT? DEF", "1000000000;0", 0),
    (":CALC:MEAS:ACPR:SPAC 2 GHZ", None, -222),
    (":CALC:MEAS:ACPR:SPAC -1", None, -222),
    (":CALC:MEAS:ACPR:SPAC?", "5000000", 0),
    (":CALC:MEAS:BAND SWE;BAND?", "SWE", 0),
    (":CALC:MEAS:BAND M1", None, -224),
    (":CALC:MEAS:BAND MARK;BAND?", "MARK", 0),
    (":CALC:MEAS:OBW:PERC DEF;:CALC:MEAS:ACPR:MAIN:WIDT DEF;:CALC:MEAS:ACPR:SPAC DEF;"
     ":CALC:MEAS:ACPR:ADJ:WIDT DEF;:CALC:MEAS:OBW:PERC?;:CALC:MEAS:ACPR:SPAC?", "99.00;0", 0),
    (":CALC:MEAS OFF;MEAS?", "OFF", 0),
    (":CALC:MARK60:X?", None, -114),
    (":NOPE", None, -113),
    (":FREQ:CENT 1 2", None, -102),
    ("*IDN?;:NOPE;*OPC?", re.compile(r"Zoraruva,Rodedu,0,\S+;1"), -113),
    (":SWE:POIN 100;:READ:TRAC?", LEVELS_100, 0),
    (":SWE:TIME?", re.compile(r"\d+\.\d{6}"), 0),
    (":INIT;:FETC:TRAC?", LEVELS_100, 0),
    (":FETC:TRAC? TRACE1", LEVELS_100, 0),
    (":TRAC:X?", re.compile(r"(\d+,){99}\d+"), 0),
    (":INIT;*WAI;:SWE:POIN?", "100", 0),
    (":BWID 30 kHz;:BWID?", "30000", 0),
    (':MMEM:STOR:STAT "table-row.cfg"', None, 0),
    (':MMEM:LOAD:STAT "table-row.cfg";:SWE:POIN?', "100", 0),
    (':MMEM:STOR:TRAC TRACE1,"table-row.csv"', None, 0),
    (':MMEM:LOAD:TRAC TRACE2,"table-row.csv";:TRAC? TRACE2', LEVELS_100, 0),
    # The amplitude chain and a limit line; the carrier at 88 MHz reads -35 dBm with the offset.
    (":UNIT:POW DBUV;POW?", "DBUV", 0),
    (":UNIT:POW WATT", None, -224),
    (":UNIT:POW DBM;:DISP:WIND:TRAC:Y:RLEV:OFFS 10;OFFS?", "10.000", 0),
    (':CORR:TABL "../antenna.csv"', None, -257),
    (':CORR:TABL "/tmp/antenna.csv"', None, -257),
    (':CORR:TABL "absent.csv"', None, -200),
    (":CORR:TABL:CLE;:CORR:TABL?", '""', 0),
    (":CALC:LIM1:TYPE UPP;DATA 80e6,0,110e6,0;STAT ON;TYPE?;STAT?", "UPP;1", 0),
    (":CALC:LIM1:DATA?", "80000000,0.000,110000000,0.000", 0),
    (":UNIT:POW DBUV;:CALC:LIM1:DATA?", "80000000,106.990,110000000,106.990", 0),
    (":INIT;*OPC?;:CALC:LIM1:FAIL?", "1;0", 0),
    (":CALC:LIM17:FAIL?", None, -114),
    (":CALC:LIM1:STAT OFF;:DISP:WIND:TRAC:Y:RLEV:OFFS 0;:UNIT:POW DB;POW?", "DB", 0),
    # The level axis: a new top keeps the dB per division.
    (":DISP:WIND:TRAC:Y:RLEV -10;RLEV?;PDIV?", "-10;12.000", 0),
    (":DISP:WIND:TRAC:Y:PDIV 5;PDIV?;RLEV?", "5.000;-10", 0),
    (":DISP:WIND:TRAC:Y:RLEV 20;PDIV?", "5.000", 0),
    (":DISP:WIND:TRAC:Y:PDIV 0", None, -222),
    (":DISP:WIND:TRAC:Y:PDIV 2000", None, -222),
    (":DISP:WIND:TRAC:Y:RLEV 1.5", None, -222),
    (":DISP:WIND:TRAC:Y:RLEV 10 HZ", None, -131),
    (":DISP:WIND:TRAC:Y:RLEV 0;PDIV 12;RLEV?;PDIV?", "0;12.000", 0),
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
            # Frequencies go as REAL,64 in either binary format, exact to the Hz.
            x = inst.query_binary_values(":TRAC:X?", datatype="d", is_big_endian=big)
            check(len(x) == 500 and all(abs(a - b) <= 0.5 for a, b in zip(x, hz)),
                  ":TRAC:X? as %s %s is the ASCII answer to the Hz" % (fmt, order))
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
    # Each client has its own error queue and status; the format is the instrument's.
    others[0].write(":NOPE;:FORM REAL;*ESE 32")
    check(others[1].query(":SYST:ERR?") == '0,"No error"', "error queues are per client")
    check(others[1].query("*ESE?;*ESR?") == "0;0", "status registers are per client")
    check(others[1].query(":FORM?") == "REAL,32", "the format is shared by every client")
    check(others[0].query(":SYST:ERR?").startswith("-113,"), "the error stays with its client")
    others[1].query("*RST;*OPC?")
    check(others[0].query(":FORM?") == "ASC", "*RST resets the shared format")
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


def wait_for(condition, what, seconds=30):
    """Asks until condition() holds; the analyzer's answers pace the loop, no sleeps."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
    return check(False, what)


def run_driver_sequence(a):
    # What a generic driver does first: *OPC sets operation complete once the sweep has ended,
    # the status byte's bit 5 summarises it through *ESE, and *ESR? reads and clears it.
    a.reset()
    a.clear_status()
    a.set_enables(event=1, service=32)
    a.write(":INIT;*OPC")
    wait_for(lambda: int(a.query("*STB?")) & 32, "*STB? shows the event summary after *OPC")
    check(a.query("*STB?") == "96", "event summary and service request, nothing else")
    check(a.query("*ESR?") == "1", "*ESR? is operation complete")
    check(a.status() == {"stb": 0, "esr": 0}, "reading *ESR? cleared it")
    a.set_enables(event=0, service=0)


def run_band_settings(a, real):
    """The band settings through the module; against the real program they change the results."""
    a.set_band_settings(band="SWEep", obw_percent=90, acpr_main=2e6, acpr_spacing=5e6, acpr_adjacent=1e6)
    check(a.band_settings() == {"band": "SWE", "obw_percent": 90.0, "acpr_main": 2000000,
                                "acpr_spacing": 5000000, "acpr_adjacent": 1000000},
          "band settings: %s" % a.band_settings())
    a.set_band_settings(obw_percent=100)
    check([e[0] for e in a.errors()] == [-222] and a.band_settings()["obw_percent"] == 90.0,
          "a percentage beyond the limits is refused and changes nothing")
    if real:
        # The carrier at 88 MHz: more of its power takes a wider band.
        a.set_range(start=80e6, stop=110e6)
        a.measure("OBWidth")
        widths = []
        for percent in (50, 99):
            a.set_band_settings(obw_percent=percent)
            a.single()
            result = a.band_result()
            check(len(result) == 3 and result[1] <= 88e6 <= result[2],
                  "the occupied band at %d %% holds the carrier: %s" % (percent, result))
            widths.append(result[0])
        check(widths[0] < widths[1], "99 %% takes a wider band than 50 %%: %s" % widths)
        a.measure("OFF")
    a.set_band_settings(band="MARKers", obw_percent="DEF", acpr_main="DEF", acpr_spacing="DEF",
                        acpr_adjacent="DEF")
    check(a.band_settings() == {"band": "MARK", "obw_percent": 99.0, "acpr_main": 0, "acpr_spacing": 0,
                                "acpr_adjacent": 0}, "band settings back to their defaults")


def run_module(a, files_dir):
    """Every command family through examples/rodedu_remote.py."""
    run_driver_sequence(a)
    check(a.identify().startswith("Zoraruva,Rodedu,0,"), "identify")
    check(a.self_test() == 0 and a.options() == "0", "self test and options")
    check(a.limits(":FREQ:CENT") == (-1000000000, 1000000000, 150000000), "limits of the center")
    check(a.limits(":BAND") == (3000, 600000, None), "limits of the RBW")
    a.set_range(start=80e6, stop=110e6)
    check(a.range() == {"center": 95000000, "span": 30000000, "start": 80000000, "stop": 110000000}, "range")
    a.set_sweep(points=400, rbw="100 kHz", attenuation=10, average=8, mode="MAXH")
    check(a.sweep_settings() == {"points": 400, "rbw": 100000, "attenuation": 10, "mode": "MAXH",
                                 "average": 8, "averaging": False}, "sweep settings")
    a.set_automatic(rbw=True, attenuation=True, averaging=True)
    check(a.sweep_settings()["rbw"] is None and a.sweep_settings()["mode"] == "AVER", "automatic choices")
    a.set_automatic(averaging=False)
    check(a.single() and a.sweep_time() > 0, "a single sweep and its duration")
    a.run(True)
    check(a.running(), "a run")
    check(a.conditions()["operation"] & 8 or a.conditions()["operation_events"] & 8, "sweeping shows")
    a.abort()
    check(a.wait() and not a.running(), "the run stopped")
    levels = a.read_trace()
    check(len(levels) == 400 and len(a.frequencies()) == 400, "read_trace and frequencies")
    check(len(a.fetch_trace()) == 400, "fetch_trace")
    for fmt in ("REAL,32", "REAL,64"):
        a.set_format(fmt, "SWAP")
        binary = a.trace()
        check(len(binary) == 400 and all(abs(x - y) < 1e-3 for x, y in zip(binary, levels)),
              "the trace as %s" % fmt)
        check(a.frequencies() == a.frequencies(), "frequencies as %s" % fmt)
    a.set_format()
    check(a.format() == ("ASC", "NORM"), "format")
    a.store_state("table.cfg")
    a.store_trace("table.csv")
    a.load_trace("table.csv", "TRACE2")
    check(a.trace("TRACE2") == levels, "a stored trace loads back as TRACE2")
    a.set_sweep(points=1000)
    a.load_state("table.cfg")
    check(a.sweep_settings()["points"] == 400, "settings load back")
    if files_dir:
        check({"table.cfg", "table.csv"} <= set(os.listdir(files_dir)),
              "the files are in the files folder: %s" % os.listdir(files_dir))
    a.write(':MMEM:STOR:STAT "../escape.cfg"')
    check([e[0] for e in a.errors()] == [-257], "a path is refused")
    # Loading settings probes the port they name again (closed, opened, asked "info"): wait it out.
    wait_for(lambda: a.connection()[0] == "CONN", "connected (%s)" % (a.connection(),))
    ports = a.analyzer_ports()
    check(a.connection()[1] in ports, "the port in use is among those that answered (%s)" % ports)
    a.connect(a.connection()[1])
    check(a.connection()[0] == "CONN" and a.single(), "connected again, and it sweeps")
    a.set_markers(4)
    a.measure("MINM")
    a.single()
    check(len(a.markers()) >= 1, "markers")
    mode, result = a.measurement()
    check(mode == "MINM" and result.startswith("Min="), "measurement (%s)" % result)
    a.measure("OFF")
    run_band_settings(a, real=files_dir is not None)
    check(a.screen().startswith(b"\x89PNG"), "screen")
    a.set_levels(top=-20, per_division=10)
    check(a.levels() == (-20, 10.0), "levels: %s" % (a.levels(),))
    a.set_levels(top=0, per_division=12)
    if files_dir:
        # The real program tests a line against the scene: its carriers stand far above -200 dBm.
        a.set_amplitude(unit="DBM", offset=0)
        a.set_range(start=80e6, stop=110e6)
        a.set_limit(1, [(80e6, -200), (110e6, -200)])
        a.single()
        failed, margin, hz = a.limit_result(1)
        check(failed and margin < 0 and 80e6 <= hz <= 110e6, "limit result %s" % ((failed, margin, hz),))
        a.set_limit(1, [(80e6, 50), (110e6, 50)], on=True)
        a.single()
        failed, margin, hz = a.limit_result(1)
        check(not failed and margin > 0 and 80e6 <= hz <= 110e6, "limit result %s" % ((failed, margin, hz),))
        a.write(":CALC:LIM1:STAT OFF;:UNIT:POW DB")
        # Correction tables by plain name from the corrections folder beside the files folder.
        corrections = os.path.join(os.path.dirname(files_dir), "corrections")
        os.makedirs(corrections, exist_ok=True)
        with open(os.path.join(corrections, "antenna.csv"), "w") as f:
            f.write("MHz,dB\n50,5\n150,15\n")
        with open(os.path.join(corrections, "broken.csv"), "w") as f:
            f.write("MHz,dB\n50,5\n150,fifteen\n")
        a.write(':CORR:TABL "antenna.csv"')
        check(a.query(":CORR:TABL?") == '"antenna.csv"', "a correction table in use")
        a.write(':CORR:TABL "broken.csv"')
        errors = a.errors()
        check(len(errors) == 1 and errors[0][0] == -200 and "Line 3" in errors[0][1],
              "a bad correction line is refused by its number: %s" % errors)
        a.write(':CORR:TABL:CLE "antenna.csv"')
        check(a.query(":CORR:TABL?") == '""', "the table cleared")
    check(a.errors() == [], "no error left after the levels and limits")
    check(parse_errors('-113,"Undefined header",-200,"Execution error; a ""b"""') ==
          [(-113, "Undefined header"), (-200, 'Execution error; a "b"')], "parse_errors")
    # *RST: the start-up defaults again, the shared format too.
    a.set_range(center=100e6, span=1e6)
    a.set_sweep(points=1000, rbw="10 kHz", attenuation=20, mode="MAXH")
    a.set_format("REAL,32", "SWAP")
    a.run(True)
    a.reset()
    check(a.range() == {"center": 150000000, "span": 300000000, "start": 0, "stop": 300000000}, "*RST range")
    check(a.sweep_settings() == {"points": 300, "rbw": None, "attenuation": None, "mode": "WRIT", "average": 4,
                                 "averaging": False}, "*RST sweep settings: %s" % a.sweep_settings())
    check(a.format() == ("ASC", "NORM") and not a.running(), "*RST format and run")
    check(a.single() and len(a.trace()) == 300, "a sweep after *RST")
    check(a.errors() == [], "no error left")


LXI_ERROR = re.compile(r'(?:(.*);)?(-?\d+,"(?:[^"]|"")*")')


def run_lxi(port):
    """The table with lxi-tools, each line a connection of its own: the error is read in the same
    line, except after a syntax error, which drops the rest of its line."""
    lxi = shutil.which("lxi")
    if not check(lxi is not None, "lxi is installed"):
        return
    for line, answer, error in TABLE:
        syntax = error == -102
        sent = line if syntax else line + ";:SYST:ERR?"
        if syntax and answer is None and "?" in line:
            continue
        done = subprocess.run([lxi, "scpi", "-r", "-a", "127.0.0.1", "-p", str(port), "-t", "30", sent],
                              capture_output=True, text=True, timeout=60)
        out = done.stdout.rstrip("\n")
        if syntax:
            check(done.returncode == 0 and out == (answer or ""), "lxi %r answered %r" % (line, out))
            continue
        m = LXI_ERROR.fullmatch(out)
        if not check(m is not None, "lxi %r answered %r (%s)" % (line, out, done.stderr.strip())):
            continue
        got, code = m.group(1), int(m.group(2).split(",")[0])
        if answer is not None:
            ok = got == answer if isinstance(answer, str) else got is not None and answer.fullmatch(got)
            check(ok, "lxi %r answered %r" % (line, got))
        check(code == error, "lxi %r left error %d, not %d" % (line, code, error))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--suite", choices=("table", "example", "lxi"), default="table")
    parser.add_argument("--example", default=None)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="remote_config_") as config:
        proc, port = start_server(args.command, config)
        # The real program keeps remote clients' files beside its last settings; the stand-in none.
        real = any("headless" in part for part in args.command)
        files_dir = os.path.join(config, "Zoraruva", "Zirevizi", "files") if real else None
        try:
            rm = pyvisa.ResourceManager("@py")
            if real:
                # The program serves clients before its port is open; the table starts connected.
                first = open_instrument(rm, port)
                wait_for(lambda: first.query(":SYST:COMM:SER:STAT?").strip() == "CONN",
                         "the program connected to the simulator")
                first.close()
            if args.suite == "example":
                run_example(port, args.example)
            elif args.suite == "lxi":
                run_lxi(port)
            else:
                inst = open_instrument(rm, port)
                run_table(inst)
                run_traces(inst)
                with Rodedu(port=port, resource_manager=rm) as analyzer:
                    run_module(analyzer, files_dir)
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
