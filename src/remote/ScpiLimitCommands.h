/*
 * Declares the functions that answer and change the level unit, the level scale, corrections and
 * limit lines. They share one signature, so a table can point to them all alike, and they report
 * through the client since they return nothing. ScpiClient is only forward-declared, which is
 * enough for a reference and spares includers its header.
 */
#pragma once

#include "remote/ScpiParser.h"

namespace QV {

class ScpiClient;

// The command table's handlers for the amplitude chain and the limit lines.
namespace ScpiLimitCommands {

// The unnamed int is the header suffix, which this handler ignores; it stays in the signature for
// the sake of the common pointer type.
void unitSet(ScpiClient &c, const ScpiCommand &cmd, int);
void unitQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void offsetSet(ScpiClient &c, const ScpiCommand &cmd, int);
void offsetQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void referenceLevelSet(ScpiClient &c, const ScpiCommand &cmd, int);
void referenceLevelQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void perDivisionSet(ScpiClient &c, const ScpiCommand &cmd, int);
void perDivisionQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void correctionSet(ScpiClient &c, const ScpiCommand &cmd, int);
void correctionQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void correctionClearSet(ScpiClient &c, const ScpiCommand &cmd, int);
// From here on the suffix counts: k is the number of the limit line, from 1 to 16.
void limitTypeSet(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitTypeQuery(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitDataSet(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitDataQuery(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitStateSet(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitStateQuery(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitFailQuery(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitMarginQuery(ScpiClient &c, const ScpiCommand &cmd, int k);
void limitMarginXQuery(ScpiClient &c, const ScpiCommand &cmd, int k);

} // namespace ScpiLimitCommands

} // namespace QV
