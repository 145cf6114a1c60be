#pragma once

#include "remote/ScpiParser.h"

#include <span>

namespace QV {

class ScpiClient;

using ScpiHandler = void (*)(ScpiClient &, const ScpiCommand &, int suffix);

// One row of the command table: the dispatcher walks it, and the reference page is made from it.
struct ScpiCommandSpec {
    const char *family;    // the reference's section
    const char *header;    // long form; [optional] nodes, <n> marks the node that takes a suffix
    ScpiHandler set;       // nullptr: query only
    ScpiHandler query;     // nullptr: no query form
    const char *arguments; // of the command form ("" for none)
    const char *queryArguments;
    const char *answer; // what the query answers
    const char *unit;
    const char *errors; // the errors it can queue besides the parser's
    const char *example;
    const char *summary;
};

// Every command the remote server knows, in the reference's order.
std::span<const ScpiCommandSpec> ScpiCommandTable();

// A node that answers to a second long form besides the table's word; both share the short form.
struct ScpiOtherLongForm {
    const char *word;  // as the table spells it
    const char *other; // the other long form
};
std::span<const ScpiOtherLongForm> ScpiOtherLongForms();

// The short form of a header: each node's upper-case letters ("[SENSe]:FREQuency" -> "[SENS]:FREQ").
QByteArray ShortHeader(const char *header);

} // namespace QV
