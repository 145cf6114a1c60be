#pragma once

#include "remote/ScpiParser.h"

namespace QV {

class ScpiClient;

// The command table's handlers for the amplitude chain and the limit lines.
namespace ScpiLimitCommands {

void unitSet(ScpiClient &c, const ScpiCommand &cmd, int);
void unitQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void offsetSet(ScpiClient &c, const ScpiCommand &cmd, int);
void offsetQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void correctionSet(ScpiClient &c, const ScpiCommand &cmd, int);
void correctionQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void correctionClearSet(ScpiClient &c, const ScpiCommand &cmd, int);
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

// A name a remote client may give for a file in one of our folders: no separator, no "..", no
// absolute path, no control character.
bool IsPlainFileName(const QString &name);

} // namespace QV
