/*
 * Declares free functions with one common signature, so a command table can refer to them through
 * a single pointer type. They take the client, the parsed command and an integer suffix and return
 * nothing, so an answer or an error has to travel through the client object. A local macro writes
 * the prototypes and is undefined at the end, which keeps it out of the files that include this
 * header. Names ending in Query and names ending in Set are separate functions, so a command that
 * can both set and ask needs two declarations.
 */
#pragma once

#include "remote/ScpiCommandTable.h"

// The command table's handlers, one family per file.
namespace QV::ScpiHandlers {

// Expands to a prototype without its semicolon: idnQuery becomes void idnQuery(ScpiClient &c,
// const ScpiCommand &cmd, int suffix), and the line that uses the macro ends it. A change of
// parameters here reaches all the declarations below at once, but the definitions must follow by
// hand. A definition left with the old types is a different overload, and the declared function
// then stays undefined until the link.
#define RODEDU_SCPI_HANDLER(name) void name(ScpiClient &c, const ScpiCommand &cmd, int suffix)

// Common commands and the status model (ScpiStatusCommands.cpp).
RODEDU_SCPI_HANDLER(idnQuery);
RODEDU_SCPI_HANDLER(rstSet);
RODEDU_SCPI_HANDLER(tstQuery);
RODEDU_SCPI_HANDLER(optQuery);
RODEDU_SCPI_HANDLER(clsSet);
RODEDU_SCPI_HANDLER(eseSet);
RODEDU_SCPI_HANDLER(eseQuery);
RODEDU_SCPI_HANDLER(esrQuery);
RODEDU_SCPI_HANDLER(sreSet);
RODEDU_SCPI_HANDLER(sreQuery);
RODEDU_SCPI_HANDLER(stbQuery);
RODEDU_SCPI_HANDLER(opcSet);
RODEDU_SCPI_HANDLER(opcQuery);
RODEDU_SCPI_HANDLER(waiSet);
RODEDU_SCPI_HANDLER(errorQuery);
RODEDU_SCPI_HANDLER(errorAllQuery);
RODEDU_SCPI_HANDLER(errorCountQuery);
RODEDU_SCPI_HANDLER(versionQuery);
RODEDU_SCPI_HANDLER(operationEventQuery);
RODEDU_SCPI_HANDLER(operationConditionQuery);
RODEDU_SCPI_HANDLER(operationEnableSet);
RODEDU_SCPI_HANDLER(operationEnableQuery);
RODEDU_SCPI_HANDLER(questionableEventQuery);
RODEDU_SCPI_HANDLER(questionableConditionQuery);
RODEDU_SCPI_HANDLER(questionableEnableSet);
RODEDU_SCPI_HANDLER(questionableEnableQuery);
RODEDU_SCPI_HANDLER(statusPresetSet);

// Range, sweep settings, sweeps, markers and measurements (ScpiSettingCommands.cpp).
RODEDU_SCPI_HANDLER(centerSet);
RODEDU_SCPI_HANDLER(centerQuery);
RODEDU_SCPI_HANDLER(spanSet);
RODEDU_SCPI_HANDLER(spanQuery);
RODEDU_SCPI_HANDLER(startSet);
RODEDU_SCPI_HANDLER(startQuery);
RODEDU_SCPI_HANDLER(stopSet);
RODEDU_SCPI_HANDLER(stopQuery);
RODEDU_SCPI_HANDLER(pointsSet);
RODEDU_SCPI_HANDLER(pointsQuery);
RODEDU_SCPI_HANDLER(rbwSet);
RODEDU_SCPI_HANDLER(rbwQuery);
RODEDU_SCPI_HANDLER(rbwAutoSet);
RODEDU_SCPI_HANDLER(rbwAutoQuery);
RODEDU_SCPI_HANDLER(attenuationSet);
RODEDU_SCPI_HANDLER(attenuationQuery);
RODEDU_SCPI_HANDLER(attenuationAutoSet);
RODEDU_SCPI_HANDLER(attenuationAutoQuery);
RODEDU_SCPI_HANDLER(traceModeSet);
RODEDU_SCPI_HANDLER(traceModeQuery);
RODEDU_SCPI_HANDLER(averageCountSet);
RODEDU_SCPI_HANDLER(averageCountQuery);
RODEDU_SCPI_HANDLER(averageStateSet);
RODEDU_SCPI_HANDLER(averageStateQuery);
RODEDU_SCPI_HANDLER(sweepTimeQuery);
// Has no Query partner in this list. The reverse occurs too: sweepTimeQuery above has no Set, so a
// name may stand here with just one half.
RODEDU_SCPI_HANDLER(initiateSet);
RODEDU_SCPI_HANDLER(continuousSet);
RODEDU_SCPI_HANDLER(continuousQuery);
RODEDU_SCPI_HANDLER(abortSet);
RODEDU_SCPI_HANDLER(markerCountSet);
RODEDU_SCPI_HANDLER(markerCountQuery);
RODEDU_SCPI_HANDLER(markerXQuery);
RODEDU_SCPI_HANDLER(markerYQuery);
RODEDU_SCPI_HANDLER(markerXSet);
RODEDU_SCPI_HANDLER(markerMaximumSet);
RODEDU_SCPI_HANDLER(markerMaximumNextSet);
RODEDU_SCPI_HANDLER(markerMaximumLeftSet);
RODEDU_SCPI_HANDLER(markerMaximumRightSet);
RODEDU_SCPI_HANDLER(markerSetCenterSet);
RODEDU_SCPI_HANDLER(markerSetReferenceLevelSet);
RODEDU_SCPI_HANDLER(measurementSet);
RODEDU_SCPI_HANDLER(measurementQuery);
RODEDU_SCPI_HANDLER(measurementResultQuery);
RODEDU_SCPI_HANDLER(screenQuery);

// Traces, output format, files and the analyzer's port (ScpiDataCommands.cpp).
RODEDU_SCPI_HANDLER(traceDataQuery);
RODEDU_SCPI_HANDLER(traceXQuery);
RODEDU_SCPI_HANDLER(fetchTraceQuery);
RODEDU_SCPI_HANDLER(readTraceQuery);
RODEDU_SCPI_HANDLER(formatSet);
RODEDU_SCPI_HANDLER(formatQuery);
RODEDU_SCPI_HANDLER(byteOrderSet);
RODEDU_SCPI_HANDLER(byteOrderQuery);
RODEDU_SCPI_HANDLER(recordStartSet);
RODEDU_SCPI_HANDLER(recordStopSet);
RODEDU_SCPI_HANDLER(recordCountQuery);
RODEDU_SCPI_HANDLER(recordStateQuery);
RODEDU_SCPI_HANDLER(storeStateSet);
RODEDU_SCPI_HANDLER(loadStateSet);
RODEDU_SCPI_HANDLER(storeTraceSet);
RODEDU_SCPI_HANDLER(loadTraceSet);
RODEDU_SCPI_HANDLER(serialListQuery);
RODEDU_SCPI_HANDLER(serialPortSet);
RODEDU_SCPI_HANDLER(serialPortQuery);
RODEDU_SCPI_HANDLER(serialStateQuery);

#undef RODEDU_SCPI_HANDLER

} // namespace QV::ScpiHandlers
