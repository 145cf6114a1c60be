#!/usr/bin/env python3
"""Turns the benchmark outputs of scripts/bench into one table with the targets beside them."""
import json
import re
import sys
from pathlib import Path

out = Path(sys.argv[1])


def runs(name):
    path = out / f"{name}.json"
    if not path.exists():
        return []
    return json.loads(path.read_text()).get("benchmarks", [])


def find(name, prefix, aggregate=None):
    for r in runs(name):
        if not r["name"].startswith(prefix):
            continue
        if aggregate and r.get("aggregate_name") != aggregate:
            continue
        if r.get("error_occurred"):
            return None
        return r
    return None


def ms(r):
    if r is None:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r.get("time_unit", "ns")]
    return r["real_time"] * scale


def collect():
    rows = []


    def row(what, value, unit, target=None, ok=None):
        verdict = "" if ok is None or value is None else ("met" if ok(value) else "MISSED")
        rows.append((what, value, unit, target or "", verdict))


    r = find("device", "BM_DecodeScanReply")
    row("decode throughput (100,000-point reply)", r and r["bytes_per_second"] / 1e6, "MB/s", ">= 50 MB/s", lambda v: v >= 50)
    r = find("device", "BM_CommandExchange/0")
    row("command exchange, median", r and r.get("median_us", 0) / 1000.0, "ms", "<= 0.5 ms", lambda v: v <= 0.5)
    for points, target in ((300, 1.0), (10000, None), (100000, 5.0)):
        r = find("sweep", f"BM_ContinuousRun/points:{points}/search:1/")
        gap = r and r.get("gap_median_ms")
        if target:
            row(f"sweep-to-sweep gap, median, {points:,} points", gap, "ms", f"<= {target:g} ms", lambda v, t=target: v <= t)
        else:
            row(f"sweep-to-sweep gap, median, {points:,} points", gap, "ms")
    for points in (300, 10000, 100000):
        r = find("sweep", f"BM_ContinuousRun/points:{points}/search:1/")
        row(f"sweeps per second, {points:,} points", r and r.get("sweeps_per_s"), "/s")
    for per_second in (2000, 20000):
        r = find("sweep", f"BM_PacedRun/per_second:{per_second}")
        row(f"paced {per_second:,} readings/s, 300 points: \"}}\" to next \"attenuate\", median", r and r.get("start_gap_median_ms"),
            "ms", "<= 1 ms", lambda v: v <= 1)
        share = r and r.get("share_of_limit")
        row(f"paced {per_second:,} readings/s, 300 points: sweeps/s against the limit {per_second / 300:.2f}/s",
            r and r.get("sweeps_per_s"), "/s", ">= 95 % of the limit",
            lambda v, s=share: s is not None and s >= 0.95)
        # The analyzer's own scan (its start and the lateness of its last piece) against the pace it
        # was set to: what of the shortfall above the program could not have saved.
        scan = r and r.get("scan_median_ms")
        row(f"paced {per_second:,} readings/s, 300 points: the analyzer's scan, command to \"}}\", median "
            f"(set pace {300 * 1000 / per_second:g} ms)", scan, "ms")
        row(f"paced {per_second:,} readings/s, 300 points: sweeps/s as a share of the limit that scan sets",
            r and r.get("share_of_scan_limit") and 100 * r["share_of_scan_limit"], "%")
    chart = ms(find("chart", "BM_ChartFrame/100000/0", "median"))
    row("chart frame, 100,000 points, 1000 x 600", chart, "ms", "<= 1.5 ms", lambda v: v <= 1.5)
    r = find("chart", "BM_ChartFrame/100000/1", "median")
    row("chart frame, 100,000 points, stored trace shown too", ms(r), "ms", "<= 2 ms", lambda v: v <= 2)
    for stored, shown in ((0, ""), (1, ", stored trace shown too")):
        r = find("chart", f"BM_ChartFrameTracesOnly/100000/{stored}", "median")
        row(f"chart frame, 100,000 points, no markers (traces layer only){shown}", ms(r), "ms")
    full = ms(find("chart", "BM_ChartFrameFullRedraw/100000", "median"))
    row("chart frame, 100,000 points, old full redraw", full, "ms")
    row("chart frame, full redraw over envelope", full / chart if full and chart else None, "x")
    r = find("chart", "BM_ChartPacedFrame/0", "median")
    row("chart frame, 300 points, 66 new readings (paced run)", ms(r), "ms")
    r = find("chart", "BM_ChartPacedFrame/1", "median")
    row("chart frame, 300 points, 66 new readings, through the chain", ms(r), "ms")
    r = find("chart", "BM_ChartFrameChain/100000/0", "median")
    row("chart frame, 100,000 points, through the chain", ms(r), "ms", "<= 1.5 ms", lambda v: v <= 1.5)
    r = find("waterfall", "BM_AppendRow/100000/0", "median")
    row("waterfall row appended, 100,000 points", ms(r), "ms", "<= 1 ms", lambda v: v <= 1)
    for w in (20, 4):
        r = find("peaks", f"FindPeaks/{w}/20")
        row(f"FindPeaks, 100,000 points, W = {w}", ms(r), "ms", "<= 5 ms", lambda v: v <= 5)
    r = find("peaks", "LimitSweepEnd/100000")
    # The whole of it; the target is on what the chain and the lines add to the level read below,
    # which every sweep end does for the peak search anyway.
    row("sweep end: chain and two limit lines, 100,000 points, with the shared level read", ms(r), "ms")
    r = find("peaks", "ChainAndLimitsAdded/100000")
    row("sweep end: what the chain and two lines add to the shared level read", ms(r), "ms", "<= 0.5 ms",
        lambda v: v <= 0.5)
    r = find("peaks", "SweepEndLevels/100000")
    row("sweep end: the shared level read itself, 100,000 points", ms(r), "ms")
    for name, label in (("ChannelPower", "Channel Power"), ("OccupiedBandwidth", "Occupied Bandwidth"),
                        ("Acpr", "ACPR")):
        r = find("peaks", name)
        row(f"{label}, 100,000 points", ms(r), "ms", "<= 1 ms", lambda v: v <= 1)


    def text(name):
        path = out / f"{name}.txt"
        return path.read_text() if path.exists() else ""


    def grab(name, pattern):
        m = re.search(pattern, text(name))
        return float(m.group(1)) if m else None


    for name, shown in (("idle", ""), ("idle-waterfall", ", waterfall shown")):
        row(f"idle connected window, main-thread wake-ups{shown}", grab(name, r"wake-ups:\s*([\d.]+)"), "/s",
            "<= 12 /s", lambda v: v <= 12)
    for name, shown, target in (("cpu", "", 2), ("cpu-waterfall", ", waterfall shown", 7)):
        row(f"CPU share, 300-point run at 2,000 readings/s{shown}", grab(name, r"cpu share:\s*([\d.]+)"),
            "% of a core", f"<= {target} %", lambda v, t=target: v <= t)
    # Where the share above goes, thread by thread (no targets of their own).
    row("CPU share, 300-point run at 2,000 readings/s: the window's thread",
        grab("cpu", r"thread ui_cpu_bench:\s*([\d.]+) %"), "% of a core")
    row("CPU share, 300-point run at 2,000 readings/s: the serial thread",
        grab("cpu", r"thread Serial Thread:\s*([\d.]+) %"), "% of a core")
    row("serial thread wake-ups, 300-point run at 2,000 readings/s",
        grab("cpu", r"thread Serial Thread:.*?([\d.]+) wake-ups"), "/s")
    for name, shown, target in (("cpu", "", "<= 40 /s"), ("cpu-waterfall", ", waterfall shown", None)):
        row(f"main-thread wake-ups, 300-point run at 2,000 readings/s{shown}",
            grab(name, r"main-thread wake-ups:\s*([\d.]+)"), "/s", target,
            (lambda v: v <= 40) if target else None)
    for name, shown in (("ui", ""), ("ui-waterfall", ", waterfall shown")):
        row(f"event-loop latency p99, 100,000-point run{shown}", grab(name, r"latency p99:\s*([\d.]+)"), "ms",
            "<= 10 ms", lambda v: v <= 10)
        row(f"peak memory, 100,000-point run{shown}", grab(name, r"peak memory:\s*([\d.]+)"), "MB",
            "<= 150 MB", lambda v: v <= 150)
    row("peak memory, 100,000-point run, log window open", grab("ui-log", r"peak memory:\s*([\d.]+)"), "MB",
        "< 300 MB", lambda v: v < 300)
    plain = grab("ui", r"sweeps completed: \d+ \(([\d.]+) per second")
    logged = grab("ui-log", r"sweeps completed: \d+ \(([\d.]+) per second")
    row("sweep rate, 100,000-point run, log window open", logged, "/s")
    row("  against the rate without the log window", 100.0 * logged / plain if logged and plain else None,
        "%", ">= 80 %", lambda v: v >= 80)
    row("remote :INIT to *OPC?, 300 points, over Single", grab("remote", r"remote over Single:\s*(-?[\d.]+)"), "ms",
        "<= 1 ms", lambda v: v <= 1)
    row("remote *IDN? round trip, real session", grab("remote", r"IDN\? round trip, median:\s*([\d.]+)"), "ms",
        "<= 0.3 ms", lambda v: v <= 0.3)
    row("remote :TRACe? 100,000 points REAL,32, real session", grab("remote", r"REAL,32, median:\s*([\d.]+)"),
        "ms", "<= 10 ms", lambda v: v <= 10)
    row("remote :TRACe? 100,000 points ASCII, real session", grab("remote", r"ASCII, median:\s*([\d.]+)"), "ms",
        "<= 3 ms", lambda v: v <= 3)
    row("remote :TRACe? 100,000 points ASCII, text built, real session",
        grab("remote", r"ASCII, text built, median:\s*([\d.]+)"), "ms", "<= 3 ms", lambda v: v <= 3)
    row("remote *RST round trip, real session", grab("remote", r"RST round trip, median:\s*([\d.]+)"), "ms")
    row("remote :READ:TRACe? 300 points, real session",
        grab("remote", r"READ:TRACe\? 300 points, median:\s*([\d.]+)"), "ms")

    for name, shown, cpu_target in (("record", "100,000-point run at full speed", 3.0),
                                    ("record-paced", "300-point run at 2,000 readings/s", 0.5)):
        row(f"recording a {shown}: sweep rate against no recording",
            grab(name, r"sweep rate: .*\(([\d.]+) %"), "%", ">= 95 %", lambda v: v >= 95)
        row(f"recording a {shown}: added CPU", grab(name, r"cpu share: .*: ([+-][\d.]+) points"),
            "points of a core", f"<= {cpu_target:g}", lambda v, t=cpu_target: v <= t)
    row("PostgreSQL: 4 recorders of 10,000-point sweeps at full speed",
        grab("record-postgres", r"rows sustained: ([\d.]+)"), "rows/s")

    r = find("recording", "BM_Export/0")
    size = r and r.get("recording_MB")
    row(f"rodedu-rec export rtl_power, {size or 0:,.0f} MB recording, output", r and r.get("output_MB_per_s"),
        "MB/s", ">= 100 MB/s", lambda v: v >= 100)
    r = find("recording", "BM_HeatmapHour")
    row("rodedu-rec heatmap, one hour of 1,000-point sweeps at 10/s", ms(r), "ms", "<= 2000 ms",
        lambda v: v <= 2000)
    r = find("recording", "BM_Seek")
    row(f"recording seek, {size or 0:,.0f} MB recording, the row read", ms(r), "ms", "<= 50 ms", lambda v: v <= 50)
    r = find("recording", "BM_ReplaySeek/500")
    row("replay seek through the session, 500 waterfall rows filled", ms(r), "ms", "<= 50 ms", lambda v: v <= 50)
    r = find("recording", "BM_ReplaySeek/1")
    row("replay seek through the session, the sweep alone", ms(r), "ms", "<= 50 ms", lambda v: v <= 50)

    return rows


def shown(value, unit):
    if value is None:
        return "n/a"
    return (f"{value:,.3f}" if abs(value) < 100 else f"{value:,.1f}") + f" {unit}"


def table(header, lines):
    w = [max(len(line[i]) for line in lines + [header]) for i in range(len(header))]
    print("| " + " | ".join(h.ljust(w[i]) for i, h in enumerate(header)) + " |")
    print("|" + "|".join("-" * (x + 2) for x in w) + "|")
    for line in lines:
        print("| " + " | ".join(c.ljust(w[i]) for i, c in enumerate(line)) + " |")


if len(sys.argv) > 2:
    # Two builds: this tree's and another commit's, the rows either of them measured.
    mine = collect()
    out = Path(sys.argv[2])
    theirs = collect()
    rev = sys.argv[3] if len(sys.argv) > 3 else "other"
    lines = []
    for a, b in zip(mine, theirs):
        if a[1] is None and b[1] is None:
            continue
        ratio = f"{a[1] / b[1]:.2f}" if a[1] is not None and b[1] else ""
        lines.append((a[0], shown(a[1], a[2]), shown(b[1], b[2]), ratio, a[3], a[4]))
    table(("measure", "this tree", rev, "ratio", "target", ""), lines)
else:
    table(("measure", "value", "target", ""), [(r[0], shown(r[1], r[2]), r[3], r[4]) for r in collect()])
