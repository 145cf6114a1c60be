/*
 * Declares the set and query handlers for the band measurement settings, all with one signature so
 * the command table can treat them alike.
 */
#pragma once

#include "remote/ScpiParser.h"

namespace QV {

// A forward declaration is enough because the handlers take the client by reference; the source
// file includes the full class.
class ScpiClient;

// The command table's handlers for the band measurements' settings.
namespace ScpiBandCommands {

void obwPercentSet(ScpiClient &c, const ScpiCommand &cmd, int);
void obwPercentQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void acprMainWidthSet(ScpiClient &c, const ScpiCommand &cmd, int);
void acprMainWidthQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void acprSpacingSet(ScpiClient &c, const ScpiCommand &cmd, int);
void acprSpacingQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void acprAdjacentWidthSet(ScpiClient &c, const ScpiCommand &cmd, int);
void acprAdjacentWidthQuery(ScpiClient &c, const ScpiCommand &cmd, int);
void bandSet(ScpiClient &c, const ScpiCommand &cmd, int);
void bandQuery(ScpiClient &c, const ScpiCommand &cmd, int);

} // namespace ScpiBandCommands

} // namespace QV
