// The one table of remote commands. A new command is a row here and its handlers; the dispatcher
// and the reference page (docs/remote.md) both read it.
#include "remote/ScpiCommandTable.h"

#include "remote/ScpiBandCommands.h"
#include "remote/ScpiHandlers.h"
#include "remote/ScpiLimitCommands.h"

namespace QV {
namespace {

using namespace ScpiHandlers;

// The parameter text shared by the rows that take a frequency: center, span, start, stop, and the
// ACPR widths and spacing. Capitals mark the short form of a keyword, so MINimum may be sent as
// MIN, and '|' separates the choices. It is a constexpr pointer so that the constexpr table below
// can hold it. The same words serve ranges that differ from row to row, so the limits themselves
// belong in a row's error text and not here.
constexpr const char *kFreq = "<frequency>|MINimum|MAXimum|DEFault";
// What may follow the question mark in rows whose setting also takes MINimum, MAXimum and DEFault;
// the square brackets make it optional. A row that offers this text needs a query handler that
// accepts the three keywords, and a row without such limits leaves the column empty, as the ON|OFF
// rows do.
constexpr const char *kLimits = "[MINimum|MAXimum|DEFault]";
// Shared by the center and span rows. Start and stop refer to it as "as CENTer" and add their own
// case, a start above the stop or a stop below the start, so a change to this text changes what
// those two rows say as well. The first two codes concern how the value is written, a number and
// then its unit; the last concerns its size, so "100 MHz" can fail only on the third.
constexpr const char *kFreqErrors =
    "-104 not a number; -131 a unit other than HZ, KHZ, MHZ, GHZ; -222 beyond the box";
// Differs from the text above in its range, which is fixed at 0 to 1 GHz, written in Hz, instead
// of following the box. Zero has to stay inside it because it is the DEFault and has a meaning of
// its own: a tenth of the span, so 2 MHz when the span is 20 MHz. The string states the range for
// the reader and doesn't enforce it; a new limit has to be made in the handlers and here together.
constexpr const char *kAcprErrors =
    "-104 not a number; -131 a unit other than HZ, KHZ, MHZ, GHZ; -222 beyond 0-1000000000";

// The columns are: group, header, command handler, query handler, the command's parameters, the
// query's parameters, the answer, its unit, the errors, an example and a description. A null
// handler marks a form that doesn't exist: *IDN has only a query, ABORt only a command. From the
// fifth column on they are all strings, so two swapped texts still compile. Neighbouring literals
// are joined by the compiler, which is how long texts are split; a comma lost between two columns
// joins them too and moves the later ones up. BANDwidth and BWIDth share their handlers, so a
// change to one reaches both.
constexpr ScpiCommandSpec kCommands[] = {
    // ---- common commands
    {"Common commands", "*IDN", nullptr, idnQuery, "", "", "maker,model,serial,version", "", "", "*IDN?",
     "Identification."},
    {"Common commands", "*RST", rstSet, nullptr, "", "", "", "", "-200 the window refused", "*RST",
     "Start-up defaults: every setting as a first start has it, a run stopped, the output format ASCii and "
     "NORMal; the port and the files are left alone, the status and error queue too."},
    {"Common commands", "*TST", nullptr, tstQuery, "", "",
     "0 the analyzer answered \"info\"; 1 it did not, or no "
     "port; 2 sweeping",
     "", "", "*TST?",
     "Self-test: probes the port in use as the start-up does (\"info\" and the identification word)."},
    {"Common commands", "*OPT", nullptr, optQuery, "", "", "0 (no options)", "", "", "*OPT?",
     "Installed options."},
    {"Common commands", "*CLS", clsSet, nullptr, "", "", "", "", "", "*CLS",
     "Clears the error queue, the event status register, the event registers and a pending *OPC."},
    {"Common commands", "*ESE", eseSet, eseQuery, "<mask 0-255>", "", "the mask", "", "-222 beyond 0-255",
     "*ESE 1;*ESE?", "Event status enable: which *ESR? bits set the status byte's bit 5."},
    {"Common commands", "*ESR", nullptr, esrQuery, "", "",
     "the register, then cleared: 1 operation complete, 4 query error, 8 device error, 16 execution error, "
     "32 command error",
     "", "", "*ESR?", "Standard event status register."},
    {"Common commands", "*SRE", sreSet, sreQuery, "<mask 0-255>", "", "the mask (bit 6 never)", "",
     "-222 beyond 0-255", "*SRE 32;*SRE?", "Service request enable."},
    {"Common commands", "*STB", nullptr, stbQuery, "", "",
     "4 error queue not empty, 8 questionable, 32 event status, 64 service request, 128 operation", "", "",
     "*STB?", "Status byte."},
    {"Common commands", "*OPC", opcSet, opcQuery, "", "", "1 once the sweep this client started has ended",
     "", "", ":INIT;*OPC?",
     "*OPC sets operation complete in *ESR? once the sweep has ended; *OPC? holds the line until then."},
    {"Common commands", "*WAI", waiSet, nullptr, "", "", "", "", "", ":INIT;*WAI;:TRAC?",
     "Holds the line until the sweep this client started has ended."},

    // ---- system and status
    {"System and status", "SYSTem:ERRor[:NEXT]", nullptr, errorQuery, "", "", "<code>,\"<text>\"", "", "",
     ":SYST:ERR?", "The oldest error of this client's queue (16 deep), or 0,\"No error\"."},
    {"System and status", "SYSTem:ERRor:ALL", nullptr, errorAllQuery, "", "", "<code>,\"<text>\"[,...]", "",
     "", ":SYST:ERR:ALL?", "Every queued error, oldest first; the queue is empty afterwards."},
    {"System and status", "SYSTem:ERRor:COUNt", nullptr, errorCountQuery, "", "", "<count>", "", "",
     ":SYST:ERR:COUN?", "How many errors are queued."},
    {"System and status", "SYSTem:VERSion", nullptr, versionQuery, "", "", "1999.0", "", "", ":SYST:VERS?",
     "The SCPI version this server follows."},
    {"System and status", "STATus:OPERation[:EVENt]", nullptr, operationEventQuery, "", "",
     "the event register, then cleared: 8 sweeping, 16 measuring, 256 recording", "", "", ":STAT:OPER?",
     "Operation events: the condition bits that rose since the last read."},
    {"System and status", "STATus:OPERation:CONDition", nullptr, operationConditionQuery, "", "",
     "8 sweeping, 16 measuring, 256 recording", "", "", ":STAT:OPER:COND?", "Operation condition now."},
    {"System and status", "STATus:OPERation:ENABle", operationEnableSet, operationEnableQuery,
     "<mask 0-32767>", "", "the mask", "", "-222 beyond 0-32767", ":STAT:OPER:ENAB 8",
     "Which operation events set the status byte's bit 7."},
    {"System and status", "STATus:QUEStionable[:EVENt]", nullptr, questionableEventQuery, "", "",
     "the event register, then cleared: 512 not connected, 1024 reconnecting, 2048 limit failed", "", "",
     ":STAT:QUES?", "Questionable events: the condition bits that rose since the last read."},
    {"System and status", "STATus:QUEStionable:CONDition", nullptr, questionableConditionQuery, "", "",
     "512 not connected, 1024 reconnecting, 2048 limit failed", "", "", ":STAT:QUES:COND?",
     "Questionable condition now."},
    {"System and status", "STATus:QUEStionable:ENABle", questionableEnableSet, questionableEnableQuery,
     "<mask 0-32767>", "", "the mask", "", "-222 beyond 0-32767", ":STAT:QUES:ENAB 512",
     "Which questionable events set the status byte's bit 3."},
    {"System and status", "STATus:PRESet", statusPresetSet, nullptr, "", "", "", "", "", ":STAT:PRES",
     "Clears the operation and questionable enable masks."},

    // ---- the analyzer's port
    {"Analyzer port", "SYSTem:COMMunicate:SERial:LIST", nullptr, serialListQuery, "", "",
     "\"<name>\"[,...], or \"\" when none answered", "", "-200 sweeping", ":SYST:COMM:SER:LIST?",
     "Probes the computer's serial ports and lists the stable names of those where an analyzer answered; the "
     "port open before stays open."},
    {"Analyzer port", "SYSTem:COMMunicate:SERial[:PORT]", serialPortSet, serialPortQuery, "\"<name>\"", "",
     "\"<name>\" of the port, \"\" for none", "",
     "-224 not a name the last LIST? gave; -200 sweeping, or the port did not open",
     ":SYST:COMM:SER \"ttyACM0\"", "Connects to one of the ports the last :SYST:COMM:SER:LIST? gave."},
    {"Analyzer port", "SYSTem:COMMunicate:SERial:STATe", nullptr, serialStateQuery, "", "",
     "CONN connected, RECON reconnecting, NCON not connected", "", "", ":SYST:COMM:SER:STAT?",
     "The connection's state."},

    // ---- range
    {"Frequency range", "[SENSe]:FREQuency:CENTer", centerSet, centerQuery, kFreq, kLimits, "<Hz>", "Hz",
     kFreqErrors, ":FREQ:CENT 100 MHz;CENT?", "The center box."},
    {"Frequency range", "[SENSe]:FREQuency:SPAN", spanSet, spanQuery, kFreq, kLimits, "<Hz>", "Hz",
     kFreqErrors, ":FREQ:SPAN 20e6", "The span box."},
    {"Frequency range", "[SENSe]:FREQuency:STARt", startSet, startQuery, kFreq, kLimits, "<Hz>", "Hz",
     "as CENTer; -222 also above the stop", ":FREQ:STAR 80MHZ;STOP 110MHZ",
     "The start; center and span change together."},
    {"Frequency range", "[SENSe]:FREQuency:STOP", stopSet, stopQuery, kFreq, kLimits, "<Hz>", "Hz",
     "as CENTer; -222 also below the start", ":FREQ:STOP?", "The stop; center and span change together."},

    // ---- sweep settings
    {"Sweep settings", "[SENSe]:SWEep:POINts", pointsSet, pointsQuery, "<1-100000>|MINimum|MAXimum|DEFault",
     kLimits, "<points>", "", "-222 beyond 1-100000; -224 a fraction", ":SWE:POIN 1000", "The points box."},
    {"Sweep settings", "[SENSe]:SWEep:TIME", nullptr, sweepTimeQuery, "", "", "<seconds>", "s", "",
     ":SWE:TIME?", "The last completed sweep's duration, 0 before the first."},
    {"Sweep settings", "[SENSe]:BANDwidth[:RESolution]", rbwSet, rbwQuery,
     "3|10|30|100|300|600 kHz|AUTO|MINimum|MAXimum|DEFault", kLimits, "<Hz> or AUTO", "Hz",
     "-224 not an entry of the RBW box", ":BAND 30 kHz", "The RBW box; DEFault is AUTO."},
    {"Sweep settings", "[SENSe]:BWIDth[:RESolution]", rbwSet, rbwQuery, "as BANDwidth", kLimits,
     "as BANDwidth", "Hz", "as BANDwidth", ":BWID 100 kHz", "Another name of :BANDwidth."},
    {"Sweep settings", "[SENSe]:BANDwidth[:RESolution]:AUTO", rbwAutoSet, rbwAutoQuery, "ON|OFF|1|0", "",
     "1 or 0", "", "-224 not a boolean", ":BAND:AUTO ON",
     "Automatic RBW; OFF from automatic picks the narrowest entry."},
    {"Sweep settings", "INPut:ATTenuation", attenuationSet, attenuationQuery,
     "<0-31> [DB]|AUTO|MINimum|MAXimum|DEFault", kLimits, "<dB> or AUTO", "dB", "-222 beyond 0-31",
     ":INP:ATT 10", "The attenuator box; DEFault is AUTO."},
    {"Sweep settings", "INPut:ATTenuation:AUTO", attenuationAutoSet, attenuationAutoQuery, "ON|OFF|1|0", "",
     "1 or 0", "", "-224 not a boolean", ":INP:ATT:AUTO OFF",
     "Automatic attenuation; OFF from automatic sets 0 dB."},
    {"Sweep settings", "TRACe:MODE", traceModeSet, traceModeQuery, "WRITe|MINHold|MAXHold|AVERage", "",
     "WRIT, MINH, MAXH or AVER", "", "-224 not a mode", ":TRAC:MODE MAXH", "The Average box's kind."},
    {"Sweep settings", "[SENSe]:AVERage:COUNt", averageCountSet, averageCountQuery,
     "2|4|8|16|32|MINimum|MAXimum|DEFault", kLimits, "<sweeps>", "", "-224 not 2, 4, 8, 16 or 32",
     ":AVER:COUN 8", "Sweeps averaged; it reaches the Average box while averaging."},
    {"Sweep settings", "[SENSe]:AVERage[:STATe]", averageStateSet, averageStateQuery, "ON|OFF|1|0", "",
     "1 or 0", "", "-224 not a boolean", ":AVER ON",
     "Averaging over :AVERage:COUNt sweeps, or writing each sweep."},

    // ---- sweeps
    {"Sweeps", "INITiate[:IMMediate]", initiateSet, nullptr, "", "", "", "",
     "-213 a single sweep is under way; -221 a recording is being replayed; -200 the window refused",
     ":INIT;*OPC?", "\"Single\"; during a run the run's next sweep serves."},
    {"Sweeps", "INITiate:CONTinuous", continuousSet, continuousQuery, "ON|OFF|1|0", "", "1 or 0", "",
     "-224 not a boolean; -221 a recording is being replayed; -200 the window refused", ":INIT:CONT ON",
     "\"Run\" and \"STOP\"."},
    {"Sweeps", "ABORt", abortSet, nullptr, "", "", "", "", "", ":ABOR", "Stops a run."},

    // ---- traces
    {"Traces", "TRACe[:DATA]", nullptr, traceDataQuery, "", "[TRACE1|TRACE2]",
     "levels of the last complete sweep in the :FORMat", "the shown unit (:UNIT:POW)", "-224 not a trace",
     ":TRAC? TRACE1",
     "TRACE1 is the live trace, TRACE2 the stored one; ASCii levels have three decimals, rounded half away "
     "from zero as in the trace CSV."},
    {"Traces", "TRACe:X", nullptr, traceXQuery, "", "[TRACE1|TRACE2]",
     "frequencies of the points; in a binary format always REAL,64", "Hz", "-224 not a trace", ":TRAC:X?",
     "The points' frequencies."},
    {"Traces", "FETCh:TRACe[:DATA]", nullptr, fetchTraceQuery, "", "[TRACE1|TRACE2]", "as :TRACe?",
     "the shown unit (:UNIT:POW)", "-224 not a trace; no answer when the sweep failed", ":INIT;:FETC:TRAC?",
     "The trace once the sweep this client started has ended."},
    {"Traces", "READ:TRACe[:DATA]", nullptr, readTraceQuery, "", "[TRACE1|TRACE2]", "as :TRACe?",
     "the shown unit (:UNIT:POW)", "-200 the sweep was refused; no answer when it failed", ":READ:TRAC?",
     "Starts a sweep, waits, answers."},
    {"Traces", "FORMat[:DATA]", formatSet, formatQuery, "ASCii|REAL[,32|,64]", "", "ASC, REAL,32 or REAL,64",
     "", "-224 another format", ":FORM REAL,32",
     "The output format, shared by every client like an instrument's; *RST makes it ASCii."},
    {"Traces", "FORMat:BORDer", byteOrderSet, byteOrderQuery, "NORMal|SWAPped", "", "NORM or SWAP", "",
     "-224 another order", ":FORM:BORD SWAP", "Byte order of binary blocks, shared by every client."},

    // ---- files
    {"Files", "MMEMory:STORe:STATe", storeStateSet, nullptr, "\"<name>\"", "", "", "",
     "-257 not a plain name; -200 the file could not be written", ":MMEM:STOR:STAT \"bench.cfg\"",
     "Writes a settings file of that name in the files folder."},
    {"Files", "MMEMory:LOAD:STATe", loadStateSet, nullptr, "\"<name>\"", "", "", "",
     "-257 not a plain name; -256 no such file; -200 it could not be read", ":MMEM:LOAD:STAT \"bench.cfg\"",
     "Reads a settings file of that name from the files folder."},
    {"Files", "MMEMory:STORe:TRACe", storeTraceSet, nullptr, "TRACE1|TRACE2,\"<name>\"", "", "", "",
     "-257 not a plain name; -224 not a trace; -200 the file could not be written",
     ":MMEM:STOR:TRAC TRACE1,\"sweep.csv\"", "Writes a trace CSV of that name in the files folder."},
    {"Files", "MMEMory:LOAD:TRACe", loadTraceSet, nullptr, "TRACE1|TRACE2,\"<name>\"", "", "", "",
     "-257 not a plain name; -256 no such file; -224 not a trace; -200 it could not be read",
     ":MMEM:LOAD:TRAC TRACE2,\"sweep.csv\"", "Reads a trace CSV of that name from the files folder."},

    // ---- recordings
    {"Recordings", "MMEMory:RECord:STARt", recordStartSet, nullptr, "\"<name>\"", "", "", "",
     "-257 not a plain name; -200 a recording goes on already, or the file cannot be made",
     ":MMEM:REC:STAR \"survey\"",
     "Records every sweep into that file of the recordings folder (\".sqlite\" added when the name has no "
     "suffix)."},
    {"Recordings", "MMEMory:RECord:STOP", recordStopSet, nullptr, "", "", "", "", "", ":MMEM:REC:STOP",
     "Ends the recording; its file is complete."},
    {"Recordings", "MMEMory:RECord:COUNt", nullptr, recordCountQuery, "", "", "sweeps committed", "", "",
     ":MMEM:REC:COUN?", "Rows the recording going on, or the last one, has committed."},
    {"Recordings", "MMEMory:RECord[:STATe]", nullptr, recordStateQuery, "", "", "1 or 0", "", "",
     ":MMEM:REC?", "Whether a recording goes on."},

    // ---- markers and measurements
    {"Markers and measurements", "CALCulate:MARKer:COUNt", markerCountSet, markerCountQuery,
     "<0-50>|MINimum|MAXimum|DEFault", kLimits, "markers the last sweep shows", "", "-222 beyond 0-50",
     ":CALC:MARK:COUN 4", "The markers box."},
    {"Markers and measurements", "CALCulate:MARKer<n>:X", markerXSet, markerXQuery, "<frequency>", "", "<Hz>",
     "Hz", "-114 n beyond 1-50 (1-2 to place); -221 marker n is not shown", ":CALC:MARK1:X 100 MHZ",
     "The query: peak marker n's frequency. The command places manual marker n (M1 or M2) there."},
    {"Markers and measurements", "CALCulate:MARKer<n>:MAXimum", markerMaximumSet, nullptr, "", "", "", "",
     "-114 n beyond 1-2; -200 no trace", ":CALC:MARK1:MAX", "Manual marker n to the sweep's highest point."},
    {"Markers and measurements", "CALCulate:MARKer<n>:MAXimum:NEXT", markerMaximumNextSet, nullptr, "", "",
     "", "", "-114 n beyond 1-2; -200 marker n not placed or no lower peak", ":CALC:MARK1:MAX:NEXT",
     "Manual marker n to the highest peak below its level that the peak search found."},
    {"Markers and measurements", "CALCulate:MARKer<n>:MAXimum:LEFT", markerMaximumLeftSet, nullptr, "", "",
     "", "", "-114 n beyond 1-2; -200 marker n not placed or no peak to its left", ":CALC:MARK1:MAX:LEFT",
     "Manual marker n to the next peak on its left."},
    {"Markers and measurements", "CALCulate:MARKer<n>:MAXimum:RIGHt", markerMaximumRightSet, nullptr, "", "",
     "", "", "-114 n beyond 1-2; -200 marker n not placed or no peak to its right", ":CALC:MARK1:MAX:RIGH",
     "Manual marker n to the next peak on its right."},
    {"Markers and measurements", "CALCulate:MARKer<n>:SET:CENTer", markerSetCenterSet, nullptr, "", "", "",
     "", "-114 n beyond 1-2; -200 marker n not placed", ":CALC:MARK1:SET:CENT",
     "The center to manual marker n's frequency."},
    {"Markers and measurements", "CALCulate:MARKer<n>:SET:RLEVel", markerSetReferenceLevelSet, nullptr, "",
     "", "", "", "-114 n beyond 1-2; -200 marker n not placed", ":CALC:MARK1:SET:RLEV",
     "The top level to manual marker n's level, in whole dB."},
    {"Markers and measurements", "CALCulate:MARKer<n>:Y", nullptr, markerYQuery, "", "", "<level>",
     "the shown unit (:UNIT:POW)", "-114 n beyond 1-50; -221 marker n is not shown", ":CALC:MARK1:Y?",
     "Marker n's level."},
    {"Markers and measurements", "CALCulate:MEASurement", measurementSet, measurementQuery,
     "OFF|IIP3|DISTortion|MINMax|CPOWer|OBWidth|ACPR", "", "OFF, IIP3, DIST, MINM, CPOW, OBW or ACPR", "",
     "-224 not a measurement", ":CALC:MEAS MINM",
     "The Calculate menu's choice: IIP3, Distortion, Min Max, Channel Power, Occupied Bandwidth or ACPR."},
    {"Markers and measurements", "CALCulate:MEASurement:RESult", nullptr, measurementResultQuery, "", "",
     "\"<text>\" as the title line shows it; for CPOW <dB>; for OBW <width Hz>,<low edge Hz>,<high edge Hz>; "
     "for ACPR <main dB>,<dBc> x 4 (-2, -1, +1, +2 spacings); 9.91E+37 when the band held nothing",
     "", "", ":CALC:MEAS:RES?",
     "The measurement's result after the last sweep; band measurements take M1 to M2, else the sweep."},
    {"Markers and measurements", "CALCulate:MEASurement:BAND", ScpiBandCommands::bandSet,
     ScpiBandCommands::bandQuery, "MARKers|SWEep", "", "MARK or SWE", "", "-224 another band",
     ":CALC:MEAS:BAND SWE",
     "The band channel power and occupied bandwidth measure: MARKers between M1 and M2 when both are placed, "
     "else the whole sweep; SWEep always the whole sweep. The window keeps it in its view preferences with "
     "the other band settings."},
    {"Markers and measurements", "CALCulate:MEASurement:OBWidth:PERCent", ScpiBandCommands::obwPercentSet,
     ScpiBandCommands::obwPercentQuery, "<1-99.99> [PCT]|MINimum|MAXimum|DEFault", kLimits, "<percent>", "%",
     "-104 not a number; -131 a unit other than PCT; -222 beyond 1-99.99", ":CALC:MEAS:OBW:PERC 99.5",
     "The share of the power the occupied bandwidth holds; DEFault is 99."},
    {"Markers and measurements", "CALCulate:MEASurement:ACPR:MAIN:WIDTh", ScpiBandCommands::acprMainWidthSet,
     ScpiBandCommands::acprMainWidthQuery, kFreq, kLimits, "<Hz>", "Hz", kAcprErrors,
     ":CALC:MEAS:ACPR:MAIN:WIDT 3 MHZ",
     "The main channel's width, centered on M1 or else the center; 0 (DEFault) takes a tenth of the span."},
    {"Markers and measurements", "CALCulate:MEASurement:ACPR:SPACing", ScpiBandCommands::acprSpacingSet,
     ScpiBandCommands::acprSpacingQuery, kFreq, kLimits, "<Hz>", "Hz", kAcprErrors,
     ":CALC:MEAS:ACPR:SPAC 5 MHZ",
     "From the main channel's center to the first adjacent channels' (the second lie at twice it); 0 "
     "(DEFault) takes a tenth of the span."},
    {"Markers and measurements", "CALCulate:MEASurement:ACPR:ADJacent:WIDTh",
     ScpiBandCommands::acprAdjacentWidthSet, ScpiBandCommands::acprAdjacentWidthQuery, kFreq, kLimits, "<Hz>",
     "Hz", kAcprErrors, ":CALC:MEAS:ACPR:ADJ:WIDT 3 MHZ",
     "The adjacent channels' width; 0 (DEFault) takes a tenth of the span."},
    {"Markers and measurements", "HCOPy:SDUMp:DATA", nullptr, screenQuery, "", "[SCReen|CHART]",
     "a PNG as a definite block", "", "-200 no picture came, or CHART without a window",
     ":HCOP:SDUM:DATA? CHART",
     "The analyzer's screen, or with CHART the program's chart as the window shows it."},
    // ---- amplitude chain and limit lines
    {"Amplitude and limits", "UNIT:POWer", ScpiLimitCommands::unitSet, ScpiLimitCommands::unitQuery,
     "DB|DBM|DBMV|DBUV", "", "DB, DBM, DBMV or DBUV", "", "-224 another unit", ":UNIT:POW DBUV",
     "The unit levels are shown and exchanged in: traces, markers, limit data (50 ohm: dBmV = dBm + 46.99, "
     "dBuV = dBm + 106.99). DB is the analyzer's own label."},
    {"Amplitude and limits", "DISPlay[:WINDow]:TRACe:Y[:SCALe]:RLEVel:OFFSet", ScpiLimitCommands::offsetSet,
     ScpiLimitCommands::offsetQuery, "<dB>", "", "the offset in dB", "DB", "-222 beyond +-200 dB",
     ":DISP:WIND:TRAC:Y:RLEV:OFFS 10",
     "The reference offset: an external attenuator or amplifier, added to every level shown."},
    {"Amplitude and limits", "DISPlay[:WINDow]:TRACe:Y[:SCALe]:RLEVel", ScpiLimitCommands::referenceLevelSet,
     ScpiLimitCommands::referenceLevelQuery, "<dB>", "", "the top level in whole dB", "DB",
     "-222 not a whole number of dB, or the bottom would leave the boxes' range",
     ":DISP:WIND:TRAC:Y:RLEV -10",
     "The top of the level axis (Display max level), shown at once; the dB per division stays."},
    {"Amplitude and limits", "DISPlay[:WINDow]:TRACe:Y[:SCALe]:PDIVision", ScpiLimitCommands::perDivisionSet,
     ScpiLimitCommands::perDivisionQuery, "<dB>", "", "dB per division", "DB", "-222 beyond 0.1 to 1000 dB",
     ":DISP:WIND:TRAC:Y:PDIV 10",
     "The level axis' scale: the bottom (Display min level) is ten divisions under the top, in whole dB."},
    {"Amplitude and limits", "[SENSe]:CORRection:TABLe", ScpiLimitCommands::correctionSet,
     ScpiLimitCommands::correctionQuery, "\"<name>\"", "", "\"<name>,<name>...\" the tables in use", "",
     "-257 not a plain name; -200 no such file, or a bad line (its number in the text)",
     ":CORR:TABL \"antenna.csv\"",
     "Adds a \"MHz,dB\" correction table from the corrections folder; tables add, linear in frequency and "
     "held at their ends."},
    {"Amplitude and limits", "[SENSe]:CORRection:TABLe:CLEar", ScpiLimitCommands::correctionClearSet, nullptr,
     "[\"<name>\"]", "", "", "", "-257 not a plain name; -200 that table is not in use", ":CORR:TABL:CLE",
     "Removes that correction table, or every one."},
    {"Amplitude and limits", "CALCulate:LIMit<k>:TYPE", ScpiLimitCommands::limitTypeSet,
     ScpiLimitCommands::limitTypeQuery, "UPPer|LOWer", "", "UPP or LOW", "", "-114 k beyond 1-16",
     ":CALC:LIM1:TYPE UPP", "Whether line k is an upper or a lower limit."},
    {"Amplitude and limits", "CALCulate:LIMit<k>:DATA", ScpiLimitCommands::limitDataSet,
     ScpiLimitCommands::limitDataQuery, "<Hz>,<level>[,<Hz>,<level>...]", "", "<Hz>,<level>,... in the unit",
     "", "-109 not in pairs; -108 more than 1000 points; -222 a negative frequency",
     ":CALC:LIM1:DATA 30e6,40,230e6,40,230e6,47,1e9,47",
     "Line k's points, levels in the shown unit; two points at one frequency make a step, where the lower "
     "value applies."},
    {"Amplitude and limits", "CALCulate:LIMit<k>:STATe", ScpiLimitCommands::limitStateSet,
     ScpiLimitCommands::limitStateQuery, "ON|OFF|1|0", "", "1 or 0", "", "", ":CALC:LIM1:STAT ON",
     "Tests line k at every sweep end."},
    {"Amplitude and limits", "CALCulate:LIMit<k>:FAIL", nullptr, ScpiLimitCommands::limitFailQuery, "", "",
     "1 the last sweep failed line k, else 0", "", "", ":CALC:LIM1:FAIL?",
     "Line k's verdict on the last sweep."},
    {"Amplitude and limits", "CALCulate:LIMit<k>:MARGin", nullptr, ScpiLimitCommands::limitMarginQuery, "",
     "", "the worst margin in dB, negative when failing", "DB",
     "-221 no point of the last sweep in the line's range", ":CALC:LIM1:MARG?",
     "How far the worst point of the last sweep is from line k."},
    {"Amplitude and limits", "CALCulate:LIMit<k>:MARGin:X", nullptr, ScpiLimitCommands::limitMarginXQuery, "",
     "", "the worst point's frequency in Hz", "HZ", "-221 no point of the last sweep in the line's range",
     ":CALC:LIM1:MARG:X?", "Where the worst margin is."},
};

// Scripts written for other instruments say MEASure where the table says MEASurement; both shorten
// to MEAS.
constexpr ScpiOtherLongForm kOtherLongForms[] = {
    {"MEASurement", "MEASure"},
};

} // namespace

// The table has internal linkage, so other files reach it through this call. The span doesn't own
// the rows; they are constants with static storage, so the span and the strings in it stay valid
// for the whole program, and a caller may keep pointers to them. They need no run-time set-up
// either, so a call from another file's static initialization already finds them complete. In a
// header, brackets enclose a part that may be left out and angle brackets stand for a number:
// "CALCulate:MARKer<n>:X" is used as :CALC:MARK1:X.
std::span<const ScpiCommandSpec> ScpiCommandTable()
{
    // The length comes from the array's type, so a new row is counted without a number to keep in
    // step.
    return kCommands;
}

// Alternative spellings are kept apart from the rows, so a word that occurs in many headers, such
// as MEASurement in the band and ACPR rows, needs one entry and not a second copy of each row. A
// pair belongs here only when both words have the same short form: ShortHeader() makes MEAS of
// MEASurement and of MEASure. The first word of a pair is the table's spelling and has to match it
// letter by letter, capitals included. Like the command table, the span refers to static constants
// and stays valid.
std::span<const ScpiOtherLongForm> ScpiOtherLongForms()
{
    // A further pair added to the array widens this span by itself, as with the commands.
    return kOtherLongForms;
}

// Works on the capitals of the table's notation: lower-case letters are dropped and everything
// else is kept, so "[SENSe]:FREQuency:CENTer" becomes "[SENS]:FREQ:CENT" and "*IDN" stays as it
// is. It relies on the capitals being exactly the short form; a header written with a wrong
// capital gets a wrong short form without any error. The header must be a valid string ending in
// NUL, not null; an empty one gives an empty result.
QByteArray ShortHeader(const char *header)
{
    QByteArray out;
    // True between '<' and '>', where the letter is a placeholder and not part of a keyword. One
    // flag is enough because the placeholders in the table aren't nested; the first '>' ends the
    // state.
    bool inSuffix = false;
    // One pass from left to right is enough, since whether a character stays depends only on
    // itself and on the flag carried along.
    for (const char *p = header; *p; ++p) {
        const char ch = *p;
        // Updated before the test below, so '<' already counts as inside, while '>' has switched
        // the flag off by the time it is tested.
        inSuffix = (inSuffix || ch == '<') && ch != '>';
        // In "MARKer<n>:X" the letters e and r go, but n stays although it is lower case, which
        // gives "MARK<n>:X". Without the flag the placeholder would shrink to "<>". The comparison
        // is on plain ASCII letters and doesn't depend on the locale; digits, colons, stars and
        // square brackets pass through.
        if (inSuffix || ch == '>' || !(ch >= 'a' && ch <= 'z'))
            out.append(ch);
    }
    // The result is still notation and not something to send as it stands: optional parts keep
    // their brackets and numbers their placeholder. "DISPlay[:WINDow]:TRACe:Y[:SCALe]:RLEVel"
    // comes out as "DISP[:WIND]:TRAC:Y[:SCAL]:RLEV".
    return out;
}

} // namespace QV
