#!/usr/bin/python3
"""Remote control of a Rodedu program served with ``rodedu --remote PORT``, over pyvisa.

One method per command family; docs/remote.md lists every command. Needs pyvisa with its
pure-Python backend (Debian: python3-pyvisa python3-pyvisa-py)::

    from rodedu_remote import Rodedu
    with Rodedu(port=5025) as analyzer:
        analyzer.reset()
        analyzer.set_range(center=100e6, span=20e6)
        levels = analyzer.read_trace()  # sweep first: the frequencies are those of the last sweep
        hz = analyzer.frequencies()
"""
import pyvisa

TRACES = ("TRACE1", "TRACE2")
LIMITS = ("MIN", "MAX", "DEF")


class RemoteError(Exception):
    """The analyzer queued errors: ``errors`` holds their (code, text) pairs."""

    def __init__(self, errors):
        super().__init__("; ".join("%d %s" % e for e in errors))
        self.errors = errors


def _quoted(name):
    return '"%s"' % name.replace('"', '""')


def _unquoted(text):
    text = text.strip()
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return text[1:-1].replace('""', '"')
    return text


def _number_or_auto(text):
    return None if text == "AUTO" else int(float(text))


def parse_errors(answer):
    """The (code, text) pairs of a :SYSTem:ERRor:ALL? answer, without the 0,"No error" one."""
    out, rest = [], answer.strip()
    while rest:
        code, _, rest = rest.partition(",")
        # The text is quoted, quotes doubled inside.
        i = 1
        while True:
            i = rest.index('"', i)
            if i + 1 < len(rest) and rest[i + 1] == '"':
                i += 2
                continue
            break
        text, rest = rest[1:i].replace('""', '"'), rest[i + 1:].lstrip(",")
        if int(code) != 0:
            out.append((int(code), text))
    return out


class Rodedu:
    """A connection to the program's remote server; every client has its own error queue and
    status registers, the output format is shared by all."""

    def __init__(self, host="127.0.0.1", port=5025, timeout_ms=60000, resource_manager=None):
        """Opens TCPIP::host::port::SOCKET; timeout_ms bounds every answer (a long sweep at a narrow
        RBW takes a while)."""
        self._own_rm = resource_manager is None
        self.rm = resource_manager or pyvisa.ResourceManager("@py")
        self.inst = self.rm.open_resource("TCPIP::%s::%d::SOCKET" % (host, port))
        self.inst.read_termination = "\n"
        self.inst.write_termination = "\n"
        self.inst.timeout = timeout_ms

    def close(self):
        """Closes the connection (and the resource manager when this object made it)."""
        self.inst.close()
        if self._own_rm:
            self.rm.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # ---- lines
    def write(self, line):
        """Sends one command line."""
        self.inst.write(line)

    def query(self, line):
        """Sends one line and returns its answer line."""
        return self.inst.query(line)

    # ---- common commands
    def identify(self):
        """*IDN?: maker, model, serial, version."""
        return self.query("*IDN?")

    def reset(self):
        """*RST: the start-up defaults (format ASCII too); waits until they are in place."""
        self.query("*RST;*OPC?")

    def self_test(self):
        """*TST?: 0 when the analyzer answers "info", 1 when it does not, 2 while sweeping."""
        return int(self.query("*TST?"))

    def options(self):
        """*OPT?: the installed options ("0" for none)."""
        return self.query("*OPT?")

    def clear_status(self):
        """*CLS: empties the error queue and clears the event registers."""
        self.write("*CLS")

    def wait(self):
        """*OPC?: returns once the sweep this client started has ended."""
        return self.query("*OPC?") == "1"

    # ---- status
    def status(self):
        """*STB? and *ESR? (which clears the event status register), as a dict."""
        stb, esr = self.query("*STB?;*ESR?").split(";")
        return {"stb": int(stb), "esr": int(esr)}

    def set_enables(self, event=None, service=None, operation=None, questionable=None):
        """*ESE, *SRE, :STATus:OPERation:ENABle and :STATus:QUEStionable:ENABle, each when given."""
        parts = []
        for header, mask in (("*ESE", event), ("*SRE", service), (":STAT:OPER:ENAB", operation),
                             (":STAT:QUES:ENAB", questionable)):
            if mask is not None:
                parts.append("%s %d" % (header, mask))
        if parts:
            self.write(";".join(parts))

    def conditions(self):
        """The operation and questionable conditions and events (events clear when read)."""
        values = self.query(":STAT:OPER:COND?;:STAT:OPER?;:STAT:QUES:COND?;:STAT:QUES?").split(";")
        keys = ("operation", "operation_events", "questionable", "questionable_events")
        return dict(zip(keys, (int(v) for v in values)))

    def errors(self):
        """Every queued error as (code, text), oldest first; the queue is empty afterwards."""
        return parse_errors(self.query(":SYST:ERR:ALL?"))

    def check(self):
        """Raises RemoteError when errors are queued."""
        errors = self.errors()
        if errors:
            raise RemoteError(errors)

    # ---- the analyzer's port
    def analyzer_ports(self):
        """Probes the serial ports; the stable names of those where an analyzer answered."""
        answer = self.query(":SYST:COMM:SER:LIST?")
        return [n for n in (_unquoted(p) for p in answer.split(",")) if n]

    def connect(self, name):
        """Connects to a port analyzer_ports() gave; raises RemoteError when it was refused."""
        self.query(":SYST:COMM:SER %s;*OPC?" % _quoted(name))
        self.check()

    def connection(self):
        """(state, port): CONN, RECON or NCON and the port's stable name."""
        state, port = self.query(":SYST:COMM:SER:STAT?;:SYST:COMM:SER?").split(";", 1)
        return state, _unquoted(port)

    # ---- range
    def set_range(self, center=None, span=None, start=None, stop=None):
        """Sets the range in Hz by center and span or by start and stop (each when given)."""
        parts = []
        for header, hz in ((":FREQ:SPAN", span), (":FREQ:CENT", center), (":FREQ:STAR", start),
                           (":FREQ:STOP", stop)):
            if hz is not None:
                parts.append("%s %s" % (header, hz if isinstance(hz, str) else "%d" % hz))
        if parts:
            self.write(";".join(parts))

    def range(self):
        """Center, span, start and stop in Hz, as a dict."""
        values = self.query(":FREQ:CENT?;SPAN?;STAR?;STOP?").split(";")
        return dict(zip(("center", "span", "start", "stop"), (int(v) for v in values)))

    def limits(self, header):
        """(MINimum, MAXimum, DEFault) of a numeric setting's header, e.g. ":FREQ:CENT"; None for
        an automatic default."""
        answer = self.query(";".join("%s? %s" % (header, w) for w in LIMITS)).split(";")
        return tuple(_number_or_auto(v) for v in answer)

    # ---- levels, the amplitude chain and limit lines
    def set_levels(self, top=None, per_division=None):
        """The level axis: its top in whole dB and its dB per division (ten divisions), each when given."""
        parts = []
        if top is not None:
            parts.append(":DISP:WIND:TRAC:Y:RLEV %d" % top)
        if per_division is not None:
            parts.append(":DISP:WIND:TRAC:Y:PDIV %s" % per_division)
        if parts:
            self.write(";".join(parts))

    def levels(self):
        """(top in dB, dB per division) of the level axis."""
        top, per_division = self.query(":DISP:WIND:TRAC:Y:RLEV?;PDIV?").split(";")
        return int(top), float(per_division)

    def set_amplitude(self, unit=None, offset=None):
        """The unit levels are shown and exchanged in (DB, DBM, DBMV, DBUV) and the reference offset in dB."""
        parts = []
        if unit is not None:
            parts.append(":UNIT:POW %s" % unit)
        if offset is not None:
            parts.append(":DISP:WIND:TRAC:Y:RLEV:OFFS %s" % offset)
        if parts:
            self.write(";".join(parts))

    def set_limit(self, k, points, upper=True, on=True):
        """Limit line k from (Hz, level) pairs in the shown unit, tested at every sweep end when on."""
        data = ",".join("%s,%s" % (hz, level) for hz, level in points)
        self.write(":CALC:LIM%d:TYPE %s;DATA %s;STAT %s" % (k, "UPP" if upper else "LOW", data, "ON" if on else "OFF"))

    def limit_result(self, k):
        """(failed, worst margin in dB, its frequency in Hz) of line k over the last sweep."""
        failed, margin, hz = self.query(":CALC:LIM%d:FAIL?;MARG?;MARG:X?" % k).split(";")
        return failed == "1", float(margin), int(hz)

    # ---- sweep settings
    def set_sweep(self, points=None, rbw=None, attenuation=None, mode=None, average=None):
        """Points, RBW (Hz or "AUTO"), attenuation (dB or "AUTO"), trace mode (WRITe, MINHold,
        MAXHold, AVERage) and averaging count, each when given."""
        parts = []
        if points is not None:
            parts.append(":SWE:POIN %s" % points)
        if rbw is not None:
            parts.append(":BAND %s" % rbw)
        if attenuation is not None:
            parts.append(":INP:ATT %s" % attenuation)
        if average is not None:
            parts.append(":AVER:COUN %s" % average)
        if mode is not None:
            parts.append(":TRAC:MODE %s" % mode)
        if parts:
            self.write(";".join(parts))

    def sweep_settings(self):
        """Points, RBW (Hz, None for AUTO), attenuation (dB, None for AUTO), trace mode, averaging
        count and whether averaging is on, as a dict."""
        values = self.query(":SWE:POIN?;:BAND?;:INP:ATT?;:TRAC:MODE?;:AVER:COUN?;:AVER?").split(";")
        return {"points": int(values[0]), "rbw": _number_or_auto(values[1]),
                "attenuation": _number_or_auto(values[2]), "mode": values[3],
                "average": int(values[4]), "averaging": values[5] == "1"}

    def set_automatic(self, rbw=None, attenuation=None, averaging=None):
        """:BANDwidth:AUTO, :INPut:ATTenuation:AUTO and :AVERage:STATe as booleans, each when given."""
        parts = []
        for header, on in ((":BAND:AUTO", rbw), (":INP:ATT:AUTO", attenuation), (":AVER:STAT", averaging)):
            if on is not None:
                parts.append("%s %s" % (header, "ON" if on else "OFF"))
        if parts:
            self.write(";".join(parts))

    # ---- sweeps
    def single(self):
        """One sweep ("Single"); returns when it has ended."""
        return self.query(":INIT;*OPC?") == "1"

    def run(self, on=True):
        """Starts ("Run") or stops ("STOP") a continuous run."""
        self.write(":INIT:CONT %s" % ("ON" if on else "OFF"))

    def running(self):
        """Whether a run is going on."""
        return self.query(":INIT:CONT?") == "1"

    def abort(self):
        """Stops a run."""
        self.write(":ABOR")

    def sweep_time(self):
        """The last completed sweep's duration in seconds."""
        return float(self.query(":SWE:TIME?"))

    # ---- traces
    def set_format(self, fmt="ASC", order="NORM"):
        """The shared output format: ASC, REAL,32 or REAL,64; byte order NORM or SWAP."""
        self.write(":FORM %s;:FORM:BORD %s" % (fmt, order))

    def format(self):
        """(format, byte order) as the server answers them."""
        fmt, order = self.query(":FORM?;:FORM:BORD?").split(";")
        return fmt, order

    def _levels(self, query):
        fmt, order = self.format()
        if fmt == "ASC":
            return self.inst.query_ascii_values(query)
        return self.inst.query_binary_values(query, datatype="f" if fmt == "REAL,32" else "d",
                                             is_big_endian=order == "NORM")

    def trace(self, trace="TRACE1"):
        """The levels in dB of the last complete sweep (TRACE1 live, TRACE2 stored)."""
        return self._levels(":TRAC? %s" % trace)

    def frequencies(self):
        """The points' frequencies in Hz (64-bit floats in a binary format)."""
        fmt, order = self.format()
        if fmt == "ASC":
            return self.inst.query_ascii_values(":TRAC:X?", converter="d")
        return self.inst.query_binary_values(":TRAC:X?", datatype="d", is_big_endian=order == "NORM")

    def read_trace(self, trace="TRACE1"):
        """:READ:TRACe?: makes a sweep and returns its levels."""
        return self._levels(":READ:TRAC? %s" % trace)

    def fetch_trace(self, trace="TRACE1"):
        """:FETCh:TRACe?: the levels once the sweep this client started has ended."""
        return self._levels(":FETC:TRAC? %s" % trace)

    # ---- files
    def store_state(self, name):
        """Writes a settings file of that plain name in the program's files folder."""
        self.query(":MMEM:STOR:STAT %s;*OPC?" % _quoted(name))
        self.check()

    def load_state(self, name):
        """Reads a settings file of that plain name from the program's files folder."""
        self.query(":MMEM:LOAD:STAT %s;*OPC?" % _quoted(name))
        self.check()

    def store_trace(self, name, trace="TRACE1"):
        """Writes a trace CSV of that plain name in the program's files folder."""
        self.query(":MMEM:STOR:TRAC %s,%s;*OPC?" % (trace, _quoted(name)))
        self.check()

    def load_trace(self, name, trace="TRACE2"):
        """Reads a trace CSV of that plain name from the program's files folder."""
        self.query(":MMEM:LOAD:TRAC %s,%s;*OPC?" % (trace, _quoted(name)))
        self.check()

    # ---- markers and measurements
    def markers(self):
        """The last sweep's markers as (Hz, dB), reference first."""
        count = int(self.query(":CALC:MARK:COUN?"))
        out = []
        for n in range(1, count + 1):
            x, y = self.query(":CALC:MARK%d:X?;:CALC:MARK%d:Y?" % (n, n)).split(";")
            out.append((float(x), float(y)))
        return out

    def set_markers(self, count):
        """The markers box: how many peaks are marked."""
        self.write(":CALC:MARK:COUN %d" % count)

    def measure(self, mode):
        """Chooses the measurement (OFF, IIP3, DISTortion, MINMax, CPOWer, OBWidth, ACPR)."""
        self.write(":CALC:MEAS %s" % mode)

    def measurement(self):
        """(mode, result text) after the last sweep."""
        mode, result = self.query(":CALC:MEAS?;:CALC:MEAS:RES?").split(";", 1)
        return mode, _unquoted(result)

    def band_result(self):
        """A band measurement's numbers after the last sweep: channel power; occupied bandwidth, low
        and high edge in Hz; main channel power and four adjacent channels in dBc. None stands for a
        channel without points; an empty list when the band held nothing."""
        values = [float(v) for v in self.query(":CALC:MEAS:RES?").split(",")]
        values = [None if v > 9.9e37 else v for v in values]
        return [] if values == [None] else values

    BAND_SETTINGS = (("band", ":CALC:MEAS:BAND", str), ("obw_percent", ":CALC:MEAS:OBW:PERC", float),
                     ("acpr_main", ":CALC:MEAS:ACPR:MAIN:WIDT", int), ("acpr_spacing", ":CALC:MEAS:ACPR:SPAC", int),
                     ("acpr_adjacent", ":CALC:MEAS:ACPR:ADJ:WIDT", int))

    def set_band_settings(self, **settings):
        """The band measurements' settings, each when given: band ("MARKers" between M1 and M2, or
        "SWEep"), obw_percent, and the ACPR channels acpr_main, acpr_spacing, acpr_adjacent in Hz (0
        takes a tenth of the span, "DEF" too)."""
        known = {name: header for name, header, _ in self.BAND_SETTINGS}
        parts = ["%s %s" % (known[name], value) for name, value in settings.items() if value is not None]
        if parts:
            self.write(";".join(parts))

    def band_settings(self):
        """The band measurements' settings as a dict with the names set_band_settings takes."""
        values = self.query(";".join(header + "?" for _, header, _ in self.BAND_SETTINGS)).split(";")
        return {name: kind(v) for (name, _, kind), v in zip(self.BAND_SETTINGS, values)}

    # ---- screen
    def screen(self):
        """The analyzer's screen as PNG bytes."""
        return self.inst.query_binary_values(":HCOP:SDUM:DATA?", datatype="B", container=bytes)
